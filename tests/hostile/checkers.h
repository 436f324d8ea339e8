// The checkers as the hostile suites use them: a small test each, its correct answer and some
// wrong ones, the verdicts each gives on the hostile outputs, and the jury-data faults that
// must end its run. Every message is written from the checker's message table. Each checker
// brings its entry, hostile::NAME::Entry() in checkers/NAME/hostile.cpp; the build lists them.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace hostile {

inline constexpr char kCorrect[] = "HELYES";
inline constexpr char kFormatMessage[] = "HIBA: Output form\xE1tum hiba";
inline constexpr char kMissingOutput[] = "HIBA: Nincs output \xE1llom\xE1ny";
inline constexpr char kMissingTimeRecord[] = "TEST ERROR: Time file not found";
inline constexpr char kMissingTimeRecordLine[] = "Testlib error: Time file not found\r\n";

// A fault in one jury file of test 2; test 1 is graded before it is met.
struct JuryFault {
  std::string what;
  std::string stem;  // "be" (test input) or "ki" (expected output)
  std::string bytes;
  int exit_code;
  std::string position;  // line:column where the failing value begins
};

struct Checker {
  std::string program;
  int questions;
  std::string test_input;
  std::string test_answer;
  std::string correct_output;
  std::vector<std::string> wrong_outputs;
  // One message per question for the hostile outputs: a line of numbers "1 " with no line end,
  // only blanks, and a line of digits "1234567890..." ended by CR LF.
  std::vector<std::string> on_numbers;
  std::vector<std::string> on_blanks;
  std::vector<std::string> on_digits;
  std::vector<JuryFault> jury_faults;

  std::string Task() const;  // the program's name upper-cased, as installed
};

// Messages that several checkers give, with the values they carry.
std::string WrongResult(const std::string& expected, const std::string& reported);
std::string InvalidCity(const std::string& city);

// Every checker's entry, in the order of the build's list of checkers.
const std::vector<Checker>& AllCheckers();

// The same, for suites parameterised by checker, and the checker's name for their test names.
std::vector<const Checker*> EveryChecker();
std::string CheckerName(const testing::TestParamInfo<const Checker*>& info);
void PrintTo(const Checker* checker, std::ostream* out);

}  // namespace hostile
