/*
 * Builds message patterns from fixed text and bounded numbers, and tests whole messages against
 * them. Each + extends its own copy of the shape. Matching cuts each piece off the front in order
 * and retries nothing: a number takes every digit it meets, so text starting with a digit can't
 * follow one.
 */
#include "fuzz/message_shape.h"

#include <algorithm>
#include <cstdio>

namespace fuzz {

namespace {

// A decimal number as IntToText writes it, at the start of `text`; its length, or 0.
std::size_t TakeNumber(std::string_view text, std::int64_t& value) {
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++i;
  const std::size_t first_digit = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  const std::size_t digits = i - first_digit;
  // Eighteen digits fit a signed 64-bit value, so the loop below can't overflow; a lone minus has
  // no digits and is refused.
  if (digits == 0 || digits > 18) return 0;
  if (text[first_digit] == '0' && (digits > 1 || negative)) return 0;  // "007" or "-0"
  std::int64_t magnitude = 0;
  for (std::size_t k = first_digit; k < i; ++k) magnitude = magnitude * 10 + (text[k] - '0');
  value = negative ? -magnitude : magnitude;
  return i;
}

}  // namespace

NumberRange NumberRange::Except(std::int64_t excluded_lo, std::int64_t excluded_hi) const {
  // Gaps add up on the copy: Between(1, 5).Except(2, 2).Except(4, 4) leaves 1, 3 and 5.
  NumberRange range = *this;
  range.excluded.emplace_back(excluded_lo, excluded_hi);
  return range;
}

bool NumberRange::Contains(std::int64_t value) const {
  if (value < lo || value > hi) return false;
  return std::ranges::none_of(
      excluded, [value](const auto& gap) { return value >= gap.first && value <= gap.second; });
}

NumberRange Between(std::int64_t lo, std::int64_t hi) {
  return {lo, hi, {}};
}

NumberRange AnyInt32() {
  return Between(INT32_MIN, INT32_MAX);
}

Shape::Shape(std::string_view text) {
  pieces_.emplace_back(std::string(text));
}

Shape operator+(Shape shape, std::string_view text) {
  shape.pieces_.emplace_back(std::string(text));
  return shape;
}

Shape operator+(Shape shape, const NumberRange& number) {
  shape.pieces_.emplace_back(number);
  return shape;
}

bool Shape::Matches(std::string_view message) const {
  for (const auto& piece : pieces_) {
    if (const std::string* text = std::get_if<std::string>(&piece)) {
      // A message shorter than the text compares unequal here, so remove_prefix never runs past
      // its end.
      if (message.substr(0, text->size()) != *text) return false;
      message.remove_prefix(text->size());
    } else {
      std::int64_t value = 0;
      const std::size_t length = TakeNumber(message, value);
      if (length == 0 || !std::get<NumberRange>(piece).Contains(value)) return false;
      message.remove_prefix(length);
    }
  }
  // Bytes left after the last piece mean no match.
  return message.empty();
}

}  // namespace fuzz
