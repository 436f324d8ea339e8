// The table of checkers must name every checker the build makes, so that none escapes the
// hostile suites: an entry copied from another checker and left naming it fails here.
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "checkers.h"

namespace hostile {
namespace {

TEST(CheckerTable, NamesEveryBuiltChecker) {
  std::set<std::string> built;
  std::istringstream names(HOSTILE_BUILT_CHECKERS);
  for (std::string name; std::getline(names, name, ',');) built.insert(name);
  std::set<std::string> tabled;
  for (const Checker& checker : AllCheckers()) tabled.insert(checker.program);
  EXPECT_EQ(tabled, built);
}

}  // namespace
}  // namespace hostile
