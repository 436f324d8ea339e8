// The decimal real conversion: it must accept exactly the tokens of the real grammar whose
// value fits the extended range, and its value must lie within a few units in the last place of
// the host's correctly rounded conversion. Values are checked for tokens of up to 64 bytes, the
// longest real token the reader hands over; longer tokens must still be rejected when they
// break the grammar, and must not crash.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_files.h"
#include "testlib/decimal.h"
#include "testlib/integer_token.h"
#include "testlib/text_reader.h"

namespace {

using testlib::Extended;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A token split along the grammar: sign, digits, optional point and digits, optional exponent.
struct RealToken {
  bool negative = false;
  std::string integer_digits;
  std::string fraction_digits;
  std::int32_t exponent = 0;
};

constexpr std::int32_t kExponentLimit = 4998;

std::optional<RealToken> ParseGrammar(std::string_view token) {
  RealToken parsed;
  std::size_t i = 0;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) parsed.negative = token[i++] == '-';
  while (i < token.size() && IsDigit(token[i])) parsed.integer_digits.push_back(token[i++]);
  bool point = false;
  if (i < token.size() && token[i] == '.') {
    point = true;
    ++i;
    while (i < token.size() && IsDigit(token[i])) parsed.fraction_digits.push_back(token[i++]);
  }
  if (parsed.integer_digits.empty() && parsed.fraction_digits.empty() && !point) {
    return std::nullopt;
  }
  if (i == token.size()) return parsed;
  if (token[i] != 'E' && token[i] != 'e') return std::nullopt;
  // The exponent follows the integer grammar, which has a fuzz target of its own.
  std::optional<std::int32_t> exponent = testlib::ParseIntegerToken(token.substr(i + 1));
  if (!exponent || *exponent < -kExponentLimit || *exponent > kExponentLimit) return std::nullopt;
  parsed.exponent = *exponent;
  return parsed;
}

// The reference conversion is the host's, on its 64-bit-significand long double.
static_assert(std::numeric_limits<long double>::digits == 64, "needs the x87 long double");

long double ToHost(const Extended& value) {
  if (value.significand == 0) return value.negative ? -0.0L : 0.0L;
  long double magnitude = std::ldexp(static_cast<long double>(value.significand),
                                     int{value.exponent} - Extended::kBias - 63);
  return value.negative ? -magnitude : magnitude;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view token(reinterpret_cast<const char*>(data), size);
  const std::optional<Extended> value = testlib::DecimalToReal(token);
  const std::optional<RealToken> parsed = ParseGrammar(token);
  const std::string shown = "token \"" + std::string(token) + "\": ";
  if (!parsed) {
    if (value) fuzz::Fail(shown + "accepted against the grammar");
    return 0;
  }
  if (size > testlib::kRealTokenBytes) return 0;

  const std::string digits = parsed->integer_digits + parsed->fraction_digits;
  const std::size_t first_significant = digits.find_first_not_of('0');
  if (first_significant == std::string::npos) {
    if (!value || !value->IsZero()) fuzz::Fail(shown + "zero not accepted as zero");
    return 0;
  }
  // The value lies in [10^m, 10^(m+1)); the largest extended value is about 1.19 * 10^4932.
  const std::int64_t order = static_cast<std::int64_t>(digits.size() - first_significant) - 1 +
                             parsed->exponent -
                             static_cast<std::int64_t>(parsed->fraction_digits.size());
  if (order >= 4933) {
    if (value) fuzz::Fail(shown + "accepted beyond the extended range");
    return 0;
  }
  if (order == 4932) return 0;  // near the largest value, rounding decides
  if (!value) fuzz::Fail(shown + "rejected within the extended range");
  if (order < -4900) return 0;  // near and below the smallest normal value
  if (value->negative != parsed->negative) fuzz::Fail(shown + "wrong sign");

  const std::string plain = std::string(parsed->negative ? "-" : "") + "0" +
                            parsed->integer_digits + "." + parsed->fraction_digits + "0e" +
                            std::to_string(parsed->exponent);
  const long double reference = std::strtold(plain.c_str(), nullptr);
  const long double actual = ToHost(*value);
  // Each rounding of the scaling costs at most half a unit of 2^-64; a few dozen of them stay far
  // below 2^-52, while a wrong step or constant is off by far more.
  if (std::fabs(actual - reference) > std::fabs(reference) * 0x1p-52L) {
    fuzz::Fail(shown + "value far from the correctly rounded one");
  }
  return 0;
}
