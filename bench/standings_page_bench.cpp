// The standings page of a large contest: writes COUNT working directories for a contest of 8
// tasks of 10 tests, each test ending in one of the ways a run ends (right, wrong with an
// output to show beside the expected, over the time limit, a crash, no output), with its time
// record's run time and its run record; collects them as `contest standings` does; prints the
// sizes of the page and of its parts; then loads it in headless Chromium RUNS times, interleaved
// with the page opened at the sheet of the middle contestant (as a link to it opens it), the page
// with its matrix opened (as its button opens it) and an empty page, and prints the medians of
// the load time each page itself measures (from the start of its navigation to its load event:
// when the standings table is shown, or once the part opened is in) and of the browser's whole
// run. It fails when the standings do not rank every contestant or a page does not load.
//
//   bench_standings_page DIR [COUNT [RUNS]]     (COUNT defaults to 1000, RUNS to 5)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/grade_records.h"
#include "tools/contest/cli/grade.h"
#include "tools/contest/runner/run_record.h"
#include "tools/process/process.h"

namespace {

namespace fs = std::filesystem;

constexpr int kTasks = 8;
constexpr int kTests = 10;

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << bytes;
  if (!file) {
    std::cerr << "bench_standings_page: cannot write " << path << "\n";
    std::exit(1);
  }
}

std::string TaskName(int task) {
  std::string name = "T";
  name += std::to_string(task);
  return name;
}

char TestCharacter(int test) {
  return "123456789abcdefghijk"[test - 1];
}

// How test `test` of task `task` ends for contestant `i`.
enum class Ending { kRight, kWrong, kTimeLimit, kCrash, kNoOutput };
Ending EndingOf(long i, int task, int test) {
  const long mix = (i * 7 + task * 3 + test * 5) % 20;
  if (mix < 11) return Ending::kRight;
  if (mix < 16) return Ending::kWrong;
  if (mix < 18) return Ending::kTimeLimit;
  return mix < 19 ? Ending::kCrash : Ending::kNoOutput;
}

// The grade file of one task, as the answers checker writes it for these endings.
std::string GradeFile(long i, int task) {
  std::string points;
  std::string messages;
  std::string times;
  for (int t = 1; t <= kTests; ++t) {
    const Ending ending = EndingOf(i, task, t);
    points += ending == Ending::kRight ? "  1" : "  0";
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%2d.1 ", t);
    messages += prefix;
    switch (ending) {
      case Ending::kRight:
        messages += "HELYES";
        break;
      case Ending::kWrong:
        messages += "HIBA: Az 2-edik v\xA0lasz nem helyes";
        break;
      case Ending::kTimeLimit:
        messages += "HIBA: Id\xF5limit t\xFAll\xE9p\xE9s";
        break;
      default:
        messages += "HIBA: Nincs output \xE1llom\xE1ny";
        break;
    }
    messages += "\r\n";
    times += ending == Ending::kTimeLimit ? " 6.04395604395604E+0000 "
             : ending == Ending::kCrash   ? "-4.11000000000000E+0002 "
                                          : " 5.49450549450549E-0002 ";
  }
  return points + "\r\n" + messages + times + "\r\n";
}

std::string RunRecordOf(Ending ending) {
  contest::RunRecord record;
  record.cpu_ms = ending == Ending::kTimeLimit ? 6001 : 12;
  record.wall_ms = record.cpu_ms + 20;
  record.peak_memory_kib = 2304;
  record.signalled = ending == Ending::kTimeLimit || ending == Ending::kCrash;
  record.signal = ending == Ending::kCrash ? 11 : record.signalled ? 9 : 0;
  record.limit = ending == Ending::kTimeLimit ? contest::RunRecord::Limit::kCpuTime
                                              : contest::RunRecord::Limit::kNone;
  return contest::RunRecordText(record);
}

void WriteContest(const fs::path& root, long count, std::vector<std::string>& work_dirs) {
  fs::create_directories(root / "contest");
  std::string description = std::to_string(kTasks) + "\r\n";
  for (int task = 1; task <= kTasks; ++task) {
    description += TaskName(task) + "\r\n5\r\n" + std::to_string(kTests) + "\r\n1\r\n1";
    for (int t = 2; t <= kTests; ++t) description += " 1";
    description += "\r\n";
    for (int t = 1; t <= kTests; ++t) {
      Write(root / "contest" / (TaskName(task) + ".ki" + TestCharacter(t)), "yes\r\nno\r\n42\r\n");
    }
  }
  Write(root / "contest/verseny.dat", description);
  for (long i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "w%05ld", i);
    const fs::path dir = root / "work" / name;
    fs::create_directories(dir);
    for (int task = 1; task <= kTasks; ++task) {
      const std::string stem = TaskName(task);
      Write(dir / (stem + ".grd"), GradeFile(i, task));
      for (int t = 1; t <= kTests; ++t) {
        const Ending ending = EndingOf(i, task, t);
        const std::string c(1, TestCharacter(t));
        Write(dir / (stem + ".run" + c), RunRecordOf(ending));
        if (ending == Ending::kWrong) Write(dir / (stem + ".ki" + c), "yes\r\nNo \r\n42\r\n");
      }
    }
    work_dirs.push_back(dir.string());
  }
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

struct Load {
  double page_ms = -1;    // as the page measured it; -1 when it did not say
  double browser_ms = 0;  // the whole run of the browser
};

