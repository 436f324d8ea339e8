// contest run --hosts on real hosts: a lab made on this machine by tests/lab/lab-hosts, each host
// a network and mount namespace of its own running Debian's ssh server, with the built tool as
// its installed contest (or a wrapper around it that plays a fault). The example contestants'
// programs run spread over them and the working directories, grade files and standings are
// compared with a run made here (the ticks of a time record aside: its status, and whether it
// is over the limit, are compared).
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/shown_bytes.h"
#include "tools/contest/files/description.h"
#include "tools/contest/runner/job_manifest.h"
#include "tools/contest/runner/run_record.h"
#include "tools/contest/runner/time_record.h"
#include "tools/contest/test_support.h"
#include "tools/process/process.h"

extern char** environ;

namespace contest {
namespace {

namespace fs = std::filesystem;

using fixtures::NamesIn;
using fixtures::ReadFile;
using fixtures::TempDir;
using fixtures::WriteFile;
using test_support::Shown;

struct Ran {
  int exit_code = -1;
  std::string out;
  std::string err;
};

Ran Captured(process::Launch launch) {
  launch.errors = process::Sink::kCapture;
  launch.timeout = std::chrono::seconds(240);
  const process::Result result = process::RunProcess(launch);
  return {result.ShellStatus(), result.output, result.errors};
}

Ran LabScript(const std::vector<std::string>& arguments) {
  process::Launch launch;
  launch.argv = {"bash", LAB_HOSTS_SCRIPT};
  launch.argv.insert(launch.argv.end(), arguments.begin(), arguments.end());
  launch.search_path = true;
  return Captured(launch);
}

// The hosts of a lab, removed when it goes (and by the script itself should this test die).
class Lab {
 public:
  // What each host has as its contest: the tool itself for an empty text, else that script.
  explicit Lab(const std::vector<std::string>& tools) : count_(tools.size()) {
    for (std::size_t i = 0; i < tools.size(); ++i) {
      const std::string bin = dir_ / ("host" + std::to_string(i + 1) + "/bin");
      fs::create_directories(bin);
      // Links the host copies as the files they name: its tool, and the box's first process
      // beside it, where the tool looks for it.
      fs::create_symlink(fs::path(CONTEST_TOOL).parent_path() / "contest-box-init",
                         bin + "/contest-box-init");
      if (tools[i].empty()) {
        fs::create_symlink(CONTEST_TOOL, bin + "/contest");
      } else {
        fs::create_symlink(CONTEST_TOOL, bin + "/contest-tool");
        WriteFile(bin + "/contest", tools[i]);
        ::chmod((bin + "/contest").c_str(), 0755);
      }
    }
    up_ = LabScript({"up", dir_.Path(), std::to_string(count_), std::to_string(::getpid())});
  }
  Lab(const Lab&) = delete;
  Lab& operator=(const Lab&) = delete;
  ~Lab() { LabScript({"down", dir_.Path()}); }

  // Empty when the lab is up, else why not.
  std::string Failure() const {
    if (up_.exit_code == 0) return "";
    return "the lab did not come up (this test needs root, ip, unshare and Debian's "
           "openssh-server): " +
           up_.err;
  }

  std::string Address(int host) const {
    std::istringstream lines(ReadFile(dir_ / "hosts"));
    std::string line;
    for (int i = 0; i < host && std::getline(lines, line);) ++i;
    return line;
  }
  std::vector<std::string> Addresses() const {
    std::vector<std::string> all;
    for (std::size_t i = 1; i <= count_; ++i) all.push_back(Address(static_cast<int>(i)));
    return all;
  }
  std::string HostsFile() const { return dir_ / "hosts"; }
  std::string Ssh() const { return "ssh -F " + (dir_ / "ssh_config"); }

