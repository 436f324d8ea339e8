// How long `contest standings` takes to collect a large contest: writes COUNT working
// directories, each with a grade file of a three-test task, then collects them as the tool
// does and prints the time. The standings written must rank every contestant, or it fails.
//
//   bench_standings DIR [COUNT]     (COUNT defaults to 100000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "bench/grade_records.h"
#include "tools/contest/cli/grade.h"

namespace {

namespace fs = std::filesystem;

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << bytes;
  if (!file) {
    std::cerr << "bench_standings: cannot write " << path << "\n";
    std::exit(1);
  }
}

// Contestant i scores i % 4 of 3 points, clipped: many ties, as in a real contest.
std::string GradeFile(long i) {
  std::string points;
  for (int t = 0; t < 3; ++t) points += t < i % 4 ? "  1" : "  0";
  std::string file = points + "\r\n";
  for (int t = 1; t <= 3; ++t) {
    file += ' ';
    file += std::to_string(t);
    file += ".1 ";
    file += t <= i % 4 ? "HELYES" : "HIBA: rossz";
    file += "\r\n";
  }
  for (int t = 0; t < 3; ++t) file += " 1.00000000000000E+0000 ";
  return file + "\r\n";
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: bench_standings DIR [COUNT]\n";
    return 2;
  }
  const fs::path root = argv[1];
  const long count = argc == 3 ? std::atol(argv[2]) : 100000;
  fs::remove_all(root);
  fs::create_directories(root / "contest");
  Write(root / "contest/verseny.dat", "1\r\nTASK\r\n5\r\n3\r\n1\r\n1 1 1\r\n");
  contest::GradeOptions options;
  options.contest_dir = (root / "contest").string();
  options.output_dir = (root / "standings").string();
  options.run_jobs = false;
  for (long i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "w%06ld", i);
    const fs::path dir = root / "work" / name;
    fs::create_directories(dir);
    Write(dir / "TASK.grd", GradeFile(i));
    options.work_dirs.push_back(dir.string());
  }
  if (!bench::RecordGrades(options.contest_dir, options.work_dirs)) return 1;

  const auto start = std::chrono::steady_clock::now();
  const int exit_code = contest::RunGrade(options);
  const double seconds = SecondsSince(start);
  long rows = 0;
  std::ifstream csv(root / "standings/standings.csv");
  for (std::string line; std::getline(csv, line);) ++rows;
  if (exit_code != 0 || rows != count + 1) {
    std::cerr << "bench_standings: exit code " << exit_code << ", " << rows - 1 << " rows for "
              << count << " contestants\n";
    return 1;
  }
  std::printf("%ld contestants collected in %.2f s\n", count, seconds);
  return 0;
}
