#include "tools/process/supervise.h"

#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace process {

namespace {

using Clock = std::chrono::steady_clock;

// Without a descriptor that tells of the end, the end is looked for this often.
constexpr int kLookMs = 10;

// Readable once the process has ended; -1 where the kernel has none. Called through syscall:
// the C library's declaration is not usable from C++ in every release.
int PidDescriptor(pid_t pid) {
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

bool Ended(pid_t child) {
  siginfo_t info = {};
  return ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == child;
}

class Supervisor {
 public:
  Supervisor(const Child& child, const Launch& launch, Clock::time_point start,
             std::span<Capture> captures, const PollFunction& poll)
      : child_(child),
        launch_(launch),
        timed_(launch.timeout.count() > 0),
        deadline_(start + launch.timeout),
        captures_(captures),
        poll_(poll),
        end_signal_(PidDescriptor(child.pid())) {}

  Supervision Run() {
    while (!Finished()) {
      StopIfTimeIsUp();
      StopIfOverLimit();
      pollfd ready[3];
      const nfds_t count = Watched(ready);
      if (poll_(ready, count, WaitMs()) < 0) {
        if (errno != EINTR) return Abandon(errno);
        continue;
      }
      ReadReady(ready, count);
      NoteEnd();
    }
    return supervision_;
  }

 private:
  bool Capturing() const {
    return std::any_of(captures_.begin(), captures_.end(),
                       [](const Capture& capture) { return capture.fd->is_open(); });
  }

  bool TimeIsUp() const { return timed_ && Clock::now() >= deadline_; }

  // Once the time is up and the program has ended, nothing that escaped its group can hold the
  // run by keeping a captured pipe open.
  bool Finished() const { return ended_ && (!Capturing() || TimeIsUp()); }

  void StopIfTimeIsUp() {
    if (ended_ || Stopped() || !TimeIsUp()) return;
    supervision_.killed_at_timeout = true;
    Stop();
  }

  void StopIfOverLimit() {
    if (ended_ || Stopped() || !launch_.over_limit || !launch_.over_limit()) return;
    supervision_.killed_over_limit = true;
    Stop();
  }

  bool Stopped() const { return supervision_.killed_at_timeout || supervision_.killed_over_limit; }

  void Stop() {
    if (launch_.stop_at_timeout) {
      launch_.stop_at_timeout(child_.pid());
    } else {
      child_.KillGroup();
    }
  }

  // How long poll may wait, in milliseconds; -1: until a descriptor is ready.
  int WaitMs() const {
    int wait_ms = -1;
    if (timed_) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - Clock::now());
      // After the timeout, the end of the program that was stopped is looked for.
      wait_ms = left.count() > 0 ? static_cast<int>(left.count()) : (ended_ ? 0 : kLookMs);
    }
    if (!end_signal_.is_open() && !ended_)
      wait_ms = wait_ms < 0 ? kLookMs : std::min(wait_ms, kLookMs);
    if (launch_.over_limit && !ended_ && !Stopped()) {
      const int every = static_cast<int>(std::max<std::int64_t>(1, launch_.watch_every.count()));
      wait_ms = wait_ms < 0 ? every : std::min(wait_ms, every);
    }
    return wait_ms;
  }

  nfds_t Watched(pollfd* ready) const {
    nfds_t count = 0;
    for (const Capture& capture : captures_) {
      if (capture.fd->is_open()) ready[count++] = {capture.fd->get(), POLLIN, 0};
    }
    if (!ended_ && end_signal_.is_open()) ready[count++] = {end_signal_.get(), POLLIN, 0};
    return count;
  }

  void ReadReady(const pollfd* ready, nfds_t count) {
    for (Capture& capture : captures_) {
      const pollfd* end = ready + count;
      const pollfd* entry = std::find_if(ready, end, [&](const pollfd& watched) {
        return capture.fd->is_open() && watched.fd == capture.fd->get();
      });
      if (entry != end && entry->revents != 0) ReadFrom(capture);
    }
  }

  void ReadFrom(Capture& capture) const {
    char chunk[65536];
    const ssize_t read = ::read(capture.fd->get(), chunk, sizeof chunk);
    if (read < 0 && errno == EINTR) return;
    if (read <= 0) {
      capture.fd->Close();
      return;
    }
    const std::size_t room =
        launch_.capture_limit - std::min(launch_.capture_limit, capture.bytes->size());
    capture.bytes->append(chunk, std::min(room, static_cast<std::size_t>(read)));
  }

  void NoteEnd() {
    if (ended_ || !Ended(child_.pid())) return;
    ended_ = true;
    if (launch_.end_group_with_program) child_.KillGroup();
  }

  // Without poll the time limit cannot be kept, nor the end seen: the group is killed, so that
  // the reaping does not wait for a program that may never end.
  Supervision Abandon(int error) {
    supervision_.poll_error = error;
    if (!ended_) child_.KillGroup();
    return supervision_;
  }

  const Child& child_;
  const Launch& launch_;
  const bool timed_;
  const Clock::time_point deadline_;
  const std::span<Capture> captures_;
  const PollFunction& poll_;
  const Descriptor end_signal_;
  bool ended_ = false;
  Supervision supervision_;
};

}  // namespace

Supervision Supervise(const Child& child, const Launch& launch, Clock::time_point start,
                      std::span<Capture> captures, const PollFunction& poll) {
  return Supervisor(child, launch, start, captures, poll).Run();
}

}  // namespace process
