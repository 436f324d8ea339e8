// The window kernels against plain byte-by-byte statements of what they compute: every kernel
// of the build that this processor can run (the portable one everywhere) must give the
// reference masks, take only tokens that the integer grammar reads to the same value, with
// nothing but blanks skipped between them, and take the tokens a window plainly holds. The
// line-end count is held to a byte loop the same way.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "testlib/integer_token.h"
#include "testlib/text_reader_window.h"

namespace testlib::text_reader_detail {
namespace {

struct Kernel {
  const char* name;
  WindowMasks (*scan)(const unsigned char*);
  std::size_t (*find)(const unsigned char*, std::size_t, WindowTokens&);
  void (*unsigned_tokens)(const unsigned char*, UnsignedTokens&);
  LineEnds (*count_line_ends)(const unsigned char*, std::size_t, bool);
};

std::vector<Kernel> KernelsOfThisProcessor() {
  std::vector<Kernel> kernels = {{"portable", portable::ScanWindow, portable::FindWindowTokens,
                                  portable::FindUnsignedTokens, portable::CountLineEnds}};
#ifdef TESTLIB_WINDOW_X86
  kernels.push_back({"sse2", sse2::ScanWindow, sse2::FindWindowTokens, sse2::FindUnsignedTokens,
                     sse2::CountLineEnds});
#endif
#ifdef TESTLIB_WINDOW_AVX2
  if (ProcessorHasAvx2())
    kernels.push_back({"avx2", avx2::ScanWindow, avx2::FindWindowTokens, avx2::FindUnsignedTokens,
                       avx2::CountLineEnds});
#endif
  return kernels;
}

// The bytes of a test window: a zero in front (the block's front is zeros) and zeros behind,
// so that every load a kernel makes reads defined bytes as it does in the block.
class Bytes {
 public:
  explicit Bytes(std::string_view text) : bytes_(8 + text.size() + 64 * kTokenWindows + 8, 0) {
    std::copy(text.begin(), text.end(), bytes_.begin() + 8);
  }
  const unsigned char* data() const { return bytes_.data() + 8; }

