/*
 * Pins down how ReadHostList reads a --hosts value, as a file when one has that name and as a
 * comma list otherwise, and what SshloginFile writes back for parallel. Logins folds each host
 * into one "login=name" string, so a table row checks both fields and the order of the hosts at
 * once.
 */
#include "tools/contest/lab/host_list.h"

#include <gtest/gtest.h>

#include "tools/contest/test_support.h"

namespace contest {
namespace {

using fixtures::TempDir;
using fixtures::WriteFile;

std::vector<std::string> Logins(const std::vector<LabHost>& hosts) {
  std::vector<std::string> logins;
  for (const LabHost& host : hosts) logins.push_back(host.login + "=" + host.name);
  return logins;
}

TEST(ReadHostList, TakesAnSshloginFileOrAList) {
  TempDir dir;
  WriteFile(dir / "lab.txt",
            "# the lab in room 7\n\nlab1\n  8/lab2  \r\nroot@lab3\n12/jury@10.0.0.4\n");
  struct Case {
    std::string hosts;
    std::vector<std::string> logins;
  };
  const Case cases[] = {
      {dir / "lab.txt",
       {"lab1=lab1", "8/lab2=lab2", "root@lab3=root@lab3", "12/jury@10.0.0.4=jury@10.0.0.4"}},
      {"lab1", {"lab1=lab1"}},
      {"lab1,4/lab2, lab3,", {"lab1=lab1", "4/lab2=lab2", "lab3=lab3"}},
      {"a/lab1", {"a/lab1=a/lab1"}},  // no core count before the slash
  };
  for (const Case& c : cases) {
    std::string why;
    std::optional<std::vector<LabHost>> hosts = ReadHostList(c.hosts, why);
    ASSERT_TRUE(hosts) << c.hosts << ": " << why;
    EXPECT_EQ(Logins(*hosts), c.logins) << c.hosts;
  }
}

TEST(ReadHostList, RefusesAListOfNoHostOrAHostTwice) {
  TempDir dir;
  WriteFile(dir / "empty.txt", "# nobody here yet\n\n");
  struct Case {
    std::string hosts;
    std::string why;
  };
  // Twice goes by the name and not by the login: lab1 and 2/lab1 differ as logins but are one
  // host.
  const Case cases[] = {
      {dir / "empty.txt", dir / "empty.txt" + " names no host"},
      {",, ,", "--hosts names no host"},
      {"lab1,2/lab1", "host lab1 is named twice"},
      {dir.Path(), dir.Path() + " is a directory, not a list of hosts"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(ReadHostList(c.hosts, why)) << c.hosts;
    EXPECT_EQ(why, c.why);
  }
}

TEST(SshloginFile, GivesEachHostItsReportedCoresUnlessTheListSaysThem) {
  std::string why;
  const std::vector<LabHost> hosts = *ReadHostList("lab1,8/lab2,lab3", why);
  // Cores go to hosts by position; lab2 keeps the 8 of the list although it reported 15.
  EXPECT_EQ(SshloginFile(hosts, {4, 15, 2}), "4/lab1\n8/lab2\n2/lab3\n");
  EXPECT_EQ(SshloginFile(hosts, {}), "lab1\n8/lab2\nlab3\n");
}

}  // namespace
}  // namespace contest
