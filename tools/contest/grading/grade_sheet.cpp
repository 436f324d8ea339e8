/*
 * Reads a grade file and checks it byte for byte against the harness's own layout. ReadGradeFile
 * vets the opened file, reads it within a size limit and passes the bytes to ParseGradeSheet. That
 * walks the lines testlib::GradeLines lists, and for each one NextLine cuts a line off the front
 * of the bytes while TakeLine checks it and stores its values. The first mismatch ends the parse
 * with a reason, so no partly filled sheet is returned.
 */
#include "tools/contest/grading/grade_sheet.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "testlib/grade_file_layout.h"
#include "testlib/results.h"
#include "tools/contest/files/file_read.h"

namespace contest {

namespace {

using testlib::GradeLine;

// Far above the largest grade file (3 questions by 20 tests, messages of 255 bytes).
constexpr std::uint64_t kGradeFileLimit = 1 << 20;
// A separator follows each time, the last one included, so a line of three 23-byte times with one
// blank after each has 72 bytes.
constexpr std::size_t kTimeField = testlib::kTimeTextWidth + testlib::kTimeSeparator.size();

// Takes the next line, which must end with the line end; empty when none does.
std::optional<std::string_view> NextLine(std::string_view& bytes) {
  // The search is for the whole CR LF pair, so a file with bare LF ends yields no line at all.
  std::size_t end = bytes.find(testlib::kGradeLineEnd);
  if (end == std::string_view::npos) return std::nullopt;
  std::string_view line = bytes.substr(0, end);
  bytes.remove_prefix(end + testlib::kGradeLineEnd.size());
  return line;
}

// A checker records 1 point for a correct question and 0 otherwise: the fields of those two
// values are the only ones it writes.
bool ParsePointsField(std::string_view field, int& value) {
  // The expected fields come from the harness's own formatter and are compared as bytes. "  1"
  // passes, while " 01" and "1  " do not, though a number parser might take them.
  static const testlib::ShortText<32> zero = testlib::IntegerField(0, testlib::kPointsWidth);
  static const testlib::ShortText<32> one = testlib::IntegerField(1, testlib::kPointsWidth);
  if (field != zero.View() && field != one.View()) return false;
  value = field == one.View() ? 1 : 0;
  return true;
}

bool IsTimeText(std::string_view text) {
  auto digit = [&](std::size_t i) { return text[i] >= '0' && text[i] <= '9'; };
  // The length is tested first, which keeps the fixed indexes in range. The form is a blank or
  // minus, a digit, a point, 14 digits, E, a sign and the exponent digits, as in
  // "-1.00000000000000E+0000".
  if (text.size() != testlib::kTimeTextWidth || (text[0] != ' ' && text[0] != '-') || !digit(1) ||
      text[2] != '.' || text[17] != 'E' || (text[18] != '+' && text[18] != '-')) {
    return false;
  }
  for (std::size_t i = 3; i < 17; ++i) {
    if (!digit(i)) return false;
  }
  for (std::size_t i = 19; i < testlib::kTimeTextWidth; ++i) {
    if (!digit(i)) return false;
  }
  return true;
}

bool TakePointsLine(std::optional<std::string_view> line, int q, GradeSheet& sheet,
                    std::string& error) {
  const std::size_t width = testlib::kPointsWidth;
  // An exact length means that each substr below yields a full field: three tests need 9 bytes. A
  // value too wide for its field, such as 1234, lengthens the line and is refused here, before any
  // field is looked at.
  if (!line || line->size() != width * sheet.tests) {
    error = "points line of question " + std::to_string(q) + " is not " +
            std::to_string(sheet.tests) + " fields of " + std::to_string(width) + " bytes";
    return false;
  }
  for (int t = 1; t <= sheet.tests; ++t) {
    // Tests count from 1 and bytes from 0, so test 3 of width 3 starts at byte 6.
    std::string_view field = line->substr(width * (t - 1), width);
    if (!ParsePointsField(field, sheet.points[q][t])) {
      error = "points of test " + std::to_string(t) + ", question " + std::to_string(q) +
              " are \"" + std::string(field) + "\", not 0 or 1";
      return false;
    }
  }
  return true;
}

bool TakeMessageLine(std::optional<std::string_view> line, int t, int q, GradeSheet& sheet,
                     std::string& error) {
  // The line names the test before the question, " 2.1 " being test 2, question 1, while the
  // tables are indexed by question first. What follows the start is the message, unchanged and
  // possibly empty.
  const testlib::ShortText<32> start = testlib::MessageLineStart(t, q);
  if (!line || !line->starts_with(start.View())) {
    error = "no message line for test " + std::to_string(t) + ", question " + std::to_string(q);
    return false;
  }
  sheet.messages[q][t] = std::string(line->substr(start.Length()));
  return true;
}

bool TakeTimesLine(std::optional<std::string_view> line, GradeSheet& sheet, std::string& error) {
  if (!line || line->size() != kTimeField * sheet.tests) {
    error = "run times line is not " + std::to_string(sheet.tests) + " times";
    return false;
  }
  for (int t = 1; t <= sheet.tests; ++t) {
    std::string_view field = line->substr(kTimeField * (t - 1), kTimeField);
    std::string_view text = field.substr(0, testlib::kTimeTextWidth);
    // The text has been cut to the time width, so the rest of the field is exactly the separator.
    if (!IsTimeText(text) || field.substr(text.size()) != testlib::kTimeSeparator) {
      error = "run time of test " + std::to_string(t) + " is not a time text";
      return false;
    }
    sheet.times[t] = std::string(text);
  }
  return true;
}

// Takes `line` as the line of the layout that `shape` says, or says in `error` why not.
bool TakeLine(const GradeLine& shape, std::optional<std::string_view> line, GradeSheet& sheet,
              std::string& error) {
  switch (shape.kind) {
    case GradeLine::Kind::kPoints:
      return TakePointsLine(line, shape.question, sheet, error);
    case GradeLine::Kind::kMessage:
      return TakeMessageLine(line, shape.test, shape.question, sheet, error);
    case GradeLine::Kind::kTimes:
      return TakeTimesLine(line, sheet, error);
  }
  return false;
}

}  // namespace

std::optional<GradeSheet> ParseGradeSheet(std::string_view bytes, int tests, int questions,
                                          std::string& error) {
  // The upper limits are tested before the tables are sized by these counts. Negative counts are
  // not refused but become zero on the next step.
  if (tests > testlib::kMaxTests || questions > testlib::kMaxQuestions) {
    error = "no grade file holds more than 20 tests or 3 questions";
    return std::nullopt;
  }
  GradeSheet sheet(std::max(tests, 0), std::max(questions, 0));
  // NextLine shortens `bytes` on each pass, so the order of the layout decides which line is
  // checked against which shape. Whatever is left after the loop is surplus.
  for (GradeLine shape : testlib::GradeLines(sheet.tests, sheet.questions)) {
    if (!TakeLine(shape, NextLine(bytes), sheet, error)) return std::nullopt;
  }
  if (!bytes.empty()) {
    error = "bytes after the run times line";
    return std::nullopt;
  }
  return sheet;
}

std::optional<GradeSheet> ReadGradeFile(const std::string& path, int tests, int questions,
                                        uid_t owner, std::string& failure, FileIdentity& identity) {
  // The working directory is the contestant's: read as anything there is read.
  const UntrustedFile file = OpenUntrusted(path);
  // A missing file is reported without the "not as written" prefix, so a report can tell an absent
  // grade file from a bad one.
  if (file.error == ENOENT) {
    failure = "no grade file";
    return std::nullopt;
  }
  std::string why;
  std::string bytes;
  const struct stat& info = file.info;
  int error = file.error;
  // The checks form one chain and the first that fails gives the reason. Content is read only
  // after type, link count and owner have all passed.
  if (error == ELOOP) {
    why = "a symbolic link";
  } else if (error != 0) {
    why = std::string("cannot be read: ") + std::strerror(error);
  } else if (!file.IsPlain()) {
    why = "not a regular file";
  } else if (info.st_nlink != 1) {
    why = std::to_string(info.st_nlink) + " links to one file";
  } else if (info.st_uid != owner) {
    why = "owned by user " + std::to_string(info.st_uid) + ", not " + std::to_string(owner) +
          " who ran the checker";
  } else {
    const ReadEnd end = ReadUntrusted(file, kGradeFileLimit, bytes, error);
    if (end == ReadEnd::kTooLarge) {
      why = "larger than any grade file";
    } else {
      // The identity is set even when reading fails partway, but stays as the caller passed it
      // when the file is refused earlier or is too large.
      identity = IdentityOf(info);
      if (end == ReadEnd::kFailed) why = std::string("cannot be read: ") + std::strerror(error);
    }
  }
  std::optional<GradeSheet> sheet;
  // The parser writes its reason into `why` too, so refusals of the file and of its content share
  // one prefix.
  if (why.empty()) sheet = ParseGradeSheet(bytes, tests, questions, why);
  if (!sheet) failure = "grade file not as written: " + why;
  return sheet;
}

double TimeTextSeconds(std::string_view text) {
  // strtod needs a terminating null, which a string_view does not promise, hence the copy. It
  // skips the leading blank of a positive time.
  return std::strtod(std::string(text).c_str(), nullptr);
}

}  // namespace contest