 private:
  std::vector<unsigned char> bytes_;
};

bool IsBlank(unsigned char byte) {
  return byte <= 0x20 && byte != kEndOfFileMark;
}

// What a kernel found, checked against the bytes: each token is the run of non-blanks that
// ends at its end (or starts the data), the grammar reads it to the value given, only blanks
// lie before and between the tokens, and every end lies inside the data.
std::vector<std::int32_t> CheckedTokens(const Kernel& kernel, std::string_view text,
                                        std::size_t data) {
  const Bytes bytes(text);
  WindowTokens found;
  const std::size_t count = kernel.find(bytes.data(), data, found);
  std::vector<std::int32_t> values;
  std::size_t after_previous = 0;
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t end = found.ends[k];
    EXPECT_LT(end, data) << kernel.name;
    if (end >= data) break;
    EXPECT_TRUE(IsBlank(bytes.data()[end])) << kernel.name << " token " << k;
    std::size_t start = end;
    while (start > after_previous && !IsBlank(bytes.data()[start - 1])) --start;
    for (std::size_t i = after_previous; i < start; ++i) {
      EXPECT_TRUE(IsBlank(bytes.data()[i])) << kernel.name << " skipped byte " << i;
    }
    const std::string_view token = text.substr(start, end - start);
    EXPECT_FALSE(token.empty()) << kernel.name;
    const std::optional<std::int32_t> parsed = ParseIntegerToken(token);
    EXPECT_EQ(parsed, found.values[k]) << kernel.name << " token \"" << token << "\"";
    values.push_back(found.values[k]);
    after_previous = end;
  }
  return values;
}

TEST(TextReaderWindowTest, KernelMasksAreTheBytesMasks) {
  std::mt19937 random(7);
  const std::string_view special = " \t\r\n\x1A+-$0123456789az\x7F";
  for (int round = 0; round < 2000; ++round) {
    std::string text(64, ' ');
    for (char& byte : text) {
      byte =
          round % 2 == 0 ? static_cast<char>(random() % 256) : special[random() % special.size()];
    }
    const Bytes bytes(text);
    const WindowMasks expected = ScanWindowByBytes(bytes.data());
    for (const Kernel& kernel : KernelsOfThisProcessor()) {
      const WindowMasks masks = kernel.scan(bytes.data());
      EXPECT_EQ(masks.blanks, expected.blanks) << kernel.name;
      EXPECT_EQ(masks.digits, expected.digits) << kernel.name;
      EXPECT_EQ(masks.signs, expected.signs) << kernel.name;
      EXPECT_EQ(masks.minus, expected.minus) << kernel.name;
      EXPECT_EQ(masks.line_ends, expected.line_ends) << kernel.name;
      if (IsBlank(bytes.data()[0])) {
        UnsignedTokens tokens;
        kernel.unsigned_tokens(bytes.data(), tokens);
        EXPECT_EQ(tokens.ends, UnsignedEndsOf(FindRuns(expected, 64), expected.digits))
            << kernel.name;
      }
    }
  }
}

// What each kernel must take from a window: every token up to the first the fast path leaves
// to the full one, across line ends of every kind and into the windows that follow.
TEST(TextReaderWindowTest, KernelsTakeTheTokensBeforeWhatTheyLeave) {
  struct Case {
    std::string_view what;
    std::string text;
    std::size_t data;  // 0: all of it
    std::vector<std::int32_t> values;
  };
  const std::string pad(64, ' ');
  const std::vector<Case> cases = {
      {"every kind of line end", "12 34\r\n-5\r+6\n7\t0 ", 0, {12, 34, -5, 6, 7, 0}},
      {"signs and eight digits", "-12345678 +00000001 -0 ", 0, {-12345678, 1, 0}},
      {"the end-of-file mark",
       "1 2 \x1A"
       " 3 4 ",
       0,
       {1, 2}},
      {"a mark right after a token",
       "1 2\x1A"
       "3 ",
       0,
       {1}},
      {"a lone sign", "1 - 2 ", 0, {1}},
      {"a sign inside a token", "1 2-3 4 ", 0, {1}},
      {"two signs", "1 +-3 4 ", 0, {1}},
      {"nine digits", "1 123456789 2 ", 0, {1}},
      {"hexadecimal", "1 $FF 2 ", 0, {1}},
      {"another byte", "1 2x 3 ", 0, {1}},
      {"the end of the data", "1 2 345 ", 6, {1, 2}},
      {"a token at the end of the data", "1 2", 3, {1}},
      {"a token across windows", "1" + std::string(58, ' ') + "12345 6 ", 0, {1, 12345, 6}},
      {"four tokens at a time, of every length and sign",
       "        -1 22 +333 -4444 55555 -666666 7777777 -7654321 +0 -0 1 ",
       0,
       {-1, 22, 333, -4444, 55555, -666666, 7777777, -7654321, 0, 0, 1}},
      {"eight digits among four", "        1 -12345678 3 4 5 6 ", 0, {1, -12345678, 3, 4, 5, 6}},
      {"nine digits after four", "        1 2 3 4 5 123456789 6 ", 0, {1, 2, 3, 4, 5}},
      {"blanks to the window's end", pad + "5 ", 0, {}},
      {"many windows of tokens",
       [] {
         std::string text;
         for (int i = 0; i < 60; ++i) text += std::to_string(i % 10) + " ";
         return text;
       }(),
       0,
       [] {
         std::vector<std::int32_t> values;
         for (int i = 0; i < 60; ++i) values.push_back(i % 10);
         return values;
       }()},
  };
  for (const Case& test : cases) {
    const std::size_t data = test.data == 0 ? test.text.size() : test.data;
    for (const Kernel& kernel : KernelsOfThisProcessor()) {
      SCOPED_TRACE(testing::Message() << test.what << ", " << kernel.name);
      EXPECT_EQ(CheckedTokens(kernel, test.text, data), test.values);
    }
  }
}

// A window starts at the read position, with the bytes of the block before it: the digits of the
// token just read, or of the part of a run that a read took. None of them is a window token's.
TEST(TextReaderWindowTest, KernelsReadNothingBeforeTheWindow) {
  struct Case {
    std::string_view what;
    std::string_view before;
    std::string_view window;
    std::vector<std::int32_t> values;
  };
  const std::vector<Case> cases = {
      {"a blank first", "12345678", " 1 -2 3 4 5 6 ", {1, -2, 3, 4, 5, 6}},
      {"a line end first", "-1234567", "\n5 6 7 8 9 ", {5, 6, 7, 8, 9}},
      {"the rest of a run", "99999", "12 3 4 5 6 ", {12, 3, 4, 5, 6}},
      {"the rest of a run after a sign", "-9", "8 7 6 5 4 ", {8, 7, 6, 5, 4}},
  };
  for (const Case& test : cases) {
    const std::string text = std::string(test.before) + std::string(test.window);
    const Bytes bytes(text);
    for (const Kernel& kernel : KernelsOfThisProcessor()) {
      SCOPED_TRACE(testing::Message() << test.what << ", " << kernel.name);
      WindowTokens found;
      const std::size_t count =
          kernel.find(bytes.data() + test.before.size(), test.window.size(), found);
      EXPECT_EQ(std::vector<std::int32_t>(found.values, found.values + count), test.values);
    }
  }
}

// The line loop's windows: 64 bytes of file data that start at a blank, with more data after.
TEST(TextReaderWindowTest, UnsignedWindowsGiveTheTokensBeforeALongOne) {
  struct Case {
    std::string_view what;
    std::string_view before;
    std::string window;  // filled up with blanks to 64 bytes, then "9 " follows
    std::vector<std::int32_t> values;
  };
  const std::vector<Case> cases = {
      {"every length",
       "",
       " 1 22 333 4444 5 66 777 8888 9 0007 00 ",
       {1, 22, 333, 4444, 5, 66, 777, 8888, 9, 7, 0}},
      {"after the digits of the token before", "1234567", " 5 6 7 8 9 ", {5, 6, 7, 8, 9}},
      {"a long token ends them", "", " 1 2 3 4 5 12345 6 7 ", {1, 2, 3, 4, 5}},
      {"a long first token", "", " 12345 1 2 ", {}},
      {"a sign", "", " 1 2 +3 4 ", {}},
      {"a line end after a token", "", " 1 2\r\n3 ", {}},
      {"a line end before them", "", "\n1 2 ", {1, 2}},
      {"a token past the window's end", "", std::string(62, ' ') + "12", {}},
      {"a full window", "",
       [] {
         std::string ones;
         for (int i = 0; i < 32; ++i) ones += "1 ";
         return ones;
       }(),
       std::vector<std::int32_t>(32, 1)},
  };
  for (const Case& test : cases) {
    std::string window = test.window;
    window.resize(64, ' ');
    const Bytes bytes(std::string(test.before) + window + "9 ");
    for (const Kernel& kernel : KernelsOfThisProcessor()) {
      SCOPED_TRACE(testing::Message() << test.what << ", " << kernel.name);
      UnsignedTokens tokens;
      kernel.unsigned_tokens(bytes.data() + test.before.size(), tokens);
      const auto count = static_cast<std::size_t>(__builtin_popcountll(tokens.ends));
      EXPECT_EQ(std::vector<std::int32_t>(tokens.values, tokens.values + count), test.values);
      // Each end is the blank after a token.
      for (std::uint64_t ends = tokens.ends; ends != 0; ends &= ends - 1) {
        const int end = __builtin_ctzll(ends);
        EXPECT_TRUE(IsBlank(window[end]) && !IsBlank(window[end - 1])) << end;
      }
    }
  }
}

TEST(TextReaderWindowTest, KernelsTakeOnlyWhatTheGrammarReadsAlike) {
  std::mt19937 random(11);
  const std::string_view pieces[] = {"0", "7", "42", "-5",  "+9",  "12345678", "123456789",
                                     "-", "+", "$1", "1-2", "-+3", "\x1A",     "x",
                                     " ", " ", "\t", "\r",  "\n",  "\r\n",     {"\0", 1}};
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    while (text.size() < 64 * kTokenWindows + 16) {
      text += pieces[random() % std::size(pieces)];
      text += ' ';
    }
    const std::size_t data = random() % (text.size() + 1);
    std::vector<std::vector<std::int32_t>> results;
    for (const Kernel& kernel : KernelsOfThisProcessor()) {
      SCOPED_TRACE(testing::Message() << "\"" << text << "\", data " << data);
      results.push_back(CheckedTokens(kernel, text, data));
    }
    for (const std::vector<std::int32_t>& result : results) EXPECT_EQ(result, results.front());
  }
}