  void Kill(int host) const { LabScript({"kill", dir_.Path(), std::to_string(host)}); }
  int Busy(int host) const {
    return std::atoi(LabScript({"busy", dir_.Path(), std::to_string(host)}).out.c_str());
  }
  // What `shell` prints when run on the host, among its own files.
  std::string OnHost(int host, const std::string& shell) const {
    return LabScript({"exec", dir_.Path(), std::to_string(host), "/bin/sh", "-c", shell}).out;
  }

 private:
  TempDir dir_{"lab"};
  std::size_t count_;
  Ran up_;
};

const std::string kTool = CONTEST_TOOL;
// The tool as a wrapper on a host finds it: a copy of its own, as an installed one would be,
// for the host's /tmp hides a build tree that lives there.
const std::string kHostTool = "/usr/local/bin/contest-tool";

// Notes each job's contest directory as the host got it, then is the tool.
const std::string kNotingTool =
    "#!/bin/sh\n"
    "if [ \"$1\" = run-job ]; then\n"
    "  eval contest_dir=\\${$(($# - 2))}\n"
    "  echo $(ls \"$contest_dir\") >>/tmp/lab-seen\n"
    "fi\n"
    "exec " +
    kHostTool + " \"$@\"\n";

// Cuts the first output that a run-job leaves short, once, after its manifest is written.
const std::string kCuttingTool =
    "#!/bin/sh\n" + kHostTool +
    " \"$@\"\n"
    "status=$?\n"
    "if [ \"$1\" = run-job ] && [ ! -e /tmp/cut ]; then\n"
    "  for last; do :; done\n"
    "  for output in \"$last\"/*.ki1; do\n"
    "    if [ -s \"$output\" ]; then truncate -s 1 \"$output\"; : >/tmp/cut; fi\n"
    "  done\n"
    "fi\n"
    "exit $status\n";

// An older tool, as host-check reports it.
const std::string kOldTool =
    "#!/bin/sh\n"
    "if [ \"$1\" = host-check ]; then\n  " +
    kHostTool +
    " host-check | sed 's/^version .*/version 0.9.0/'\n"
    "  exit\n"
    "fi\n"
    "exec " +
    kHostTool + " \"$@\"\n";

// A host three times slower than this machine, as its calibration says.
const std::string kSlowTool =
    "#!/bin/sh\n"
    "if [ \"$1\" = host-check ]; then\n  " +
    kHostTool +
    " host-check | awk '$1 == \"calibration\" { $2 = $2 * 3 } { print }'\n"
    "  exit\n"
    "fi\n"
    "exec " +
    kHostTool + " \"$@\"\n";

const std::vector<std::string> kContestants = {"dora", "erik", "gil", "fay", "fay2", "fay3"};

// The example contest with the boxes checker, the example contestants' programs built (fay,
// too slow, three times), and a run of them all made here, graded.
class Spread : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sandboxes' users reach their boxes in the tool's temporary directory through it.
    ::chmod(root_.Path().c_str(), 0711);
    const std::string examples = CONTEST_EXAMPLES_DIR;
    fs::copy(examples + "/contest", root_ / "contest", fs::copy_options::recursive);
    fs::create_symlink(fixtures::CheckerPath("boxes"), root_ / "contest/BOXES");
    // A time limit of 1 s instead of 5, so that fay's runs end at 2 s of CPU, not 6.
    std::string description = ReadFile(root_ / "contest/verseny.dat");
    const std::size_t limit = description.find("BOXES\r\n5\r\n");
    ASSERT_NE(limit, std::string::npos);
    description.replace(limit, 10, "BOXES\r\n1\r\n");
    WriteFile(root_ / "contest/verseny.dat", description);
    fs::create_directories(root_ / "built");
    for (const std::string& name : kContestants) {
      const std::string source = name.rfind("fay", 0) == 0 ? "fay" : name;
      fs::copy(examples + "/programs/" + source, root_ / ("built/" + name),
               fs::copy_options::recursive);
    }
    const Ran built = Tool(With({"build"}, "built", kContestants));
    ASSERT_EQ(built.exit_code, 0) << built.out << built.err;
    fs::copy(root_ / "built", root_ / "local", fs::copy_options::recursive);
    const Ran local =
        Tool(With({"run", "--task", "BOXES", "--grade", "--output", "local-results", "contest"},
                  "local", kContestants));
    ASSERT_EQ(local.exit_code, 0) << local.out << local.err;
    description_ = ReadContestDescription(root_ / "contest/");
    ASSERT_NE(description_.Find("BOXES"), nullptr);
  }

