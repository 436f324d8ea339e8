/*
 * Formats the grade file's number fields and message prefixes, and computes each line's kind and
 * numbers from its index alone, so iterating over GradeLines stores no lines.
 */
#include "testlib/grade_file_layout.h"

#include <cstdio>

namespace testlib {

namespace {

constexpr int kTestNumberWidth = 2;
constexpr int kQuestionNumberWidth = 1;

}  // namespace

ShortText<32> IntegerField(int value, int width) {
  char text[32];
  int length = std::snprintf(text, sizeof text, "%*d", width, value);
  return std::string_view(text, static_cast<std::size_t>(length));
}

ShortText<32> MessageLineStart(int test, int question) {
  char text[32];
  int length = std::snprintf(text, sizeof text, "%*d.%*d ", kTestNumberWidth, test,
                             kQuestionNumberWidth, question);
  return std::string_view(text, static_cast<std::size_t>(length));
}

GradeLine GradeLines::At(int index) const {
  if (index < questions_) return {GradeLine::Kind::kPoints, 0, index + 1};
  index -= questions_;
  if (index < tests_ * questions_) {
    // Division by questions_ is never by zero: with none, the range above is empty. With 2
    // questions and 3 tests, index 5 becomes 3, giving test 2, question 2.
    return {GradeLine::Kind::kMessage, index / questions_ + 1, index % questions_ + 1};
  }
  return {GradeLine::Kind::kTimes};
}

}  // namespace testlib
