// The bounds some checkers read the jury's files by. The jury's tool takes them from here as
// well, so that its warnings of jury files that make a correct answer fail hold for the
// checkers as built.
#pragma once

#include <cstddef>
#include <cstdint>

namespace checkers {

// answers: the answer count's bound, and how many bytes of an expected answer are compared.
inline constexpr std::int32_t kMaxAnswers = 300;
inline constexpr std::size_t kComparedAnswerBytes = 5;

// quantity: the quantities compared are 0 .. kLargestQuantity.
inline constexpr std::int32_t kLargestQuantity = 39;

// maxroute: the cities' table and the bounds of their values.
inline constexpr std::int32_t kMaxRouteCities = 1000;
inline constexpr std::int32_t kMaxCoordinate = 10000;
inline constexpr std::int32_t kMaxScore = 200;

// cityord: the sequences' tables.
inline constexpr std::int32_t kMaxOrderCities = 200;

}  // namespace checkers
