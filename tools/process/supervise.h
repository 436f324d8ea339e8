// The third phase of a run: from the program's start to its end, its captured output read,
// its group killed at the timeout and its end noticed.
#pragma once

#include <poll.h>

#include <chrono>
#include <span>
#include <string>

#include "tools/process/child.h"
#include "tools/process/descriptor.h"
#include "tools/process/process.h"

namespace process {

// A captured stream: read until the program's side of it closes, kept up to the launch's limit.
struct Capture {
  Descriptor* fd;  // closed here at its end; not open: nothing to capture
  std::string* bytes;
};

struct Supervision {
  bool killed_at_timeout = false;
};

// Returns once the program has ended and its captured streams are closed (or the time is up).
Supervision Supervise(const Child& child, const Launch& launch,
                      std::chrono::steady_clock::time_point start, std::span<Capture> captures);

}  // namespace process
