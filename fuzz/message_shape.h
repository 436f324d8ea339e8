// The messages a checker may record, written as shapes: fixed bytes joined with decimal numbers
// in the form IntToText gives them (a minus sign for negative values, no plus sign, no leading
// zeros), each number confined to the values its message can carry.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "tests/support/shown_bytes.h"

namespace fuzz {

struct NumberRange {
  std::int64_t lo;
  std::int64_t hi;
  std::vector<std::pair<std::int64_t, std::int64_t>> excluded;

  // The same range without lo..hi.
  NumberRange Except(std::int64_t excluded_lo, std::int64_t excluded_hi) const;
  bool Contains(std::int64_t value) const;
};

NumberRange Between(std::int64_t lo, std::int64_t hi);
NumberRange AnyInt32();

class Shape {
 public:
  // Not explicit: a fixed text is a shape of its own.
  Shape(std::string_view text);
  Shape(const char* text) : Shape(std::string_view(text)) {}

  friend Shape operator+(Shape shape, std::string_view text);
  friend Shape operator+(Shape shape, const NumberRange& number);

  bool Matches(std::string_view message) const;

 private:
  std::vector<std::variant<std::string, NumberRange>> pieces_;
};

using test_support::Shown;

}  // namespace fuzz
