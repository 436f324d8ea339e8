/*
 * Keeps a tally per host and draws it as a board of text on standard error. Started raises a
 * host's running count and Done or Failed lowers it; Done and Given also move the overall count of
 * finished jobs, which a failure leaves alone. The display remembers how many lines it drew, so
 * that it can wipe them before the next board.
 */
#include "tools/contest/lab/spread_progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace contest {

SpreadProgress::SpreadProgress(const std::vector<std::string>& hosts, std::size_t jobs)
    : jobs_(jobs) {
  for (const std::string& host : hosts) tallies_.push_back({host});
}

SpreadProgress::Tally& SpreadProgress::Of(const std::string& host) {
  for (Tally& tally : tallies_) {
    if (tally.host == host) return tally;
  }
  // A host not on the list gets a tally at the end. The reference holds only until another tally
  // is added.
  return tallies_.emplace_back(Tally{host});
}

void SpreadProgress::Started(const std::string& host) {
  ++Of(host).running;
}

void SpreadProgress::Done(const std::string& host) {
  Tally& tally = Of(host);
  // Stays at 0 when an attempt ends whose start was not counted.
  tally.running = std::max(tally.running - 1, 0);
  ++tally.done;
  ++finished_;
}

void SpreadProgress::Failed(const std::string& host) {
  Tally& tally = Of(host);
  tally.running = std::max(tally.running - 1, 0);
  ++tally.failed;
}

void SpreadProgress::FailedBeforeStart(const std::string& host) {
  ++Of(host).failed;
}

void SpreadProgress::Given(std::size_t jobs) {
  finished_ += jobs;
}

std::string SpreadProgress::Board() const {
  std::string board;
  for (const Tally& tally : tallies_) {
    board += tally.host + ": " + std::to_string(tally.done) + " done, " +
             std::to_string(tally.running) + " running, " + std::to_string(tally.failed) +
             " failed\n";
  }
  return board + std::to_string(finished_) + " of " + std::to_string(jobs_) + " jobs done\n";
}

std::string SpreadProgress::Summary() const {
  std::string summary;
  for (const Tally& tally : tallies_) {
    summary += tally.host + ": " + std::to_string(tally.done) +
               (tally.done == 1 ? " job done, " : " jobs done, ") + std::to_string(tally.failed) +
               " failed\n";
  }
  return summary;
}

ProgressDisplay::ProgressDisplay() : shown_(::isatty(STDERR_FILENO) == 1) {}

void ProgressDisplay::Show(const std::string& board) {
  // An unchanged board is skipped only while it is on the screen: after Hide, lines_ is 0 and the
  // same text is drawn again.
  if (!shown_ || (board == board_ && lines_ > 0)) return;
  Hide();
  board_ = board;
  // Counts line ends, so the cursor is taken to rest just below the board: two hosts and the total
  // give 3 lines to go up.
  lines_ = static_cast<int>(std::count(board.begin(), board.end(), '\n'));
  std::fputs(board.c_str(), stderr);
  std::fflush(stderr);
}

void ProgressDisplay::Hide() {
  if (!shown_ || lines_ == 0) return;
  // Up to the board's first line, and everything from there on erased.
  std::fprintf(stderr, "\x1b[%dF\x1b[J", lines_);
  std::fflush(stderr);
  lines_ = 0;
}

}  // namespace contest
