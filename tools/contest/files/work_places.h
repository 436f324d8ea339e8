// The places a command writes to, checked before it writes: each working directory named once,
// and an output directory that is neither the contest directory nor a contestant's.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/contest/files/description.h"

namespace contest {

// Each working directory once: two names for one directory would put two jobs on one grade
// file, or two runs on one set of time records, at the same time. And none a contest
// directory: one that holds verseny.dat is the jury's, not a contestant's. False, after saying
// why on standard error as `contest COMMAND: ...`, when one is missing, named twice or a
// contest directory.
bool CheckWorkDirs(std::string_view command, const std::vector<std::string>& work_dirs);

// The same, and none is `contest`'s directory or holds what only the jury's directories hold: a
// test input of the contest, or one of its installed checkers under a task's name. A run there
// would remove the jury's expected outputs as a contestant's old ones, and a grade would rank
// the jury as a contestant.
bool CheckWorkDirs(std::string_view command, const std::vector<std::string>& work_dirs,
                   const ContestDescription& contest);

// The standings never go into the contest directory or a working directory, nor below one: a
// working directory is the contestant's. False, after saying why on standard error, when
// `output_dir` is such a place, in the words of `contest COMMAND`.
bool CheckOutputDir(std::string_view command, const std::string& output_dir,
                    const ContestDescription& description,
                    const std::vector<std::string>& work_dirs);

}  // namespace contest