  static std::vector<std::string> With(std::vector<std::string> arguments, const std::string& dir,
                                       const std::vector<std::string>& contestants) {
    for (const std::string& name : contestants) arguments.push_back(dir + "/" + name);
    return arguments;
  }

  // The built tool in the scratch root, reaching the lab through `ssh`, its temporary files
  // in a directory of its own.
  // `command`, when given, runs instead of the tool, in the same way.
  Ran Tool(const std::vector<std::string>& arguments, const std::string& ssh = "",
           std::function<void(pid_t)> on_started = {},
           const std::vector<std::string>& command = {}) const {
    fs::create_directories(root_ / "tmp");
    process::Launch launch;
    launch.argv = {kTool};
    launch.argv.insert(launch.argv.end(), arguments.begin(), arguments.end());
    if (!command.empty()) launch.argv = command;
    launch.search_path = true;
    launch.work_dir = root_.Path();
    std::vector<std::string> environment = {"TMPDIR=" + (root_ / "tmp")};
    if (!ssh.empty()) environment.push_back("PARALLEL_SSH=" + ssh);
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string text = *entry;
      if (text.rfind("TMPDIR=", 0) != 0 && text.rfind("PARALLEL_SSH=", 0) != 0) {
        environment.push_back(text);
      }
    }
    launch.environment = environment;
    launch.on_started = std::move(on_started);
    return Captured(launch);
  }

  // A fresh copy of the built programs of `contestants` in `dir`.
  void Fresh(const std::string& dir, const std::vector<std::string>& contestants) const {
    fs::create_directories(root_ / dir);
    for (const std::string& name : contestants) {
      fs::copy(root_ / ("built/" + name), root_ / (dir + "/" + name), fs::copy_options::recursive);
    }
  }

  const TaskEntry& Boxes() const { return *description_.Find("BOXES"); }

  // The working directory `dir`/`name` holds what the run here left in local/`name` (its
  // grade file too when `graded`), and the manifest of a host of the lab.
  void ExpectLikeTheLocalRun(const std::string& dir, const std::string& name,
                             const std::vector<std::string>& hosts, bool graded = false) const {
    SCOPED_TRACE(dir + "/" + name);
    const std::string local = root_ / ("local/" + name);
    const std::string spread = root_ / (dir + "/" + name);
    std::vector<std::string> spread_names = NamesIn(spread);
    const auto record = std::find(spread_names.begin(), spread_names.end(), "BOXES.manifest");
    ASSERT_NE(record, spread_names.end());
    spread_names.erase(record);
    std::vector<std::string> local_names = NamesIn(local);
    if (!graded) local_names.erase(std::find(local_names.begin(), local_names.end(), "BOXES.grd"));
    ASSERT_EQ(spread_names, local_names);
    for (const std::string& file : spread_names) {
      const std::string here = ReadFile(local + "/" + file);
      const std::string there = ReadFile(spread + "/" + file);
      if (file.rfind("BOXES.st", 0) == 0) {
        std::int32_t ticks[2] = {};
        std::int32_t status[2] = {};
        ASSERT_TRUE(ParseTimeRecord(here, ticks[0], status[0]));
        ASSERT_TRUE(ParseTimeRecord(there, ticks[1], status[1]));
        EXPECT_EQ(status[1], status[0]) << file;
        EXPECT_EQ(ticks[1] >= TicksOverLimit(Boxes()), ticks[0] >= TicksOverLimit(Boxes())) << file;
      } else if (file.rfind("BOXES.run", 0) == 0) {
        // How the run ended and what stopped it; not its times and memory. A run stopped for
        // time may reach the wall clock first on one machine and its CPU time on another, as
        // loaded as they are, and end by another signal then.
        const std::optional<RunRecord> run[2] = {ParseRunRecord(here), ParseRunRecord(there)};
        ASSERT_TRUE(run[0] && run[1]) << file;
        auto for_time = [](const RunRecord& record) {
          return record.limit == RunRecord::Limit::kCpuTime ||
                 record.limit == RunRecord::Limit::kWallClock;
        };
        EXPECT_EQ(for_time(*run[1]), for_time(*run[0])) << file;
        if (!for_time(*run[0])) {
          EXPECT_EQ(run[1]->limit, run[0]->limit) << file;
          EXPECT_EQ(run[1]->signalled, run[0]->signalled) << file;
          EXPECT_EQ(run[1]->exit_code, run[0]->exit_code) << file;
          EXPECT_EQ(run[1]->signal, run[0]->signal) << file;
        }
      } else if (file == "BOXES.grd") {
        EXPECT_EQ(Shown(WithoutTimes(there)), Shown(WithoutTimes(here)));
      } else {
        EXPECT_EQ(Shown(there), Shown(here)) << file;
      }
    }
    const std::string host = VerifiedRunHost(Boxes(), spread);
    EXPECT_NE(std::find(hosts.begin(), hosts.end(), host), hosts.end())
        << "ran on `" << host << "`";
  }

  // Every test of every contestant once on standard output, as `dir`/NAME.
  static void ExpectEachTestOnce(const std::string& out, const std::string& dir,
                                 const std::vector<std::string>& contestants) {
    for (const std::string& name : contestants) {
      for (int test = 1; test <= 3; ++test) {
        const std::string line = dir + "/" + name + ": BOXES test " + std::to_string(test) + ": ";
        int count = 0;
        for (std::size_t at = out.find(line); at != std::string::npos;
             at = out.find(line, at + 1)) {
          count += at == 0 || out[at - 1] == '\n' ? 1 : 0;
        }
        EXPECT_EQ(count, 1) << line << " in\n" << out;
      }
    }
  }

  // A grade file without its last line, the run times.
  static std::string WithoutTimes(const std::string& grade) {
    const std::size_t end = grade.rfind("\r\n", grade.size() >= 3 ? grade.size() - 3 : 0);
    return end == std::string::npos ? grade : grade.substr(0, end + 2);
  }

  // The lines of a spread run's standard error but those about a host's speed: on a machine
  // whose cores the hosts share with every other test, a host may come out more than 10% off
  // (the tests that refuse a slow host make one three times slower).
  static std::string WithoutSpeedNotes(const std::string& err) {
    std::istringstream lines(err);
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
      if (line.find("more than 10% off") == std::string::npos) kept += line + "\n";
    }
    return kept;
  }

  TempDir root_{"spread"};
  ContestDescription description_;
};

