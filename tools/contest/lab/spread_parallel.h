// One round of a spread run: a GNU parallel given its list of jobs whole (it takes no note of
// a finished job while it waits for more input), read back from the files it writes as it
// goes: each attempt's start, as the job prints it first thing on its host straight into
// parallel's output (so a failed attempt's start is seen too), and each job's end in its job
// log, written once the files are back. Jobs to run again go into a round of their own.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "tools/process/process.h"

namespace contest {

struct ParallelEvent {
  enum class Kind { kStarted, kEnded };
  Kind kind = Kind::kStarted;
  std::size_t seq = 0;  // the job's number: 1 for the first line queued
  std::string host;     // as parallel names it
  int exit_value = 0;   // of an end: the job's, 255 when ssh or a transfer failed
  int signal = 0;       // of an end
};

// A file that another process appends to, read a whole line at a time.
class LineTail {
 public:
  explicit LineTail(std::string path) : path_(std::move(path)) {}
  std::vector<std::string> NewLines();

 private:
  std::string path_;
  std::size_t offset_ = 0;
  std::string partial_;
};

class SpreadParallel {
 public:
  // `command` is parallel's whole command line, run in `work_dir`, which must take its jobs
  // from standard input, leave its jobs' output as they write it, and write its job log to
  // DIR/jobs.log; its other files go into `dir` too. `jobs` are its lines of input, the first
  // job 1.
  SpreadParallel(std::vector<std::string> command, std::string work_dir, std::string dir,
                 std::vector<std::string> jobs);
  SpreadParallel(const SpreadParallel&) = delete;
  SpreadParallel& operator=(const SpreadParallel&) = delete;
  ~SpreadParallel();

  // False, with `why`, when the list of jobs cannot be written.
  bool Start(std::string& why);
  std::vector<ParallelEvent> Poll();
  bool Ended() const { return ended_.load(); }
  // Asks parallel to kill its jobs and end, as two SIGTERMs do.
  void Stop();
  // Waits for parallel to end.
  const process::Result& Wait();
  // The last lines parallel wrote on its standard error, for a run that went wrong.
  std::string ErrorsTail() const;

 private:
  std::vector<std::string> command_;
  std::string work_dir_;
  std::string dir_;
  std::vector<std::string> jobs_;
  std::atomic<int> pidfd_{-1};
  std::thread thread_;
  std::atomic<bool> ended_{false};
  process::Result result_;
  LineTail output_;
  LineTail log_;
};

}  // namespace contest
