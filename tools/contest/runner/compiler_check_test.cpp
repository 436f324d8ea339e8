/*
 * Splits the default compile commands and some written for the test, and compares the programs in
 * order, so a default command that starts other programs needs its row changed.
 */
#include "tools/contest/runner/compiler_check.h"

#include <gtest/gtest.h>

namespace contest {
namespace {

TEST(CommandPrograms, TheFirstWordOfEachSimpleCommand) {
  struct Case {
    std::string command;
    std::vector<std::string> programs;
  };
  // The quoted "$CC" gives no program but still uses up the start of its command, so x.c is not
  // listed either.
  const Case cases[] = {
      {DefaultRunConfig().compile.at("c"), {"gcc"}},
      {DefaultRunConfig().compile.at("pas"), {"fpc"}},
      {DefaultRunConfig().compile.at("py"), {"mkdir", "cp", "python3", "rm"}},
      {"gcc -o \"$PROGRAM\" \"$SOURCE\" && echo left a program && exit 3", {"gcc", "echo", "exit"}},
      {"a;b||c|d&e", {"a", "b", "c", "d", "e"}},
      {"  CC=gcc LC_ALL=C /usr/bin/make -s\tprog", {"/usr/bin/make"}},
      {"\"$CC\" x.c; g++-12 -o p x.cpp", {"g++-12"}},
      {"(cd sub && fpc x.pas)", {"cd", "fpc"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(CommandPrograms(c.command), c.programs) << c.command;
}

}  // namespace
}  // namespace contest