TEST_F(Spread, OverThreeHostsIsTheRunMadeHere) {
  const Lab lab({kNotingTool, kNotingTool, kNotingTool});
  ASSERT_EQ(lab.Failure(), "");
  Fresh("three", kContestants);
  const Ran ran = Tool(With({"run", "--hosts", lab.HostsFile(), "--allow-slow-hosts", "--task",
                             "BOXES", "--grade", "--output", "three-results", "contest"},
                            "three", kContestants),
                       lab.Ssh());
  EXPECT_EQ(ran.exit_code, 0) << ran.out << ran.err;
  EXPECT_EQ(WithoutSpeedNotes(ran.err), "");
  for (const std::string& name : kContestants) {
    ExpectLikeTheLocalRun("three", name, lab.Addresses(), true);
  }
  EXPECT_EQ(Shown(ReadFile(root_ / "three-results/standings.csv")),
            Shown(ReadFile(root_ / "local-results/standings.csv")));
  ExpectEachTestOnce(ran.out, "three", kContestants);
  const std::string page = fixtures::PageWithParts(root_ / "three-results");
  for (const std::string& name : kContestants) {
    EXPECT_NE(
        page.find("<small>on " + VerifiedRunHost(Boxes(), root_ / ("three/" + name)) + "</small>"),
        std::string::npos);
  }
  // Each host's summary, and as many jobs done as there are contestants, each once.
  int done = 0;
  for (int host = 1; host <= 3; ++host) {
    const std::regex summary(lab.Address(host) + ": ([0-9]+) jobs? done, 0 failed\n");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(ran.out, match, summary)) << ran.out;
    done += std::stoi(match[1]);
  }
  EXPECT_EQ(done, static_cast<int>(kContestants.size()));
  // A host got the task's test inputs, verseny.dat and the program: never an expected output
  // nor a checker; and it keeps nothing of a job once the job is back.
  int jobs = 0;
  for (int host = 1; host <= 3; ++host) {
    std::istringstream seen(lab.OnHost(host, "cat /tmp/lab-seen"));
    for (std::string line; std::getline(seen, line); ++jobs) {
      EXPECT_EQ(line, "BOXES.be1 BOXES.be2 BOXES.be3 verseny.dat");
    }
    EXPECT_EQ(lab.OnHost(host, "ls -A ~/.parallel/tmp 2>/dev/null"), "");
  }
  EXPECT_EQ(jobs, static_cast<int>(kContestants.size()));
  EXPECT_EQ(NamesIn(root_ / "tmp"), std::vector<std::string>{}) << "the run's own files are gone";
}

