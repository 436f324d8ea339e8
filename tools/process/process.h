// Starting a program and supervising it to its end: its arguments, environment, working
// directory, standard files and resource limits, a process group of its own that is killed
// whole on a timeout or on request, and the resource usage the kernel reports when it is
// reaped.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace process {

// Where one of the program's standard output files goes.
enum class Sink {
  kCapture,       // into the result, up to `capture_limit` bytes
  kFile,          // into a file, created or truncated
  kNull,          // /dev/null
  kInherit,       // this process's own
  kSameAsOutput,  // standard error only: interleaved with standard output as written
};

struct Limit {
  int resource;  // RLIMIT_*
  rlim_t value;  // both the soft and the hard limit
};

// What to start and how: the program, its environment, files, limits and supervision.
struct Launch {
  std::vector<std::string> argv;  // argv[0] is the program unless `program` is given
  std::string program;
  bool search_path = false;  // a program name without '/' is looked up in PATH
  std::optional<std::vector<std::string>> environment;  // "NAME=value"; absent: this process's
  std::string work_dir;                                 // empty: this process's
  std::string input_file;                               // empty: /dev/null; kInherit below
  bool inherit_input = false;
  Sink output = Sink::kCapture;
  std::string output_file;
  Sink errors = Sink::kSameAsOutput;
  std::string errors_file;
  std::size_t capture_limit = 64 * 1024 * 1024;  // more is read and dropped
  std::vector<Limit> limits;
  std::chrono::milliseconds timeout{0};  // zero: none
  // How the program is stopped at the timeout, given its group id; empty: SIGKILL to the
  // group. The run then waits for the program to end as before.
  std::function<void(pid_t)> stop_at_timeout;
  // Called with the program's process id once its exec has succeeded, before the run is
  // supervised: for acting on a running program (a signal, a look at its files). The kernel
  // may still be laying out the program's memory then (its command line in /proc, say).
  // Captured output is not read meanwhile, so a program that writes much should write to files.
  std::function<void(pid_t)> on_started;
  std::optional<int> cpu;     // pinned to this core
  std::optional<uid_t> user;  // run as this user and group id, without groups
  // Control group directories the program joins before exec, one per hierarchy; empty: none.
  std::vector<std::string> cgroups;
  // Asked every `watch_every` while the program runs; true stops it as the timeout does
  // (through stop_at_timeout), and the run ends kOverLimit. For a limit the supervisor keeps
  // on something the kernel counts, such as the CPU time of a control group.
  std::function<bool()> over_limit;
  std::chrono::milliseconds watch_every{10};
  // The program starts in a new, empty session keyring of its own, never the caller's.
  bool new_session_keyring = false;
  // Descriptors of this process that the program keeps, at the same numbers (all others are
  // close-on-exec).
  std::vector<int> inherited_descriptors;
  // When the program ends, whatever it left running in its group is killed with it. A program
  // that must leave a server behind turns this off.
  bool end_group_with_program = true;
  // Killed when the thread that started it ends: for a helper that stands between a supervisor
  // and the program, whose group the supervisor's timeout cannot reach.
  bool die_with_parent = false;
};

struct Result {
  enum class End {
    kExited,
    kSignalled,
    kTimedOut,   // stopped at the timeout (signal is SIGKILL)
    kOverLimit,  // stopped because over_limit said so
    kStopped,    // killed by StopAllProcesses
    kNotStarted,
  };
  End end = End::kNotStarted;
  int exit_code = 0;                  // when kExited
  int signal = 0;                     // when kSignalled
  int start_error = 0;                // errno of the step that failed, when kNotStarted
  std::string start_step;             // that step ("open", "chdir", "exec", ...), when kNotStarted
  std::string output;                 // when captured
  std::string errors;                 // when captured apart
  std::int64_t cpu_microseconds = 0;  // user + system of the program and its waited-for children
  // The largest of the program and its waited-for children. The kernel counts the memory that
  // the program starts in, this process's, at its peak: no figure reads below that.
  std::int64_t peak_rss_kib = 0;
  std::chrono::nanoseconds wall{0};
  // errno of a failed wait for the program's events: supervision could not go on, so the
  // program's group was killed (it then ends kSignalled with SIGKILL, unless it had ended
  // before) and the captured streams may be cut short. 0 in every other run.
  int supervision_error = 0;

  bool Succeeded() const { return end == End::kExited && exit_code == 0; }
  // As a shell reports it: the exit code, or 128 + the signal (SIGKILL after a timeout or a
  // stop); -1 when the program did not start.
  int ShellStatus() const;
};

// Starts the program, waits for it and returns how it ended. Safe to call from several
// threads at once: every descriptor it opens is close-on-exec, and the child, which shares
// this process's memory rather than copying it, runs only async-signal-safe calls between its
// start and its exec.
Result RunProcess(const Launch& launch);

// Kills the process group of every program that RunProcess is supervising now, and of every one it
// starts from now on; those runs end as kStopped. Async-signal-safe, for a SIGINT or SIGTERM
// handler.
void StopAllProcesses() noexcept;
bool StopRequested() noexcept;

}  // namespace process
