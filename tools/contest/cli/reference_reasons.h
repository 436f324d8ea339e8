// Why a reference output earns less than the maximum: the checker's message with its meaning
// from the docs' tables, and how the reference's run ended when its records say it did not
// end normally.
#pragma once

#include <string>
#include <string_view>

#include "tools/contest/files/description.h"
#include "tools/contest/grading/grade_sheet.h"

namespace contest {

// The time record the reference's run left for test `test`, when it left a plain file of eight
// bytes; otherwise that of a run in no time that ended normally.
std::string ReferenceTimeRecord(const std::string& reference_dir, const TaskEntry& task, int test);

// "HIBA: ... 22 (the route is valid, but its total N ... is not the best total; N = 22)", then,
// when the run did not end normally, "; the run: ended by signal 11 (Segmentation fault)".
std::string ReferenceReason(const GradeSheet& sheet, int test, int question,
                            std::string_view checker, const std::string& reference_dir,
                            const TaskEntry& task);

}  // namespace contest