TEST_F(Spread, AHostThatDiesHasItsJobsRunElsewhere) {
  const Lab lab({"", "", ""});
  ASSERT_EQ(lab.Failure(), "");
  const std::vector<std::string> slow = {"fay", "fay2", "fay3"};
  Fresh("dies", slow);
  // Host 1 dies, ssh server, runner and sandbox, while it runs a job: fay's three runs take
  // two seconds of CPU each.
  std::thread killer;
  const Ran ran = Tool(With({"run", "--hosts", lab.HostsFile(), "--allow-slow-hosts", "-j", "1",
                             "--task", "BOXES", "contest"},
                            "dies", slow),
                       lab.Ssh(), [&](pid_t) {
                         killer = std::thread([&] {
                           for (int look = 0; look < 600 && lab.Busy(1) == 0; ++look) {
                             std::this_thread::sleep_for(std::chrono::milliseconds(100));
                           }
                           std::this_thread::sleep_for(std::chrono::seconds(1));
                           lab.Kill(1);
                         });
                       });
  killer.join();
  EXPECT_EQ(ran.exit_code, 0) << ran.out << ran.err;
  const std::regex failed("contest run: host " + lab.Address(1) +
                          " failed while running dies/(fay[0-9]*) BOXES; the job runs again\n");
  std::smatch match;
  const std::string err = WithoutSpeedNotes(ran.err);
  ASSERT_TRUE(std::regex_search(err, match, failed)) << ran.err;
  EXPECT_EQ(match.prefix().str() + match.suffix().str(), "") << "only that failure";
  const std::string victim = match[1];
  // It ran to its end once, on one of the others, as every job did.
  const std::vector<std::string> living = {lab.Address(2), lab.Address(3)};
  ExpectLikeTheLocalRun("dies", victim, living);
  for (const std::string& name : slow) ExpectLikeTheLocalRun("dies", name, lab.Addresses());
  ExpectEachTestOnce(ran.out, "dies", slow);
  EXPECT_NE(ran.out.find(lab.Address(1) + ": 0 jobs done, 1 failed\n"), std::string::npos)
      << ran.out;
}

