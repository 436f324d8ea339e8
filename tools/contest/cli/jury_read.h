// A jury file read with the harness's own text reader, in the order a checker reads it, but
// without the fatal checks: a value a checker would stop on is told, not obeyed, so that the
// tool can say what a checker will make of the file.
//
// The reader's pending error is one for the whole process: only one thread may read at a time.
#pragma once

#include <cstdint>
#include <string>

#include "testlib/text_reader.h"

namespace contest {

struct JuryValue {
  bool found = false;      // a token was there, not the end of the file
  bool malformed = false;  // the token is no number: a checker stops with run-time error 106
  std::int32_t value = 0;  // 0 when not found or malformed, as a checker reads it
};

class JuryRead {
 public:
  explicit JuryRead(const std::string& path);
  JuryRead(const JuryRead&) = delete;
  JuryRead& operator=(const JuryRead&) = delete;
  ~JuryRead();

  bool IsOpen() const { return file_.IsOpen(); }

  JuryValue Integer();
  std::string Text(std::size_t capacity);
  void SkipLine();
  bool AtLineEnd();
  bool AtEnd();
  bool SeekEnd();
  bool SeekLineEnd();

  // The line (from 1) on which the last token read began, or where a read that found none
  // ended.
  long TokenLine() const;

 private:
  // After a read of 0 that left the file at its end: whether it took a token ("0" as the last
  // bytes) rather than none.
  bool TookTokenAtEnd();

  testlib::TextFile file_;
};

}  // namespace contest
