// Ctrl-C and SIGTERM during a spread run. The jobs run on other hosts, under a parallel that
// must be told to end them there, so a stop is only noted here, for the run to act on between
// two looks at parallel's files; after the first, both signals act as before, so a second
// Ctrl-C ends the tool outright.
#pragma once

namespace contest {

class StopSignal {
 public:
  StopSignal();
  StopSignal(const StopSignal&) = delete;
  StopSignal& operator=(const StopSignal&) = delete;
  ~StopSignal();

  int Signal() const;  // the signal received, 0 when none
};

}  // namespace contest