TEST_F(Spread, AReturnedFileCutShortIsRunAgain) {
  const Lab lab({kCuttingTool});
  ASSERT_EQ(lab.Failure(), "");
  const std::vector<std::string> fast = {"dora", "erik", "gil"};
  Fresh("cut", fast);
  const Ran ran = Tool(With({"run", "--hosts", lab.Address(1), "--allow-slow-hosts", "-j", "1",
                             "--task", "BOXES", "contest"},
                            "cut", fast),
                       lab.Ssh());
  EXPECT_EQ(ran.exit_code, 0) << ran.out << ran.err;
  const std::string size = std::to_string(ReadFile(root_ / "local/dora/BOXES.ki1").size());
  EXPECT_EQ(WithoutSpeedNotes(ran.err),
            "contest run: cut/dora BOXES: the files from " + lab.Address(1) +
                " are not as its manifest says: BOXES.ki1 has 1 byte, where " + size +
                " are listed; the job runs again\n");
  for (const std::string& name : fast) ExpectLikeTheLocalRun("cut", name, {lab.Address(1)});
  ExpectEachTestOnce(ran.out, "cut", fast);
  EXPECT_NE(ran.out.find(lab.Address(1) + ": 3 jobs done, 1 failed\n"), std::string::npos)
      << ran.out;
}

// On a terminal the run shows each host's jobs as they go, drawn over itself, and takes the
// board away at the end.
TEST_F(Spread, ProgressIsShownHostByHostOnATerminal) {
  const Lab lab({""});
  ASSERT_EQ(lab.Failure(), "");
  Fresh("shown", {"dora", "gil"});
  const std::string host = lab.Address(1);
  const std::string command = kTool + " run --hosts " + host +
                              " --allow-slow-hosts -j 1 --task BOXES contest shown/dora "
                              "shown/gil >/dev/null";
  const Ran ran = Tool({}, lab.Ssh(), {}, {"script", "-qec", command, "terminal.log"});
  EXPECT_EQ(ran.exit_code, 0) << ran.out << ran.err;
  const std::string shown = ReadFile(root_ / "terminal.log");
  // The board's two lines: the host's and the total's.
  const std::string erase = "\x1b[2F\x1b[J";
  const std::string first = host + ": 0 done, 0 running, 0 failed\r\n0 of 2 jobs done\r\n";
  const std::string last =
      erase + host + ": 2 done, 0 running, 0 failed\r\n2 of 2 jobs done\r\n" + erase;
  EXPECT_NE(shown.find(first), std::string::npos) << Shown(shown);
  EXPECT_NE(shown.find(last), std::string::npos) << Shown(shown);
  // Every board is drawn over the one before, and the last is taken away.
  auto count = [&](const std::string& text) {
    int found = 0;
    for (std::size_t at = shown.find(text); at != std::string::npos; at = shown.find(text, at + 1))
      ++found;
    return found;
  };
  EXPECT_EQ(count(erase), count(" jobs done\r\n")) << Shown(shown);
  EXPECT_GE(count(" jobs done\r\n"), 3) << Shown(shown);
}

// The line contest check gives a host whose only other problems are `problems`: with its
// speed, as the line shows it, more than 10% off or not (a line without a speed is a host
// within the tolerance with other problems).
std::string HostLine(const std::string& line, const std::string& address, const std::string& good,
                     const std::string& problems) {
  std::smatch match;
  const bool said = std::regex_search(line, match, std::regex("speed ([0-9]+\\.[0-9][0-9]) of"));
  const double speed = said ? std::stod(match[1]) : 1;
  const std::string shown = "speed " + match[1].str() + " of this machine's";
  const bool within = speed <= 1.1 && speed >= 1 / 1.1;
  if (within && problems.empty()) return address + ": ready: " + shown + good;
  const std::string text = address + ": not ready: " + problems;
  if (within) return text;
  return text + (problems.empty() ? "" : "; ") + shown +
         ", more than 10% off (contest run takes it only with --allow-slow-hosts)";
}

