#include "tools/contest/files/error_words.h"

#include <cstring>
#include <fstream>

#include "testlib/host.h"
#include "testlib/io_error.h"

namespace contest {

namespace {

// Enough to recognise any number; a longer token is shown cut.
constexpr std::size_t kShownTokenBytes = 40;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A decimal number as the harness reads it: sign, digits, at most one point with digits after
// it, an optional exponent.
bool IsDecimal(std::string_view text) {
  std::size_t i = 0;
  auto digits = [&] {
    std::size_t start = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    return i > start;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (!digits()) return false;
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (!digits()) return false;
  }
  return i == text.size();
}

// The bytes of the token that begins at `place`: up to a blank, a line end, a control byte or
// the end-of-file mark. Lines end at CR, LF or CR LF, as the harness counts them.
std::optional<std::string> TokenAt(const FilePlace& place) {
  std::ifstream file(place.file, std::ios::binary);
  if (!file) return std::nullopt;
  long line = 1;
  long column = 1;
  char c = 0;
  while ((line < place.line || column < place.column) && file.get(c)) {
    if (c == '\r' || c == '\n') {
      if (c == '\r' && file.peek() == '\n') file.get();
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  if (line != place.line || column != place.column) return std::nullopt;
  std::string token;
  while (token.size() < kShownTokenBytes && file.get(c) && static_cast<unsigned char>(c) > ' ' &&
         c != '\x7f') {
    token += c;
  }
  return token;
}

// A number, perhaps with a decimal comma: a value mistyped rather than a value missing.
bool LooksLikeANumber(std::string text) {
  for (char& c : text) {
    if (c == ',') c = '.';
  }
  return IsDecimal(text);
}

}  // namespace

std::string ErrorWords(int code) {
  switch (code) {
    case testlib::host::kFileNotFound:
      return "no such file or directory";
    case testlib::host::kPathNotFound:
      return "a directory on the path does not exist";
    case testlib::host::kTooManyOpenFiles:
      return "too many open files";
    case testlib::host::kAccessDenied:
      return "access denied (no permission, read-only, or a directory)";
    case testlib::host::kDiskWriteError:
      return "no room left on the disk";
    case testlib::kErrorNotOpen:
      return "the file is not open";
    case testlib::kErrorNotOpenForReading:
      return "the file is not open for reading";
    case testlib::kErrorBadNumber:
      return "malformed number";
    case testlib::kErrorRange:
      return "value out of range";
    case testlib::kErrorRealTooLarge:
      return "real number too large";
    case testlib::kErrorOverflow:
      return "arithmetic overflow";
  }
  return std::strerror(code);
}

std::string ValueErrorWords(int code, const FilePlace& place) {
  std::string words = ErrorWords(code);
  if (code != testlib::kErrorBadNumber && code != testlib::kErrorRange &&
      code != testlib::kErrorRealTooLarge) {
    return words;
  }
  std::optional<std::string> token = TokenAt(place);
  if (!token) return words;
  if (token->empty()) return words + " (no value here: the line or the file ends)";
  words += " `" + *token + "`";
  if (code != testlib::kErrorBadNumber) return words;
  std::string pointed = *token;
  for (char& c : pointed) {
    if (c == ',') c = '.';
  }
  if (pointed != *token && IsDecimal(pointed)) {
    return words + " (a real uses a point: `" + pointed + "`)";
  }
  if (IsDecimal(*token)) return words + " (a whole number belongs here)";
  return words;
}

std::string DescribeDescriptionError(const testlib::DescriptionFailure& failure) {
  const int code = failure.code;
  const std::string_view location = failure.location;
  const std::string number = std::to_string(code);
  if (failure.kind == testlib::DescriptionFailure::Kind::kOpen) {
    return "verseny.dat cannot be opened: " + ErrorWords(code) + " (error " + number +
           "); every checker ends with exit code 1";
  }
  const std::string stops = "; every checker stops here with run-time error " + number;
  std::optional<FilePlace> place = ParseFilePlace(location);
  if (!place) return "verseny.dat: " + std::string(location) + ": " + ErrorWords(code) + stops;
  std::string where = "verseny.dat line " + std::to_string(place->line) + ", column " +
                      std::to_string(place->column);
  std::string words = ValueErrorWords(code, *place);
  if (const auto& points = failure.points_line) {
    // A points line one number short is read on into the next line, which the place names.
    where += ", in entry " + std::to_string(points->entry) + " (" + points->entry_name +
             "), question " + std::to_string(points->question) + "'s points line";
    if (code == testlib::kErrorBadNumber && !LooksLikeANumber(TokenAt(*place).value_or(""))) {
      words += ", and a points line needs one number per test, " +
               std::to_string(points->entry_tests) + " in this entry";
    }
  }
  return where + ": " + words + stops;
}

}  // namespace contest
