// A grade file read back: the points, messages and run times a checker wrote for one working
// directory, checked against the layout it must have for the task's tests and questions.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "tools/contest/grading/grade_manifest.h"
#include "tools/contest/grading/test_tables.h"

namespace contest {

// Sized to its task: a contest of many contestants keeps one sheet per contestant and task.
struct GradeSheet {
  GradeSheet(int tests, int questions)
      : tests(tests),
        questions(questions),
        points(questions, tests),
        messages(questions, tests),
        times(tests) {}

  int tests;  // as constructed: the tables hold these tests and questions
  int questions;
  ByQuestionAndTest<int> points;
  ByQuestionAndTest<std::string> messages;  // bytes as written
  ByTest<std::string> times;                // the 23-byte time texts
};

// Empty, with `error` saying where the bytes leave the layout, when they are not the grade
// file of a task with `tests` tests and `questions` questions. Points are 0 or 1, the only
// values a checker writes.
std::optional<GradeSheet> ParseGradeSheet(std::string_view bytes, int tests, int questions,
                                          std::string& error);

// The grade file at `path`, as the task's checker leaves it, or empty with `failure` saying
// why not: "no grade file", or "grade file not as written: " and the reason. Only a regular
// file is believed, opened without following a link, with one link, owned by `owner` (the
// user that ran the checker), and holding exactly the layout and the point values above.
// `identity` is the file's as it was read.
std::optional<GradeSheet> ReadGradeFile(const std::string& path, int tests, int questions,
                                        uid_t owner, std::string& failure, FileIdentity& identity);

// The value of a 23-byte time text, in seconds.
double TimeTextSeconds(std::string_view text);

}  // namespace contest