TEST_F(Spread, CheckHostsNamesWhatMakesAHostUnfit) {
  const Lab lab({"", kOldTool, kSlowTool, ""});
  ASSERT_EQ(lab.Failure(), "");
  lab.Kill(4);
  const Ran ran = Tool({"check", "--hosts", lab.HostsFile(), "contest"}, lab.Ssh());
  EXPECT_EQ(ran.exit_code, 1) << ran.out << ran.err;
  const std::size_t hosts = ran.out.find("\nHosts:\n");
  ASSERT_NE(hosts, std::string::npos) << ran.out;
  std::istringstream lines(ran.out.substr(hosts + 8));
  std::vector<std::string> shown;
  for (std::string line; std::getline(lines, line);) shown.push_back(line);
  ASSERT_EQ(shown.size(), 4u) << ran.out;
  cpu_set_t cpus;
  ASSERT_EQ(::sched_getaffinity(0, sizeof cpus, &cpus), 0);
  const std::string cores = ", " + std::to_string(CPU_COUNT(&cpus)) + " cores";
  EXPECT_EQ(shown[0], "  " + HostLine(shown[0], lab.Address(1), cores, ""));
  EXPECT_EQ(shown[1], "  " + HostLine(shown[1], lab.Address(2), cores,
                                      "contest 0.9.0 there, " GRADING_VERSION " here"));
  EXPECT_EQ(shown[2], "  " + HostLine(shown[2], lab.Address(3), cores, ""));
  EXPECT_TRUE(std::regex_search(shown[2], std::regex("not ready: speed 0\\.[2-4][0-9] ")))
      << shown[2];
  EXPECT_EQ(shown[3], "  " + lab.Address(4) + ": cannot be reached: ssh: connect to host " +
                          lab.Address(4) + " port 22: Connection refused");
}

TEST_F(Spread, RunRefusesAnUnfitHostAndTakesASlowOneOnlyWhenTold) {
  const Lab lab({"", kOldTool, kSlowTool, ""});
  ASSERT_EQ(lab.Failure(), "");
  lab.Kill(4);
  const std::vector<std::string> fast = {"dora", "gil"};
  Fresh("unfit", fast);
  const std::string slow = lab.Address(3);
  const std::string old = lab.Address(2);

  const Ran refused =
      Tool(With({"run", "--hosts", slow, "--task", "BOXES", "contest"}, "unfit", fast), lab.Ssh());
  EXPECT_EQ(refused.exit_code, 2) << refused.out << refused.err;
  EXPECT_TRUE(std::regex_match(
      refused.err,
      std::regex(
          "contest run: " + slow +
          ": not ready: speed 0\\.[2-4][0-9] of this machine's, more than 10% off \\(contest "
          "run takes it only with --allow-slow-hosts\\)\ncontest run: nothing was run: "
          "leave the hosts that are not ready out of the list, or give "
          "--allow-slow-hosts\n")))
      << refused.err;
  EXPECT_EQ(NamesIn(root_ / "unfit/dora"), (std::vector<std::string>{"BOXES.c", "BOXES.exe"}));

  const Ran too_old =
      Tool(With({"run", "--hosts", old, "--allow-slow-hosts", "--task", "BOXES", "contest"},
                "unfit", fast),
           lab.Ssh());
  EXPECT_EQ(too_old.exit_code, 2);
  const std::string last =
      "contest run: nothing was run: leave the hosts that are not ready out "
      "of the list\n";
  ASSERT_GE(too_old.err.size(), last.size()) << too_old.err;
  EXPECT_EQ(too_old.err.substr(too_old.err.size() - last.size()), last) << too_old.err;
  EXPECT_NE(too_old.err.find("contest run: " + old + ": not ready: contest 0.9.0 there, " +
                             GRADING_VERSION " here"),
            std::string::npos)
      << too_old.err;
  EXPECT_EQ(NamesIn(root_ / "unfit/dora"), (std::vector<std::string>{"BOXES.c", "BOXES.exe"}));

  // The slow host with one that is down: the run goes on the one that answers.
  const Ran told = Tool(With({"run", "--hosts", slow + "," + lab.Address(4), "--allow-slow-hosts",
                              "--task", "BOXES", "contest"},
                             "unfit", fast),
                        lab.Ssh());
  EXPECT_EQ(told.exit_code, 0) << told.out << told.err;
  EXPECT_NE(told.err.find("; taken, as --allow-slow-hosts says\n"), std::string::npos) << told.err;
  EXPECT_NE(told.err.find("contest run: " + lab.Address(4) +
                          ": cannot be reached: ssh: connect "
                          "to host " +
                          lab.Address(4) +
                          " port 22: Connection refused; its jobs go to the other hosts\n"),
            std::string::npos)
      << told.err;
  for (const std::string& name : fast) ExpectLikeTheLocalRun("unfit", name, {slow});
}