TEST(TextReaderWindowTest, LineEndsAreCountedAsAByteLoopCountsThem) {
  std::mt19937 random(5);
  const std::string_view bytes = "\r\n ab\r\n\n\r";
  for (int round = 0; round < 3000; ++round) {
    // Long ones too, so that the byte lanes of either width are added up on the way, and long
    // lines, whose line ends lie far apart.
    std::string text(round % 8 == 0 ? random() % 20000 : random() % 400, ' ');
    const bool long_lines = round % 3 == 0;
    for (char& byte : text) {
      byte = long_lines && random() % 300 != 0 ? 'a' : bytes[random() % bytes.size()];
    }
    const bool after_cr = random() % 2 == 0;
    std::uint64_t count = 0;
    std::size_t last_line_start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const bool before_cr = i == 0 ? after_cr : text[i - 1] == '\r';
      if (text[i] == '\r' || (text[i] == '\n' && !before_cr)) ++count;
      if (text[i] == '\r' || text[i] == '\n') last_line_start = i + 1;
    }
    const Bytes padded(text);
    for (const Kernel& kernel : KernelsOfThisProcessor()) {
      const LineEnds ends = kernel.count_line_ends(padded.data(), text.size(), after_cr);
      EXPECT_EQ(ends.count, count) << kernel.name << " \"" << text << "\"";
      EXPECT_EQ(ends.last_line_start, last_line_start) << kernel.name << " \"" << text << "\"";
    }
  }
}

}  // namespace
}  // namespace testlib::text_reader_detail
