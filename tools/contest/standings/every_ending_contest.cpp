/*
 * Writes contest and working directories to disk in the shape a run leaves them, without running
 * any program. A table of endings holds the time, records and output of ANSWERS test 1, and
 * WriteEndingContestant turns one entry into a directory, with further changes chosen by the
 * entry's name. Two of the public functions share that table and its contest and differ in how
 * many contestants they make; the third generates its tasks and answers by a formula. Each returns
 * the directories in the order it wrote them.
 */
#include "tools/contest/standings/every_ending_contest.h"

#include <cstdio>
#include <filesystem>

#include "testlib/file_names.h"
#include "tools/contest/runner/run_record.h"
#include "tools/contest/test_support.h"

namespace contest::fixtures {

namespace {

namespace fs = std::filesystem;

// The code is stored as the signal or as the exit code, depending on `signalled`. Peak memory
// follows from the CPU time, so 12 ms gives 1012 KiB and records with different CPU times differ
// in memory too.
std::string Record(std::int64_t cpu_ms, std::int64_t wall_ms, bool signalled, int code,
                   RunRecord::Limit limit) {
  RunRecord record;
  record.cpu_ms = cpu_ms;
  record.wall_ms = wall_ms;
  record.peak_memory_kib = 1000 + cpu_ms;
  record.signalled = signalled;
  (signalled ? record.signal : record.exit_code) = code;
  record.limit = limit;
  return RunRecordText(record);
}

// One task's test as a run leaves it: the time record, the run record, the output if any.
void WriteTest(const std::string& dir, const std::string& task, int test, int ticks, int status,
               const std::string& run_record, const char* output) {
  const std::string c(1, testlib::TestCharacter(test));
  WriteFile(dir + "/" + task + ".st" + c, TimeRecord(ticks, status));
  // An empty record means no run record file, and a null output means no output file; an output of
  // "" would still call for an empty file.
  if (!run_record.empty()) WriteFile(dir + "/" + task + ".run" + c, run_record);
  if (output != nullptr) WriteFile(dir + "/" + task + ".ki" + c, output);
}

// The name does more than label the entry: it becomes the directory's name, and
// WriteEndingContestant compares it with fixed words, so renaming an entry can change what is
// written.
struct Ending {
  const char* name;
  int ticks;
  int status;
  std::string record;
  const char* output;  // of ANSWERS test 1
};

}  // namespace

namespace {

void WriteEndingsContestDir(const std::string& contest_dir) {
  WriteAnswersContest(contest_dir, 3);
  // After the number of tasks, each task has its name, a 5, its tests, its questions and one line
  // of points per question. ANSWERS has 3 tests and 1 question, hence one line of three points;
  // MAXROUTE has 2 and 2, hence two lines of two.
  WriteFile(contest_dir + "/verseny.dat",
            "2\r\n"
            "ANSWERS\r\n5\r\n3\r\n1\r\n1 1 1\r\n"
            "MAXROUTE\r\n5\r\n2\r\n2\r\n1 1\r\n1 1\r\n");
  // Both tests get the same input and expected output, so one contestant output can serve for
  // both.
  for (const char* test : {"1", "2"}) {
    WriteFile(contest_dir + "/MAXROUTE.be" + test, "2\r\n1 1 5\r\n2 2 7\r\n");
    WriteFile(contest_dir + "/MAXROUTE.ki" + test, "12\r\n");
  }
  // create_symlink throws when the name already exists, so the contest directory must be a fresh
  // one.
  fs::create_symlink(CheckerPath("maxroute"), contest_dir + "/MAXROUTE");
}

// The order here is the order of the returned directories. Time status and run record must agree:
// -411 stands beside signal 11, and -103 beside exit code 3. The entries for broken and absent
// supply only their names, since WriteEndingContestant returns before it reads the rest.
std::vector<Ending> Endings() {
  using Limit = RunRecord::Limit;
  const std::string normal = Record(12, 40, false, 0, Limit::kNone);
  return {
      {"right", 1, 0, normal, "A\r\nB\r\n"},
      {"partly", 1, 0, normal, "A\r\nB\r\n"},
      {"blank", 1, 0, normal, "A \r\nB\r\n"},
      {"markup", 1, 0, normal,
       "<script>document.title='taken'</script>\r\n<img src=x onerror=\"document.title='x'\">\r\n"},
      {"cpu", 110, 0, Record(6001, 6020, true, 9, Limit::kCpuTime), nullptr},
      {"wall", 92, 0, Record(3, 18000, true, 9, Limit::kWallClock), nullptr},
      {"memory", 3, 0 - 2, Record(150, 170, true, 9, Limit::kMemory), nullptr},
      {"output", 5, 0 - 3, Record(260, 280, false, 0, Limit::kOutput), nullptr},
      {"crash", 1, -411, Record(2, 20, true, 11, Limit::kNone), nullptr},
      {"exit", 1, -103, Record(2, 20, false, 3, Limit::kNone), nullptr},
      {"silent", 1, 0, normal, nullptr},
      {"runner", 0, -4, "", nullptr},
      {"jury", 1, 0, normal, "A\r\nB\r\n"},
      {"broken", 0, 0, "", nullptr},
      {"absent", 0, 0, "", nullptr},
      {"ungraded", 1, 0, normal, "A\r\nB\r\n"},
  };
}

// A working directory whose tests end as `ending` says.
void WriteEndingContestant(const std::string& dir, const Ending& ending) {
  const std::string normal = Record(12, 40, false, 0, RunRecord::Limit::kNone);
  fs::create_directories(dir);
  const std::string name = ending.name;
  // The directory itself exists but stays empty, so both tasks lack a program.
  if (name == "absent") return;
  WriteFile(dir + "/MAXROUTE.exe", "");
  for (int t = 1; t <= 2; ++t) {
    // "2 1" keeps the right total of 12 and changes only the second line.
    WriteTest(dir, "MAXROUTE", t, 1, 0, normal,
              name == "partly" ? "12\r\n2 1\r\n" : "12\r\n1 2\r\n");
  }
  // MAXROUTE is complete by now, so only ANSWERS is affected: it gets a compile log but no
  // program, records or outputs.
  if (name == "broken") {
    WriteFile(dir + "/ANSWERS.compile.log", "ANSWERS.c:1:1: error: expected ';'\n");
    return;
  }
  WriteFile(dir + "/ANSWERS.exe", "");
  // Only test 1 takes the entry's ending; tests 2 and 3 are the same for nearly every contestant.
  WriteTest(dir, "ANSWERS", 1, ending.ticks, ending.status, ending.record, ending.output);
  WriteTest(dir, "ANSWERS", 2, 2, 0, normal, name == "blank" ? "A\r\nC" : "A\r\nB\r\n");
  WriteTest(dir, "ANSWERS", 3, 3, 0, normal, "A\r\nB\r\n");
  // The time record is removed after WriteTest made it, so the run record and the output of test 2
  // remain.
  if (name == "jury") fs::remove(dir + "/ANSWERS.st2");
  // A directory under this name keeps a regular file from being written there.
  if (name == "ungraded") fs::create_directory(dir + "/ANSWERS.grd");
}

}  // namespace

std::vector<std::string> WriteEveryEndingContest(const std::string& contest_dir,
                                                 const std::string& work_root) {
  WriteEndingsContestDir(contest_dir);
  std::vector<std::string> dirs;
  for (const Ending& ending : Endings()) {
    dirs.push_back(work_root + "/" + ending.name);
    WriteEndingContestant(dirs.back(), ending);
  }
  return dirs;
}

std::vector<std::string> WriteManyEndingsContest(const std::string& contest_dir,
                                                 const std::string& work_root, int contestants) {
  WriteEndingsContestDir(contest_dir);
  const std::vector<Ending> endings = Endings();
  std::vector<std::string> dirs;
  for (int i = 0; i < contestants; ++i) {
    // The table has 16 entries, so the seventeenth contestant starts it again as 0017-right. The
    // number keeps the names apart and, up to 9999, in order when sorted.
    const Ending& ending = endings[static_cast<std::size_t>(i) % endings.size()];
    char number[16];
    std::snprintf(number, sizeof number, "%04d-", i + 1);
    dirs.push_back(work_root + "/" + number + ending.name);
    WriteEndingContestant(dirs.back(), ending);
  }
  return dirs;
}

std::vector<std::string> WriteWideContest(const std::string& contest_dir,
                                          const std::string& work_root, int tasks, int tests,
                                          int contestants) {
  std::string description = std::to_string(tasks) + "\r\n";
  std::string points;
  // Three tests give "1 1 1", with no blank at either end.
  for (int t = 1; t <= tests; ++t) points += t == 1 ? "1" : " 1";
  for (int task = 1; task <= tasks; ++task) {
    const std::string name = "T" + std::to_string(task);
    description += name + "\r\n5\r\n" + std::to_string(tests) + "\r\n1\r\n" + points + "\r\n";
    for (int t = 1; t <= tests; ++t) {
      const std::string c(1, testlib::TestCharacter(t));
      WriteFile(contest_dir + "/" + name + ".be" + c, "two answers\r\n2\r\n");
      WriteFile(contest_dir + "/" + name + ".ki" + c, "A\r\nB\r\n");
    }
    fs::create_symlink(CheckerPath("answers"), contest_dir + "/" + name);
  }
  WriteFile(contest_dir + "/verseny.dat", description);
  std::vector<std::string> dirs;
  for (int i = 0; i < contestants; ++i) {
    const std::string dir = work_root + "/p" + std::to_string(i + 1);
    fs::create_directories(dir);
    dirs.push_back(dir);
    for (int task = 1; task <= tasks; ++task) {
      const std::string name = "T" + std::to_string(task);
      WriteFile(dir + "/" + name + ".exe", "");
      for (int t = 1; t <= tests; ++t) {
        // The first contestant fails where t + task is even, the second where it is divisible by
        // 3, such as T1 test 2 and T2 test 1. Once i + 2 is greater than tasks + tests, a
        // contestant has every test right.
        const bool right = (t + task) % (i + 2) != 0;
        WriteTest(dir, name, t, 1 + t, 0, Record(t, t + 10, false, 0, RunRecord::Limit::kNone),
                  right ? "A\r\nB\r\n" : "A\r\nC\r\n");
      }
    }
  }
  return dirs;
}

}  // namespace contest::fixtures