TEST_F(Spread, AnInterruptedRunResumes) {
  const Lab lab({"", "", ""});
  ASSERT_EQ(lab.Failure(), "");
  Fresh("resumed", kContestants);
  std::thread interrupter;
  const Ran stopped = Tool(
      With({"run", "--hosts", lab.HostsFile(), "--allow-slow-hosts", "--task", "BOXES", "contest"},
           "resumed", kContestants),
      lab.Ssh(), [&](pid_t tool) {
        interrupter = std::thread([&, tool] {
          // Once the quick ones are back, while fay's run.
          for (int look = 0; look < 600; ++look) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            bool back = true;
            for (const char* name : {"dora", "erik", "gil"}) {
              back =
                  back && fs::exists(root_ / ("resumed/" + std::string(name) + "/BOXES.manifest"));
            }
            if (back) break;
          }
          ::kill(tool, SIGINT);
        });
      });
  interrupter.join();
  EXPECT_EQ(stopped.exit_code, 130) << stopped.out << stopped.err;
  const std::string listing =
      "contest run: interrupted (signal 2); these did not run, run them again before grading "
      "(with --resume, contest run runs only these):\n  resumed/fay BOXES\n  resumed/fay2 "
      "BOXES\n  resumed/fay3 BOXES\n";
  EXPECT_EQ(WithoutSpeedNotes(stopped.err), listing);
  EXPECT_EQ(NamesIn(root_ / "resumed/fay"), (std::vector<std::string>{"BOXES.c", "BOXES.exe"}));
  // The jobs were ended on their hosts, and the run's own files are gone.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  for (int host = 1; host <= 3; ++host) EXPECT_EQ(lab.Busy(host), 0) << host;
  EXPECT_EQ(NamesIn(root_ / "tmp"), std::vector<std::string>{});

  const Ran resumed = Tool(With({"run", "--hosts", lab.HostsFile(), "--allow-slow-hosts",
                                 "--resume", "--task", "BOXES", "contest"},
                                "resumed", kContestants),
                           lab.Ssh());
  EXPECT_EQ(resumed.exit_code, 0) << resumed.out << resumed.err;
  for (const std::string name : {"dora", "erik", "gil"}) {
    const std::string host = VerifiedRunHost(Boxes(), root_ / ("resumed/" + name));
    EXPECT_NE(resumed.out.find("resumed/" + name + ": BOXES: ran to its end before, on " + host +
                               "; not run again\n"),
              std::string::npos)
        << resumed.out;
  }
  ExpectEachTestOnce(resumed.out, "resumed", {"fay", "fay2", "fay3"});
  for (const std::string& name : kContestants) {
    ExpectLikeTheLocalRun("resumed", name, lab.Addresses());
  }
}

}  // namespace
}  // namespace contest
