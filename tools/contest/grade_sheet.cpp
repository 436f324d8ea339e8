/*
 * Takes a grade file's bytes apart from front to back: one points line per question, then one
 * message line per test and question, then a single line of run times with nothing after it.
 * NextLine shortens the caller's view as it goes, so the sections have to be taken in exactly this
 * order. The first departure from the layout ends the parse with a reason in `error` and no sheet,
 * so a caller never sees a half-filled one.
 */
#include "tools/contest/grade_sheet.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace contest {

namespace {

constexpr std::size_t kPointsWidth = 3;
// Sign, digit, point, 14 digits, E, exponent sign, 4 digits: 1 + 1 + 1 + 14 + 1 + 1 + 4 = 23.
constexpr std::size_t kTimeTextWidth = 23;

// Takes the next line, which must end with CR LF.
bool NextLine(std::string_view& bytes, std::string_view& line) {
  // A last line without its CR LF counts as missing, and the view is then left as it was.
  std::size_t end = bytes.find("\r\n");
  if (end == std::string_view::npos) return false;
  line = bytes.substr(0, end);
  bytes.remove_prefix(end + 2);
  return true;
}

// A right-aligned integer field of width 3: blanks, an optional minus sign, digits.
bool ParsePointsField(std::string_view field, int& value) {
  std::size_t next = 0;
  while (next < field.size() && field[next] == ' ') ++next;
  bool negative = next < field.size() && field[next] == '-';
  if (negative) ++next;
  // Refuses a blank field and a lone minus sign. "  7" gives 7 and " -1" gives -1, while "1 2"
  // fails in the loop below.
  if (next == field.size()) return false;
  value = 0;
  for (; next < field.size(); ++next) {
    if (field[next] < '0' || field[next] > '9') return false;
    // Cannot overflow, since the caller passes 3 bytes: 999 at most.
    value = value * 10 + (field[next] - '0');
  }
  if (negative) value = -value;
  return true;
}

bool IsTimeText(std::string_view text) {
  auto digit = [&](std::size_t i) { return text[i] >= '0' && text[i] <= '9'; };
  // The length has to be tested first, because the other conditions index up to position 18.
  if (text.size() != kTimeTextWidth || (text[0] != ' ' && text[0] != '-') || !digit(1) ||
      text[2] != '.' || text[17] != 'E' || (text[18] != '+' && text[18] != '-')) {
    return false;
  }
  for (std::size_t i = 3; i < 17; ++i) {
    if (!digit(i)) return false;
  }
  for (std::size_t i = 19; i < kTimeTextWidth; ++i) {
    if (!digit(i)) return false;
  }
  return true;
}

// The test number is padded to two places: test 3, question 1 gives " 3.1 ".
std::string MessagePrefix(int test, int question) {
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, "%2d.%1d ", test, question);
  return prefix;
}

}  // namespace

std::optional<GradeSheet> ParseGradeSheet(std::string_view bytes, int tests, int questions,
                                          std::string& error) {
  // The sheet's arrays have fixed sizes and are indexed from 1, so this has to come before
  // anything is stored.
  if (tests > testlib::kMaxTests || questions > testlib::kMaxQuestions) {
    error = "no grade file holds more than 20 tests or 3 questions";
    return std::nullopt;
  }
  GradeSheet sheet;
  sheet.tests = std::max(tests, 0);
  sheet.questions = std::max(questions, 0);
  std::string_view line;

  for (int q = 1; q <= sheet.questions; ++q) {
    // The exact length, 15 bytes for 5 tests, keeps each substr below within the line.
    if (!NextLine(bytes, line) || line.size() != kPointsWidth * sheet.tests) {
      error = "points line of question " + std::to_string(q) + " is not " +
              std::to_string(sheet.tests) + " fields of 3 bytes";
      return std::nullopt;
    }
    for (int t = 1; t <= sheet.tests; ++t) {
      std::string_view field = line.substr(kPointsWidth * (t - 1), kPointsWidth);
      if (!ParsePointsField(field, sheet.points[q][t])) {
        error = "points of test " + std::to_string(t) + ", question " + std::to_string(q) +
                " are not a number";
        return std::nullopt;
      }
    }
  }
  // Messages go test by test, unlike the points, which go question by question; both are stored as
  // [question][test].
  for (int t = 1; t <= sheet.tests; ++t) {
    for (int q = 1; q <= sheet.questions; ++q) {
      std::string prefix = MessagePrefix(t, q);
      if (!NextLine(bytes, line) || line.substr(0, prefix.size()) != prefix) {
        error = "no message line for test " + std::to_string(t) + ", question " + std::to_string(q);
        return std::nullopt;
      }
      sheet.messages[q][t] = std::string(line.substr(prefix.size()));
    }
  }
  // Each time is followed by a blank, the last one too: 5 tests make 5 * 24 = 120 bytes.
  if (!NextLine(bytes, line) || line.size() != (kTimeTextWidth + 1) * sheet.tests) {
    error = "run times line is not " + std::to_string(sheet.tests) + " times";
    return std::nullopt;
  }
  for (int t = 1; t <= sheet.tests; ++t) {
    std::string_view field = line.substr((kTimeTextWidth + 1) * (t - 1), kTimeTextWidth + 1);
    if (!IsTimeText(field.substr(0, kTimeTextWidth)) || field.back() != ' ') {
      error = "run time of test " + std::to_string(t) + " is not a time text";
      return std::nullopt;
    }
    sheet.times[t] = std::string(field.substr(0, kTimeTextWidth));
  }
  if (!bytes.empty()) {
    error = "bytes after the run times line";
    return std::nullopt;
  }
  return sheet;
}

double TimeTextSeconds(std::string_view text) {
  // strtod needs a terminated string, which a view does not promise, hence the copy.
  return std::strtod(std::string(text).c_str(), nullptr);
}

}  // namespace contest
