// The benchmarks write grade files, not checkers' runs: this records each of them as a job
// records its grade once the checker ended, so that the standings sum them as they sum a
// contest's.
#pragma once

#include <string>
#include <vector>

namespace bench {

// False, saying why on standard error, when a grade file cannot be recorded.
bool RecordGrades(const std::string& contest_dir, const std::vector<std::string>& work_dirs);

}  // namespace bench
