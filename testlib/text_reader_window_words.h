// Eight bytes in a 64-bit word, the first lowest, and the decimal conversions of the digits in
// them, which every window kernel shares. Included by the kernels only, each in its own
// namespace (WINDOW_KERNEL), so that no kernel links another's build of them.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace testlib::text_reader_detail::WINDOW_KERNEL {

namespace {

// The eight bytes from `bytes` on, the first lowest.
std::uint64_t LoadEight(const unsigned char* bytes) {
  std::uint64_t eight = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&eight, bytes, sizeof eight);
  } else {
    for (int i = 0; i < 8; ++i) eight |= std::uint64_t{bytes[i]} << (8 * i);
  }
  return eight;
}

// The value of the one to eight decimal digits in the high bytes of `eight`, the last digit in
// the highest byte, negated when `negative`. The digits combine in pairs, fours and eights.
std::int32_t DecimalValue(std::uint64_t eight, unsigned digits, bool negative) {
  static constexpr std::uint64_t kHighBytes[9] = {0,
                                                  0xFF00000000000000,
                                                  0xFFFF000000000000,
                                                  0xFFFFFF0000000000,
                                                  0xFFFFFFFF00000000,
                                                  0xFFFFFFFFFF000000,
                                                  0xFFFFFFFFFFFF0000,
                                                  0xFFFFFFFFFFFFFF00,
                                                  0xFFFFFFFFFFFFFFFF};
  std::uint64_t number = (eight ^ 0x3030303030303030) & kHighBytes[digits];
  number = (number * (10 * 256 + 1)) >> 8;
  number = ((number & 0x00FF00FF00FF00FF) * (100 * 65536 + 1)) >> 16;
  number = ((number & 0x0000FFFF0000FFFF) * (10000 * (std::uint64_t{1} << 32) + 1)) >> 32;
  const std::uint64_t sign = negative;
  return static_cast<std::int32_t>((number ^ (0 - sign)) + sign);
}

// As DecimalValue for one to four digits and no sign, one step shorter.
std::int32_t FourDigitValue(std::uint32_t four, unsigned digits) {
  static constexpr std::uint32_t kHighBytes[5] = {0, 0xFF000000, 0xFFFF0000, 0xFFFFFF00,
                                                  0xFFFFFFFF};
  std::uint32_t number = (four ^ 0x30303030) & kHighBytes[digits];
  number = (number * (10 * 256 + 1)) >> 8;
  number = ((number & 0x00FF00FF) * (100 * 65536 + 1)) >> 16;
  return static_cast<std::int32_t>(number);
}

}  // namespace

}  // namespace testlib::text_reader_detail::WINDOW_KERNEL
