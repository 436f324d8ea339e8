#include "tools/contest/grading/grade_sheet.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/contest/files/file_read.h"

namespace contest {

namespace {

constexpr std::size_t kPointsWidth = 3;
constexpr std::size_t kTimeTextWidth = 23;
// Far above the largest grade file (3 questions by 20 tests, messages of 255 bytes).
constexpr std::uint64_t kGradeFileLimit = 1 << 20;

// Takes the next line, which must end with CR LF.
bool NextLine(std::string_view& bytes, std::string_view& line) {
  std::size_t end = bytes.find("\r\n");
  if (end == std::string_view::npos) return false;
  line = bytes.substr(0, end);
  bytes.remove_prefix(end + 2);
  return true;
}

// A checker records 1 point for a correct question and 0 otherwise, right-aligned in a field
// of three: "  1" and "  0" are the only fields it writes.
bool ParsePointsField(std::string_view field, int& value) {
  if (field != "  0" && field != "  1") return false;
  value = field[2] - '0';
  return true;
}

bool IsTimeText(std::string_view text) {
  auto digit = [&](std::size_t i) { return text[i] >= '0' && text[i] <= '9'; };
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

std::string MessagePrefix(int test, int question) {
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, "%2d.%1d ", test, question);
  return prefix;
}

}  // namespace

std::optional<GradeSheet> ParseGradeSheet(std::string_view bytes, int tests, int questions,
                                          std::string& error) {
  if (tests > testlib::kMaxTests || questions > testlib::kMaxQuestions) {
    error = "no grade file holds more than 20 tests or 3 questions";
    return std::nullopt;
  }
  GradeSheet sheet;
  sheet.tests = std::max(tests, 0);
  sheet.questions = std::max(questions, 0);
  std::string_view line;

  for (int q = 1; q <= sheet.questions; ++q) {
    if (!NextLine(bytes, line) || line.size() != kPointsWidth * sheet.tests) {
      error = "points line of question " + std::to_string(q) + " is not " +
              std::to_string(sheet.tests) + " fields of 3 bytes";
      return std::nullopt;
    }
    for (int t = 1; t <= sheet.tests; ++t) {
      std::string_view field = line.substr(kPointsWidth * (t - 1), kPointsWidth);
      if (!ParsePointsField(field, sheet.points[q][t])) {
        error = "points of test " + std::to_string(t) + ", question " + std::to_string(q) +
                " are \"" + std::string(field) + "\", not 0 or 1";
        return std::nullopt;
      }
    }
  }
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

std::optional<GradeSheet> ReadGradeFile(const std::string& path, int tests, int questions,
                                        uid_t owner, std::string& failure, FileIdentity& identity) {
  // The working directory is the contestant's: read as anything there is read.
  const UntrustedFile file = OpenUntrusted(path);
  if (file.error == ENOENT) {
    failure = "no grade file";
    return std::nullopt;
  }
  std::string why;
  std::string bytes;
  const struct stat& info = file.info;
  int error = file.error;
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
      identity = IdentityOf(info);
      if (end == ReadEnd::kFailed) why = std::string("cannot be read: ") + std::strerror(error);
    }
  }
  std::optional<GradeSheet> sheet;
  if (why.empty()) sheet = ParseGradeSheet(bytes, tests, questions, why);
  if (!sheet) failure = "grade file not as written: " + why;
  return sheet;
}

double TimeTextSeconds(std::string_view text) {
  return std::strtod(std::string(text).c_str(), nullptr);
}

}  // namespace contest
