// The output beside the expected on the page: both windows of an OutputDiff side by side, line
// by line with their numbers, the first differing line and byte marked, and every blank, tab,
// line end and other byte that does not show made visible. The contestant controls the bytes:
// each is written as text, escaped, never as markup. The page says once what the signs mean.
#pragma once

#include <string>

#include "tools/contest/standings/output_diff.h"

namespace contest {

// `contestant_name` and `expected_name` head the two columns (HTML).
std::string DiffViewHtml(const OutputDiff& diff, const std::string& contestant_name,
                         const std::string& expected_name);

}  // namespace contest
