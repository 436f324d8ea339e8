/*
 * Runs the integer parser over one table of tokens, each paired with its value or with nothing
 * when the token must be refused. A new case needs only a new row.
 */
#include "testlib/integer_token.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace testlib {
namespace {

struct TokenCase {
  std::string_view token;
  std::optional<std::int32_t> value;  // empty: not a valid integer
};

constexpr std::int32_t kMin = INT32_MIN;
constexpr std::int32_t kMax = INT32_MAX;

// Both sides of each limit are here: 2147483647 passes and 2147483648 fails, while $ffffffff fills
// 32 bits and $100000000 needs one more. The row of twenty nines would not fit 64 bits either; the
// parser refuses it at the tenth digit, where 9999999999 first exceeds the limit.
const TokenCase kTokenCases[] = {
    {"0", 0},
    {"-0", 0},
    {"+0", 0},
    {"+7", 7},
    {"007", 7},
    {"2147483647", kMax},
    {"0002147483647", kMax},
    {"-2147483648", kMin},
    {"-0002147483648", kMin},
    {"$FF", 255},
    {"$ff", 255},
    {"$fF", 255},
    {"$0", 0},
    {"$7FFFFFFF", kMax},
    {"$80000000", kMin},  // eight digits from 8 up are negative
    {"$ffffffff", -1},
    {"$000000000ffffffff", -1},  // leading zero digits need no bits
    {"-$10", -16},
    {"+$10", 16},
    {"-$1", -1},
    {"-$80000000", kMin},  // negation wraps
    {"-$ffffffff", 1},
    {"", std::nullopt},
    {"+", std::nullopt},
    {"-", std::nullopt},
    {"$", std::nullopt},
    {"+$", std::nullopt},
    {"-$", std::nullopt},
    {"2147483648", std::nullopt},
    {"-2147483649", std::nullopt},
    {"99999999999999999999", std::nullopt},
    {"$100000000", std::nullopt},
    {"$1G", std::nullopt},
    {"$-1", std::nullopt},
    {"$$1", std::nullopt},
    {"1.5", std::nullopt},
    {"1e5", std::nullopt},
    {"1,5", std::nullopt},
    {"1-2", std::nullopt},
    {"--1", std::nullopt},
    {"+-1", std::nullopt},
    {"12abc", std::nullopt},
    {"0x10", std::nullopt},
    {" 1", std::nullopt},
    {"1 ", std::nullopt},
    {"\xFF", std::nullopt},
};

TEST(IntegerTokenTest, FollowsTheTokenGrammarAndRanges) {
  for (const TokenCase& c : kTokenCases) {
    // A failed expectation does not stop the loop, so the trace is what tells which token a
    // failure belongs to.
    SCOPED_TRACE(testing::Message() << "token \"" << c.token << "\"");
    EXPECT_EQ(ParseIntegerToken(c.token), c.value);
  }
}

}  // namespace
}  // namespace testlib
