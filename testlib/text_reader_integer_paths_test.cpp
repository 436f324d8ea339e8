// Integer reads take a short path for the common token and a full one for everything else.
// Whichever path reads it, a token must give what the token grammar says, be consumed whole
// and carry its location, wherever a block boundary falls around it and whatever blank or line
// end comes before it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testlib/integer_token.h"
#include "testlib/io_error.h"
#include "testlib/text_reader.h"

namespace testlib {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view kTokens[] = {
    "0",          "7",          "-0",          "+7",         "-7",          "007",      "-32768",
    "32767",      "9999999",    "-999999",     "+999999",    "1234567",     "12345678", "-1234567",
    "0000000042", "2147483647", "-2147483648", "2147483648", "-2147483649", "-",        "+",
    "--1",        "+-1",        "$FF",         "-$10",       "1a",          "12.5",     "1-",
};

// What may come before a token: the short path takes one blank or one line end.
constexpr std::string_view kBefore[] = {" ", "\r\n", "\n", "\r", "\t", "  ", " \r\n"};

struct After {
  std::string_view bytes;
  std::int32_t next_value;  // what the read after the token gives
};
constexpr After kAfter[] = {{" 5\r\n", 5},
                            {"\r\n-5", -5},
                            {"\x1A"
                             "5",
                             0}};

class TextReaderIntegerPathsTest : public testing::Test {
 protected:
  void SetUp() override {
    TakeIoResult();
    std::string pattern = testing::TempDir() + "integer_paths_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
  }
  void TearDown() override {
    TakeIoResult();
    std::filesystem::remove_all(directory_);
  }

  std::string directory_;
};

// Line and column where a token begins when the first line and then `before` precede it.
std::string ExpectedLocation(std::string_view before) {
  std::size_t line = 2;
  std::size_t column = 1;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i] == '\r' || (before[i] == '\n' && (i == 0 || before[i - 1] != '\r'))) {
      ++line;
      column = 1;
    } else if (before[i] != '\n') {
      ++column;
    }
  }
  return std::to_string(line) + ":" + std::to_string(column);
}

TEST_F(TextReaderIntegerPathsTest, TokensReadByTheGrammarAcrossEveryBlockBoundary) {
  const std::string path = directory_ + "/input.txt";
  for (std::string_view token : kTokens) {
    const std::optional<std::int32_t> expected = ParseIntegerToken(token);
    for (std::string_view before : kBefore) {
      for (const After& after : kAfter) {
        // The boundary falls before, inside and after the blanks, the token and what follows.
        const std::size_t span = before.size() + token.size() + 2;
        for (std::size_t shift = 0; shift <= span; ++shift) {
          const std::size_t first_line = kReadBlockSize + 1 - shift;
          std::ofstream(path, std::ios::binary) << std::string(first_line, 'y') << "\r\n"
                                                << before << token << after.bytes;
          SCOPED_TRACE(testing::Message()
                       << "token \"" << token << "\", before \"" << before << "\", after \""
                       << after.bytes << "\", first line " << first_line);
          TextFile file;
          OpenRead(file, path);
          ASSERT_EQ(TakeIoResult(), 0);
          SkipLine(file);
          EXPECT_EQ(ReadInteger(file), expected.value_or(0));
          EXPECT_EQ(TakeIoResult(), expected ? 0 : kErrorBadNumber);
          EXPECT_EQ(TokenLocation(file), path + ":" + ExpectedLocation(before));
          EXPECT_EQ(ReadInteger(file), after.next_value);
          EXPECT_EQ(TakeIoResult(), 0);
          EXPECT_TRUE(SeekEnd(file));
        }
      }
    }
  }
}

// A sign without a digit is no number in a line of values too, where the line loop converts
// the tokens it finds 64 bytes at a time: far from the block's end, and wherever the end falls
// in the last windows before it, on it or just behind it.
TEST_F(TextReaderIntegerPathsTest, LoneSignInALineOfValuesIsABadNumber) {
  const std::string path = directory_ + "/input.txt";
  std::string before = "1";
  for (int i = 0; i < 40; ++i) before += " 2";
  before += " ";
  std::string after;
  for (int i = 0; i < 40; ++i) after += " 3";
  after += "\r\n";
  std::vector<std::size_t> sign_offsets = {200};
  for (std::size_t at = kReadBlockSize - 140; at <= kReadBlockSize + 1; ++at) {
    sign_offsets.push_back(at);
  }
  for (std::string_view sign : {"+"sv, "-"sv}) {
    for (std::size_t sign_offset : sign_offsets) {
      const std::size_t first_line = sign_offset - before.size() - 2;
      std::ofstream(path, std::ios::binary) << std::string(first_line, 'y') << "\r\n"
                                            << before << sign << after;
      SCOPED_TRACE(testing::Message() << "sign \"" << sign << "\" at offset " << sign_offset);
      TextFile file;
      OpenRead(file, path);
      ASSERT_EQ(TakeIoResult(), 0);
      SkipLine(file);
      std::vector<std::int32_t> values;
      std::uint16_t error = 0;
      std::string where;
      const bool whole = ReadLineIntegers(file, [&](std::int32_t value) {
        values.push_back(value);
        error = TakeIoResult();
        where = TokenLocation(file);
        return error == 0;
      });
      EXPECT_FALSE(whole);
      std::vector<std::int32_t> expected(41, 2);
      expected.front() = 1;
      expected.push_back(0);
      EXPECT_EQ(values, expected);
      EXPECT_EQ(error, kErrorBadNumber);
      EXPECT_EQ(where, path + ":2:" + std::to_string(before.size() + 1));
      EXPECT_EQ(ReadInteger(file), 3);  // the sign was consumed, and only the sign
      EXPECT_EQ(TakeIoResult(), 0);
    }
  }
}

}  // namespace
}  // namespace testlib
