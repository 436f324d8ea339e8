/*
 * Collects the checkers by calling the entry functions the build lists, and serves them to the
 * suites as one shared list or as pointers into it. It also builds the verdict messages that carry
 * values.
 */
#include "checkers.h"

#include "checker_entries.h"
#include "testlib/file_names.h"

namespace hostile {

std::string WrongResult(const std::string& expected, const std::string& reported) {
  // The accented letters are single bytes written as escapes, so the text is not UTF-8.
  return "HIBA: A helyes eredm\x82ny " + expected + " \x82s nem " + reported;
}

std::string InvalidCity(const std::string& city) {
  return "HIBA: \x90rv\x82nytelen v\xA0ros sorsz\xA0m: " + city;
}

std::string Checker::Task() const {
  return std::string(testlib::UpperCased(program).View());
}

const std::vector<Checker>& AllCheckers() {
  // Filled once, on the first call, and never changed, which keeps pointers to its elements valid.
  static const std::vector<Checker> checkers = [] {
    std::vector<Checker> entries;
    for (Checker (*entry)() : kCheckerEntries) entries.push_back(entry());
    return entries;
  }();
  return checkers;
}

}  // namespace hostile

namespace hostile {

std::vector<const Checker*> EveryChecker() {
  std::vector<const Checker*> all;
  for (const Checker& checker : AllCheckers()) all.push_back(&checker);
  return all;
}

std::string CheckerName(const testing::TestParamInfo<const Checker*>& info) {
  return info.param->program;
}

void PrintTo(const Checker* checker, std::ostream* out) {
  *out << checker->program;
}

}  // namespace hostile
