// Warnings of jury files that make a correct answer fail under the reading rules of the checker
// that grades the task: a blank that makes a line read on, an answer longer than the checker
// compares, counts that disagree with the test input, and the like, each with its file, line
// and what the checker will do. The files are read with the harness's own reader, in the
// checker's order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/contest/files/description.h"

namespace contest {

// One line per warning: "TASK test 1: TASK.ki1 line 2 `bytes`: what the checker does". Every
// test whose two jury files can be opened is looked at; `checker` names the checker that
// grades the task. Reads with the harness's reader, so no other thread may use it meanwhile.
std::vector<std::string> JuryFileWarnings(const ContestDescription& description,
                                          const TaskEntry& task, std::string_view checker);

}  // namespace contest
