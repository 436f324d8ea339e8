/*
 * The calling thread and its helpers draw indices from one shared atomic counter until it reaches
 * count, so a slow job holds up only its own thread. After each job the thread reports to a shared
 * bar, whose mutex keeps counting and drawing in step. Helpers are joined before the return
 * because they use the caller's locals by reference.
 */
#include "tools/contest/files/parallel.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace contest {

namespace {

class ProgressBar {
 public:
  ProgressBar(std::size_t total, std::string_view label)
      : total_(total), label_(label), shown_(::isatty(STDERR_FILENO) == 1) {}

  void Advance() {
    if (!shown_) return;
    std::lock_guard<std::mutex> lock(mutex_);
    ++done_;
    constexpr std::size_t kWidth = 40;
    // With 3 of 8 done, 3 * 40 / 8 fills 15 cells and leaves 25 dots.
    std::size_t filled = total_ == 0 ? kWidth : done_ * kWidth / total_;
    std::string bar = "\r" + label_ + " [" + std::string(filled, '#') +
                      std::string(kWidth - filled, '.') + "] " + std::to_string(done_) + "/" +
                      std::to_string(total_);
    if (done_ == total_) bar += "\n";
    std::fputs(bar.c_str(), stderr);
    std::fflush(stderr);
  }

 private:
  std::size_t total_;
  std::string label_;
  bool shown_;
  std::mutex mutex_;
  std::size_t done_ = 0;
};

}  // namespace

void RunParallel(std::size_t count, int workers, const std::function<void(std::size_t)>& job,
                 std::string_view label) {
  ProgressBar progress(count, label);
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i = next++; i < count; i = next++) {
      job(i);
      progress.Advance();
    }
  };
  // The caller is one of these: 4 workers and 2 jobs give 2 threads, so one helper starts.
  std::size_t threads =
      std::min<std::size_t>(static_cast<std::size_t>(std::max(workers, 1)), count);
  std::vector<std::thread> pool;
  for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& thread : pool) thread.join();
}

int DefaultWorkers() {
  // The library may report 0 when it cannot tell.
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace contest
