// The third phase of a run: from the program's start to its end, its captured output read,
// its group killed at the timeout and its end noticed.
#pragma once

#include <poll.h>

#include <chrono>
#include <functional>
#include <span>
#include <string>

#include "tools/process/child.h"
#include "tools/process/descriptor.h"
#include "tools/process/process.h"

namespace process {

// How supervision waits: poll(2) but in the tests that make it fail.
using PollFunction = std::function<int(pollfd*, nfds_t, int)>;

// A captured stream: read until the program's side of it closes, kept up to the launch's limit.
struct Capture {
  Descriptor* fd;  // closed here at its end; not open: nothing to capture
  std::string* bytes;
};

struct Supervision {
  bool killed_at_timeout = false;
  bool killed_over_limit = false;
  // errno of a poll that failed: supervision stopped there, and the group was killed unless
  // the program had ended before.
  int poll_error = 0;
};

// Returns once the program has ended and its captured streams are closed (or the time is up),
// or once its group is killed after a failed poll: either way the child can be reaped without
// waiting for ever.
Supervision Supervise(const Child& child, const Launch& launch,
                      std::chrono::steady_clock::time_point start, std::span<Capture> captures,
                      const PollFunction& poll);

// RunProcess with the poll that supervision waits in: for the tests that make it fail.
Result RunProcess(const Launch& launch, const PollFunction& poll);

}  // namespace process
