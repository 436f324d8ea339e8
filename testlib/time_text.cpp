#include "testlib/time_text.h"

#include <cstdint>

#include "testlib/extended.h"
#include "testlib/time_text_digits.h"

namespace testlib {

namespace {

// floor(numerator / 65536) for either sign of the numerator.
std::int32_t FloorDiv65536(std::int32_t numerator) {
  std::int32_t quotient = numerator / 65536;
  if (numerator % 65536 != 0 && numerator < 0) --quotient;
  return quotient;
}

constexpr std::uint64_t kTenTo15 = 1000000000000000ULL;
constexpr std::uint64_t kTenTo14 = 100000000000000ULL;
constexpr std::int64_t kTenTo18 = 1000000000000000000LL;

}  // namespace

namespace time_text_detail {

TimeText ComposeTimeText(bool negative, std::uint64_t s18, std::int32_t d) {
  std::uint64_t digits15 = s18 / 1000;    // d1..d15
  if ((s18 / 100) % 10 >= 5) ++digits15;  // d16 rounds half up
  if (digits15 == kTenTo15) {             // fifteen nines carried out of d1
    digits15 = kTenTo14;
    ++d;
  }
  TimeText text;
  text[0] = negative ? '-' : ' ';
  for (int i = 16; i >= 3; --i) {  // d15 at byte 16 down to d2 at byte 3
    text[i] = static_cast<char>('0' + digits15 % 10);
    digits15 /= 10;
  }
  text[1] = static_cast<char>('0' + digits15 % 10);
  text[2] = '.';
  text[17] = 'E';
  text[18] = d < 0 ? '-' : '+';
  std::int32_t magnitude = d < 0 ? -d : d;
  for (int i = 22; i >= 19; --i) {
    text[i] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  }
  return text;
}

}  // namespace time_text_detail

TimeText RealText23(Real6 value) {
  const Extended v = Real6ToExtended(value);  // +0 whenever byte 0 is 0
  if (v.IsZero()) return time_text_detail::ComposeTimeText(false, 0, 0);
  Extended a = v;
  a.negative = false;
  const std::int32_t e2 = static_cast<std::int32_t>(a.exponent) - Extended::kBias;
  std::int32_t d = FloorDiv65536(e2 * 19728);
  Extended s = RoundToInteger(ScaleByPowerOfTen(a, 17 - d));
  if (Compare(s, ExtendedFromInteger(kTenTo18)) >= 0) {
    s = RoundToInteger(Divide(s, ExtendedFromInteger(10)));
    ++d;
  }
  // 10^17 <= s < 10^18 for every Real6 value (time_text_test.cpp checks every exponent).
  return time_text_detail::ComposeTimeText(v.negative, ToUnsigned(s), d);
}

}  // namespace testlib
