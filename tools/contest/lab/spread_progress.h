// The progress of a spread run, host by host: the jobs each has done, is running and has
// failed (an attempt that started there and ended without a result the run took). Drawn on
// standard error while that is a terminal, and summed up at the end.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace contest {

class SpreadProgress {
 public:
  SpreadProgress(const std::vector<std::string>& hosts, std::size_t jobs);

  void Started(const std::string& host);
  void Done(const std::string& host);    // an attempt there gave the job's result
  void Failed(const std::string& host);  // an attempt there gave none
  void FailedBeforeStart(const std::string& host);
  void Given(std::size_t jobs);  // jobs that need no run, or never get one

  // "HOST: 3 done, 2 running, 1 failed" per host, then "12 of 40 jobs done".
  std::string Board() const;
  // "HOST: 3 jobs done, 1 failed" per host.
  std::string Summary() const;

 private:
  struct Tally {
    std::string host;
    int done = 0;
    int running = 0;
    int failed = 0;
  };
  Tally& Of(const std::string& host);

  std::vector<Tally> tallies_;
  std::size_t jobs_;
  std::size_t finished_ = 0;
};

// The board kept at the bottom of a terminal: drawn again over itself, and cleared for a
// moment when another line is printed. Nothing when standard error is no terminal.
class ProgressDisplay {
 public:
  ProgressDisplay();
  void Show(const std::string& board);
  void Hide();  // before a line is written to the terminal; Show draws it again

 private:
  bool shown_;
  int lines_ = 0;
  std::string board_;
};

}  // namespace contest
