// What the standings collect beyond the grade files, from the working directories and the
// contest directory: each test's run record, the output beside the expected for a test that
// lost points, and the checker that grades each task.
#pragma once

#include <string>
#include <vector>

#include "tools/contest/standings/standings.h"

namespace contest {

// `work_dirs` in the order of standings.contestants; `workers` contestants at a time.
void CollectRunDetails(Standings& standings, const std::vector<std::string>& work_dirs,
                       int workers);

}  // namespace contest
