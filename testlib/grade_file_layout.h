// The grade file's layout, defined once for its writer (the harness) and its reader (the jury's
// tool). For T tests and Q questions the file holds, in this order, each line ended by
// kGradeLineEnd:
//
//   Q points lines     line q: the points of question q in tests 1..T, each an integer field
//                      of kPointsWidth, nothing between the fields
//   T x Q message      test by test, and within a test question by question: MessageLineStart
//   lines              of the test and question, then the message as stored
//   one times line     for tests 1..T: the time text (kTimeTextWidth bytes), kTimeSeparator
//
// A count of 0 or below leaves out what it counts: with no tests the points lines are empty,
// with no questions there are no points or message lines.
#pragma once

#include <cstddef>
#include <string_view>
#include <tuple>

#include "testlib/short_text.h"
#include "testlib/time_text.h"

namespace testlib {

inline constexpr std::string_view kGradeFileSuffix = ".grd";  // after the task name
inline constexpr std::string_view kGradeLineEnd = "\r\n";
inline constexpr int kPointsWidth = 3;
inline constexpr std::size_t kTimeTextWidth = std::tuple_size_v<TimeText>;
inline constexpr std::string_view kTimeSeparator = " ";

// An integer right-aligned with blanks in a field of `width` bytes; a longer number takes the
// bytes it needs and is not cut.
ShortText<32> IntegerField(int value, int width);

// The start of a message line: the test in a field of 2, ".", the question in a field of 1, a
// blank (" 3.2 ", "12.1 ").
ShortText<32> MessageLineStart(int test, int question);

// One line of the file: a points line (of `question`), a message line (of `test` and
// `question`) or the times line.
struct GradeLine {
  enum class Kind { kPoints, kMessage, kTimes };
  Kind kind;
  int test = 0;
  int question = 0;
};

// The lines of the grade file of `tests` tests and `questions` questions, in file order.
class GradeLines {
 public:
  GradeLines(int tests, int questions)
      : tests_(tests > 0 ? tests : 0), questions_(questions > 0 ? questions : 0) {}

  class Iterator {
   public:
    Iterator(const GradeLines& lines, int index) : lines_(&lines), index_(index) {}
    GradeLine operator*() const { return lines_->At(index_); }
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return index_ != other.index_; }

   private:
    const GradeLines* lines_;
    int index_;
  };

  Iterator begin() const { return {*this, 0}; }
  Iterator end() const { return {*this, questions_ + tests_ * questions_ + 1}; }

 private:
  GradeLine At(int index) const;

  int tests_;
  int questions_;
};

}  // namespace testlib
