// The jury's check of a contest directory before grading: the entries of verseny.dat, the
// program installed for each task, the jury's files, and a dry run of every checker on every
// test, so that jury data a checker cannot read shows up now rather than during grading.
#pragma once

#include <optional>
#include <string>

namespace contest {

struct CheckOptions {
  std::string contest_dir;
  std::optional<std::string>
      reference_dir;  // reference outputs to grade, laid out as a working directory
  int workers = 1;
};

// Writes the report to standard output; 0 when the contest is clean (warnings alone leave it
// clean), 1 otherwise.
int RunCheck(const CheckOptions& options);

}  // namespace contest
