// Ctrl-C and SIGTERM during grading or running: every supervised process group (a checker, a
// sandbox) is killed at once through the process module's stop, and the command is told so that
// it writes no standings and no further time records.
#pragma once

namespace contest {

// While one lives, SIGINT and SIGTERM stop every supervised process instead of ending this one;
// after the first, both act as before, so a second Ctrl-C ends the tool outright.
class InterruptStop {
 public:
  InterruptStop();
  InterruptStop(const InterruptStop&) = delete;
  InterruptStop& operator=(const InterruptStop&) = delete;
  ~InterruptStop();

  int Signal() const;  // the signal received, 0 when none
};

}  // namespace contest
