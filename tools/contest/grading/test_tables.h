// Values kept per test, or per question and test, numbered from 1 as the grade file numbers
// them, in one block sized to the task: a result holds what its task has, not room for the
// largest task there can be.
#pragma once

#include <cstddef>
#include <vector>

namespace contest {

// One value per test 1..tests.
template <typename Value>
class ByTest {
 public:
  explicit ByTest(int tests) : values_(static_cast<std::size_t>(tests)) {}

  Value& operator[](int test) { return values_[Index(test)]; }
  const Value& operator[](int test) const { return values_[Index(test)]; }

 private:
  static std::size_t Index(int test) { return static_cast<std::size_t>(test - 1); }

  std::vector<Value> values_;
};

// One value per question 1..questions and test 1..tests, read as table[question][test].
template <typename Value>
class ByQuestionAndTest {
 public:
  ByQuestionAndTest(int questions, int tests)
      : tests_(static_cast<std::size_t>(tests)),
        values_(static_cast<std::size_t>(questions) * tests_) {}

  // One question's values, by test.
  template <typename Cell>
  class Question {
   public:
    explicit Question(Cell* first) : first_(first) {}
    Cell& operator[](int test) const { return first_[test - 1]; }

   private:
    Cell* first_;
  };

  Question<Value> operator[](int question) {
    return Question<Value>(values_.data() + Offset(question));
  }
  Question<const Value> operator[](int question) const {
    return Question<const Value>(values_.data() + Offset(question));
  }

 private:
  std::size_t Offset(int question) const { return static_cast<std::size_t>(question - 1) * tests_; }

  std::size_t tests_;
  std::vector<Value> values_;
};

}  // namespace contest
