#include "tools/contest/cli/jury_read.h"

#include <optional>

#include "testlib/io_error.h"
#include "tools/contest/files/file_place.h"

namespace contest {

JuryRead::JuryRead(const std::string& path) {
  testlib::OpenRead(file_, path, testlib::host::Trust::kJury);
  testlib::TakeIoResult();
}

JuryRead::~JuryRead() {
  if (file_.IsOpen()) testlib::CloseText(file_);
  testlib::TakeIoResult();
}

JuryValue JuryRead::Integer() {
  JuryValue read;
  read.value = testlib::ReadInteger(file_);
  read.malformed = testlib::TakeIoResult() != 0;
  // A read that finds no token skips to the end of the file and gives 0: only a 0 read there
  // needs a closer look.
  read.found = read.value != 0 || read.malformed || !AtEnd() || TookTokenAtEnd();
  return read;
}

bool JuryRead::TookTokenAtEnd() {
  // A read at the end marks the end as its token's place; one that took a token marked the
  // token, which lies before it.
  const std::string token = testlib::TokenLocation(file_);
  testlib::ReadInteger(file_);
  testlib::TakeIoResult();
  return testlib::TokenLocation(file_) != token;
}

std::string JuryRead::Text(std::size_t capacity) {
  std::string text(testlib::ReadText(file_, capacity).View());
  testlib::TakeIoResult();
  return text;
}

void JuryRead::SkipLine() {
  testlib::SkipLine(file_);
  testlib::TakeIoResult();
}

bool JuryRead::AtLineEnd() {
  const bool at = testlib::AtLineEnd(file_);
  testlib::TakeIoResult();
  return at;
}

bool JuryRead::AtEnd() {
  const bool at = testlib::AtEnd(file_);
  testlib::TakeIoResult();
  return at;
}

bool JuryRead::SeekEnd() {
  const bool at = testlib::SeekEnd(file_);
  testlib::TakeIoResult();
  return at;
}

bool JuryRead::SeekLineEnd() {
  const bool at = testlib::SeekLineEnd(file_);
  testlib::TakeIoResult();
  return at;
}

long JuryRead::TokenLine() const {
  const std::optional<FilePlace> place = ParseFilePlace(testlib::TokenLocation(file_));
  return place ? place->line : 0;
}

}  // namespace contest
