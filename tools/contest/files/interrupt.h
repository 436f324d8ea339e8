// Ctrl-C and SIGTERM during grading or running. Where the tool supervises the processes itself
// (a checker, a sandbox), every supervised process group is killed at once through the process
// module's stop; where they run elsewhere (a spread run's jobs on other hosts, under a parallel
// that must be told to end them there), the stop is only noted, for the command to act on.
// Either way the command is told, so that it writes no standings and no further records.
#pragma once

namespace contest {

enum class OnStop {
  kKillSupervised,  // the process module's stop, from the signal handler
  kNoteOnly,        // the flag alone
};

// While one lives, SIGINT and SIGTERM do what `on_stop` says instead of ending this process;
// after the first, both act as before, so a second Ctrl-C ends the tool outright.
class InterruptStop {
 public:
  explicit InterruptStop(OnStop on_stop = OnStop::kKillSupervised);
  InterruptStop(const InterruptStop&) = delete;
  InterruptStop& operator=(const InterruptStop&) = delete;
  ~InterruptStop();

  int Signal() const;  // the signal received, 0 when none
};

}  // namespace contest
