// A contestant's program for the tests of one task. The working directory is the contestant's,
// who may change its files at any moment, so the program is copied out of it once, before the
// first test, into the slot's own directory: owned by the runner and read-only, it is bound
// read-only into each test's box, where nothing the program does can change it for the next
// test. It is removed when the task's tests are done.
#pragma once

#include <string>

#include "tools/contest/runner/sandbox.h"

namespace contest {

class BoxProgram {
 public:
  // Copies the program at `from` (at most kProgramCap bytes) for the slot's boxes.
  BoxProgram(const SandboxSlot& slot, const std::string& from);
  BoxProgram(const BoxProgram&) = delete;
  BoxProgram& operator=(const BoxProgram&) = delete;
  ~BoxProgram();

  // The copy's host path; empty when there is none, and then `failure` says why.
  const std::string& path() const { return path_; }
  const std::string& failure() const { return failure_; }

 private:
  std::string path_;
  std::string failure_;
};

}  // namespace contest
