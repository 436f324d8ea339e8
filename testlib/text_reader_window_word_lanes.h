// The byte lanes of the portable window kernel (text_reader_window_portable.cpp): the eight
// bytes of a 64-bit word, compared by whole-word arithmetic that never lets one byte carry into
// the next. A lane that a compare marks has its top bit set, and only that bit counts. The
// kernel over them is text_reader_window_kernel.h, included after this header.
#pragma once

#include <cstdint>

#include "testlib/text_reader_window_words.h"

namespace testlib::text_reader_detail::WINDOW_KERNEL {

namespace {

using Lanes = std::uint64_t;
constexpr Lanes kTopBits = 0x8080808080808080;
constexpr Lanes kLowBits = 0x7F7F7F7F7F7F7F7F;

Lanes Load(const unsigned char* bytes) {
  return LoadEight(bytes);
}
Lanes Splat(unsigned char byte) {
  return 0x0101010101010101 * byte;
}
// A byte of a ^ b is zero where they are equal; adding 0x7F to its low seven bits sets its top
// bit where any of them is set, without a carry out of the lane.
Lanes Equal(Lanes a, Lanes b) {
  const Lanes differ = a ^ b;
  return ~(((differ & kLowBits) + kLowBits) | differ) & kTopBits;
}
// Each lane less `most` + 1, from the lane with its top bit set: no lane borrows from the next,
// and the top bit stays where the low seven bits reach most + 1. Then a byte is at most `most`
// where neither that bit nor its own top bit is set. `most` is below 0x80.
Lanes AtMost(Lanes lanes, unsigned char most) {
  const Lanes beyond = Splat(static_cast<unsigned char>(most + 1));
  return ~(((lanes | kTopBits) - beyond) | lanes) & kTopBits;
}
// Lane by lane a - b, modulo 256: the low seven bits subtracted with the top bit set, so that
// no lane borrows, and the top bit put right after.
Lanes Subtract(Lanes a, Lanes b) {
  return ((a | kTopBits) - (b & kLowBits)) ^ ((a ^ ~b) & kTopBits);
}
Lanes Or(Lanes a, Lanes b) {
  return a | b;
}
Lanes AndNot(Lanes a, Lanes b) {
  return ~a & b;
}
// The top bit of lane i in bit i: each moves by a shift of its own in one multiplication,
// and no two land on the same bit.
std::uint32_t MoveMask(Lanes lanes) {
  return static_cast<std::uint32_t>((((lanes & kTopBits) >> 7) * 0x0102040810204080) >> 56);
}
// Byte counts, one more in each lane that `marks` marks.
Lanes CountMarked(Lanes counts, Lanes marks) {
  return counts + ((marks & kTopBits) >> 7);
}
// The sum of the lanes: pairs in 16-bit lanes, then the four of those in the top one.
std::uint64_t LaneSum(Lanes lanes) {
  constexpr Lanes kEvenBytes = 0x00FF00FF00FF00FF;
  const Lanes pairs = (lanes & kEvenBytes) + ((lanes >> 8) & kEvenBytes);
  return (pairs * 0x0001000100010001) >> 48;
}

}  // namespace

}  // namespace testlib::text_reader_detail::WINDOW_KERNEL
