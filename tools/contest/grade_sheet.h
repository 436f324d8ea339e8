// A grade file read back: the points, messages and run times a checker wrote for one working
// directory, checked against the layout it must have for the task's tests and questions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "testlib/results.h"

namespace contest {

struct GradeSheet {
  int tests = 0;
  int questions = 0;
  int points[testlib::kMaxQuestions + 1][testlib::kMaxTests + 1] = {};
  std::string messages[testlib::kMaxQuestions + 1][testlib::kMaxTests + 1];  // bytes as written
  std::string times[testlib::kMaxTests + 1];  // the 23-byte time texts
};

// Empty, with `error` saying where the bytes leave the layout, when they are not the grade
// file of a task with `tests` tests and `questions` questions.
std::optional<GradeSheet> ParseGradeSheet(std::string_view bytes, int tests, int questions,
                                          std::string& error);

// The value of a 23-byte time text, in seconds.
double TimeTextSeconds(std::string_view text);

}  // namespace contest
