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
  // SeekEnd skips what the integer read skips anyway, so it changes nothing the read meets.
  read.found = !testlib::SeekEnd(file_);
  read.value = testlib::ReadInteger(file_);
  read.malformed = testlib::TakeIoResult() != 0;
  return read;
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
