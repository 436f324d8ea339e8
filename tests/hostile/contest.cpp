/*
 * Lays out the directories a checker run needs and builds the exact texts its results are compared
 * with. SetUpContest and SetUpWork take file names from the same task name and test character, so
 * both must get the same checker and test count for their files to match. GradeFile turns
 * GradedTest values, made by hand or by AllCorrect and OnlyFirst, into the expected grade file.
 */
#include "contest.h"

#include <cstdio>

#include "testlib/file_names.h"

namespace hostile {

// Bare names of the top level only; being a set, two listings compare equal whatever order the
// directory gives.
std::set<std::string> Listing(const fs::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// The code is padded to three digits: 27 gives "Runtime error 027 at ...".
std::string RunTimeErrorLine(int code, std::string_view location) {
  char number[8];
  std::snprintf(number, sizeof number, "%03d", code);
  return "Runtime error " + std::string(number) + " at " + std::string(location) + ".\r\n";
}

// Shifting unsigned bits, low byte first, gives the same bytes on any host: 258 ticks become 02 01
// 00 00, followed by four status bytes.
std::string TimeRecord(std::int32_t ticks, std::int32_t status) {
  std::string record;
  for (std::int32_t value : {ticks, status}) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) record.push_back(static_cast<char>(bits >> shift));
  }
  return record;
}

// For two questions and three tests the entry ends in two lines of "1 1 1", one line per question.
std::string ContestEntry(const Checker& checker, int tests) {
  std::string entry = checker.Task() + "\r\n10\r\n" + std::to_string(tests) + "\r\n" +
                      std::to_string(checker.questions) + "\r\n";
  for (int q = 0; q < checker.questions; ++q) {
    for (int t = 0; t < tests; ++t) entry += t == 0 ? "1" : " 1";
    entry += "\r\n";
  }
  return entry;
}

std::string ContestDescription(const std::vector<const Checker*>& checkers, int tests) {
  std::string description = std::to_string(checkers.size()) + "\r\n";
  for (const Checker* checker : checkers) description += ContestEntry(*checker, tests);
  return description;
}

std::vector<fs::path> SetUpContest(const fs::path& contest,
                                   const std::vector<const Checker*>& checkers, int tests) {
  fs::create_directories(contest);
  WriteFile(contest / "verseny.dat", ContestDescription(checkers, tests));
  std::vector<fs::path> programs;
  for (const Checker* checker : checkers) {
    const std::string task = checker->Task();
    for (int t = 1; t <= tests; ++t) {
      WriteFile(contest / (task + ".be" + std::string(1, testlib::TestCharacter(t))),
                checker->test_input);
      WriteFile(contest / (task + ".ki" + std::string(1, testlib::TestCharacter(t))),
                checker->test_answer);
    }
    const fs::path program = contest / task;
    // Throws if the name is already taken, so a checker can be installed only once in a contest
    // directory.
    fs::create_symlink(fs::path(HOSTILE_CHECKERS_DIR) / checker->program / checker->program,
                       program);
    programs.push_back(program);
  }
  return programs;
}

// The output has the same file name as the jury's answer, so `work` must not be the contest
// directory.
void SetUpWork(const fs::path& work, const Checker& checker, int tests, std::string_view output) {
  fs::create_directories(work);
  const std::string task = checker.Task();
  WriteFile(work / (task + ".exe"), "");
  for (int t = 1; t <= tests; ++t) {
    WriteFile(work / (task + ".st" + std::string(1, testlib::TestCharacter(t))), TimeRecord(0));
    WriteFile(work / (task + ".ki" + std::string(1, testlib::TestCharacter(t))), output);
  }
}

// Points come first, a row per question and a column per test; then the messages, test by test;
// then the times. One question with "HELYES" and then another message gives "  1  0", followed by
// lines starting " 1.1 " and " 2.1 ". Each test needs at least `questions` messages.
std::string GradeFile(int questions, const std::vector<GradedTest>& tests) {
  auto field = [](int value, int width) {
    std::string text = std::to_string(value);
    // The size is compared first because the subtraction is unsigned and would wrap for a text
    // wider than the field.
    return std::string(text.size() < static_cast<std::size_t>(width) ? width - text.size() : 0,
                       ' ') +
           text;
  };
  std::string grade;
  for (int q = 0; q < questions; ++q) {
    for (const GradedTest& test : tests) grade += field(test.messages[q] == kCorrect ? 1 : 0, 3);
    grade += "\r\n";
  }
  for (std::size_t t = 0; t < tests.size(); ++t) {
    for (int q = 0; q < questions; ++q) {
      grade += field(static_cast<int>(t + 1), 2) + "." + field(q + 1, 1) + " " +
               tests[t].messages[q] + "\r\n";
    }
  }
  for (const GradedTest& test : tests) grade += test.time + " ";
  return grade + "\r\n";
}

GradedTest AllCorrect(const Checker& checker) {
  return {std::vector<std::string>(checker.questions, kCorrect)};
}

// Needs a checker with at least one question, since the first message is assigned by index.
GradedTest OnlyFirst(const Checker& checker, std::string first, std::string time) {
  GradedTest test{std::vector<std::string>(checker.questions), std::move(time)};
  test.messages[0] = std::move(first);
  return test;
}

}  // namespace hostile