Load LoadInChromium(const std::string& page, const fs::path& profile) {
  fs::remove_all(profile);
  process::Launch launch;
  launch.argv = {"chromium",
                 "--headless",
                 "--disable-gpu",
                 "--no-first-run",
                 "--disable-background-networking",
                 "--disable-component-update",
                 "--disable-sync",
                 "--user-data-dir=" + profile.string(),
                 "--dump-dom",
                 "file://" + page};
  if (::geteuid() == 0) launch.argv.insert(launch.argv.begin() + 1, "--no-sandbox");
  launch.search_path = true;
  launch.errors = process::Sink::kNull;
  launch.timeout = std::chrono::seconds(300);
  const auto start = std::chrono::steady_clock::now();
  process::Result result = process::RunProcess(launch);
  Load load;
  load.browser_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const std::string marker = "data-load-ms=\"";
  const std::size_t at = result.output.find(marker);
  if (result.Succeeded() && at != std::string::npos) {
    load.page_ms = std::atof(result.output.c_str() + at + marker.size());
  }
  return load;
}

// The page with a script that records when its load event came, after `first` ran.
void WriteTimedPage(const fs::path& from, const fs::path& to, const std::string& first) {
  std::ifstream in(from, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::string page = bytes.str();
  const std::string script =
      "<script>" + first +
      "window.addEventListener('load', function () { setTimeout(function () {"
      " document.body.setAttribute('data-load-ms', performance.now().toFixed(0)); }, 0); "
      "});</script>";
  const std::size_t end = page.rfind("</body>");
  page.insert(end == std::string::npos ? page.size() : end, script);
  Write(to, page);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::cerr << "usage: bench_standings_page DIR [COUNT [RUNS]]\n";
    return 2;
  }
  const fs::path root = fs::absolute(argv[1]);
  const long count = argc >= 3 ? std::atol(argv[2]) : 1000;
  const int runs = argc >= 4 ? std::atoi(argv[3]) : 5;
  fs::remove_all(root);
  contest::GradeOptions options;
  options.contest_dir = (root / "contest").string();
  options.output_dir = (root / "standings").string();
  options.run_jobs = false;
  WriteContest(root, count, options.work_dirs);
  if (!bench::RecordGrades(options.contest_dir, options.work_dirs)) return 1;

  const auto start = std::chrono::steady_clock::now();
  const int exit_code = contest::RunGrade(options);
  const double collect_s =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  long rows = 0;
  std::ifstream csv(root / "standings/standings.csv");
  for (std::string line; std::getline(csv, line);) ++rows;
  if (exit_code != 0 || rows != count + 1) {
    std::cerr << "bench_standings_page: exit code " << exit_code << ", " << rows - 1 << " rows for "
              << count << " contestants\n";
    return 1;
  }
  // The timed pages go beside the page, where its parts are found.
  const fs::path out = root / "standings";
  const fs::path page = out / "standings.html";
  WriteTimedPage(page, out / "timed.html", "");
  WriteTimedPage(page, out / "timed-matrix.html",
                 "document.querySelector('button[data-part=\"matrix\"]').click();");
  Write(out / "empty.html", "<!DOCTYPE html><html><body><p>empty</p></body></html>");
  WriteTimedPage(out / "empty.html", out / "timed-empty.html", "");

  const std::string pages[] = {"timed.html",
                               "timed.html#contestant-" + std::to_string(count / 2 + 1),
                               "timed-matrix.html", "timed-empty.html"};
  std::vector<double> page_ms[4], browser_ms[4];
  for (int run = 0; run < runs; ++run) {
    for (int which = 0; which < 4; ++which) {
      const Load load = LoadInChromium((out / pages[which]).string(), root / "profile");
      if (load.page_ms < 0) {
        std::cerr << "bench_standings_page: " << pages[which] << " did not load in Chromium\n";
        return 1;
      }
      page_ms[which].push_back(load.page_ms);
      browser_ms[which].push_back(load.browser_ms);
    }
  }
  std::uintmax_t parts_bytes = 0;
  std::uintmax_t largest = 0;
  long parts = 0;
  for (const auto& entry : fs::directory_iterator(out / "standings.parts")) {
    parts_bytes += entry.file_size();
    largest = std::max(largest, entry.file_size());
    ++parts;
  }
  std::printf(
      "%ld contestants, %d tasks of %d tests: collected in %.2f s; standings.html %.2f MB, its "
      "%ld parts %.1f MB (the largest %.2f MB), results.json %.1f MB, tests.csv %.1f MB\n",
      count, kTasks, kTests, collect_s, fs::file_size(page) / 1e6, parts, parts_bytes / 1e6,
      largest / 1e6, fs::file_size(out / "results.json") / 1e6,
      fs::file_size(out / "tests.csv") / 1e6);
  std::printf(
      "Chromium, median of %d interleaved runs: standings shown (load event) at %.0f ms, a "
      "sheet opened by its link %.0f ms, the matrix opened %.0f ms, an empty page %.0f ms; the "
      "browser's whole run %.0f ms, %.0f ms, %.0f ms and %.0f ms\n",
      runs, Median(page_ms[0]), Median(page_ms[1]), Median(page_ms[2]), Median(page_ms[3]),
      Median(browser_ms[0]), Median(browser_ms[1]), Median(browser_ms[2]), Median(browser_ms[3]));
  return 0;
}
