/*
 * Checks the text reader on real files: a test writes exact bytes into a temporary directory,
 * opens them and compares values, error numbers, locations and the text left to read. The pending
 * I/O error is shared by the files, so a test takes it with TakeIoResult before it reads on.
 * Expected results come from hand-written tables, or from a plain loop whose log the bulk reads
 * must reproduce. Padding moves the same bytes across a block boundary, and death tests check the
 * exit code and message in a child process.
 */
#include "testlib/text_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "testlib/decimal.h"
#include "testlib/io_error.h"

namespace testlib {
namespace {

using namespace std::string_view_literals;

// The temporary directory is new for each test, and the files are closed by their destructors,
// which run after TearDown.
class TextReaderTest : public testing::Test {
 protected:
  void SetUp() override {
    // The pending error outlives a test, so one left by an earlier test would block the first read
    // here.
    TakeIoResult();
    std::string pattern = testing::TempDir() + "text_reader_XXXXXX";
    // mkdtemp writes the chosen name over the X characters, so it needs the string's own buffer,
    // and `pattern` holds the real path afterwards. A failed assertion in SetUp keeps the test
    // body from running.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
  }

  void TearDown() override {
    TakeIoResult();
    // The fixture's files may still be open at this point; Linux lets their directory entries go
    // first and the handles be closed later.
    std::filesystem::remove_all(directory_);
  }

  std::string PathOf(std::string_view name) const { return directory_ + "/" + std::string(name); }

  // Binary mode keeps CR and LF as given. An existing file of the same name is replaced, and the
  // stream is closed on return, so the caller can open the path at once.
  std::string WriteFile(std::string_view name, std::string_view bytes) {
    std::string path = PathOf(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(out.good()) << path;
    return path;
  }

  // Opens `file` on a new file holding exactly `bytes`.
  void OpenBytes(TextFile& file, std::string_view bytes, std::string_view name = "input.txt") {
    // The path may be rewritten while `file` is still open on it from an earlier call; OpenRead
    // closes that handle and starts at the first byte.
    OpenRead(file, WriteFile(name, bytes));
    ASSERT_EQ(TakeIoResult(), 0);
  }

  std::string directory_;
  TextFile file_;
  // A second file, to show what an error on one file does to another.
  TextFile other_;
};

using TextReaderDeathTest = TextReaderTest;

// The part of a location after "name:".
std::string LineAndColumn(const TextFile& file) {
  // Cuts by the length of the name and its colon instead of searching for a colon, as a path may
  // contain one. With the name "a.txt", "a.txt:3:4" gives "3:4".
  return TokenLocation(file).substr(file.Name().size() + 1);
}

// Prints the exact parts of the value, so that two reals that differ in the last bit also differ
// in a log. For example 12.5 is +4002:c800000000000000, which is 1.5625 times 2 to the power 3.
std::string RealBits(const Extended& value) {
  char text[40];
  std::snprintf(text, sizeof text, "%c%04x:%016llx", value.negative ? '-' : '+', value.exponent,
                static_cast<unsigned long long>(value.significand));
  return text;
}

// Standard input replaced by `fd` for the lifetime of the object.
class StandardInputFrom {
 public:
  // The duplicate keeps the real standard input alive while descriptor 0 refers to `fd`.
  // Descriptor 0 is a copy of its own, so the caller may close `fd` right after this.
  explicit StandardInputFrom(int fd) : saved_(::dup(0)) { ::dup2(fd, 0); }
  ~StandardInputFrom() {
    ::dup2(saved_, 0);
    ::close(saved_);
  }

 private:
  int saved_;
};

// The count includes the handle with which the directory itself is being listed, so only the
// difference between two counts means anything.
int OpenHandleCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

TEST_F(TextReaderTest, EmptyFileGivesNoDataAndNoError) {
  OpenBytes(file_, "");
  EXPECT_EQ(ReadInteger(file_), 0);
  EXPECT_EQ(ReadReal(file_), Extended{});
  EXPECT_EQ(ReadText(file_, 255).View(), "");
  SkipLine(file_);
  EXPECT_TRUE(AtEnd(file_));
  EXPECT_TRUE(AtLineEnd(file_));
  EXPECT_TRUE(SeekEnd(file_));
  EXPECT_TRUE(SeekLineEnd(file_));
  // One check at the end is enough: an error from any of the calls above would still be pending
  // here.
  EXPECT_EQ(TakeIoResult(), 0);
}

struct IntegerCase {
  std::string_view token;
  // An empty value also stands for a result of 0, since a rejected token reads as 0.
  std::optional<std::int32_t> value;  // empty: error 106
};

TEST_F(TextReaderTest, IntegerTokensGiveValuesOrErrorAndAreConsumedWhole) {
  // A hexadecimal token may fill all 32 bits, so $ffffffff is -1, while the decimal 2147483648 is
  // one above the largest value and is rejected.
  const IntegerCase cases[] = {
      {"-2147483648", INT32_MIN},
      {"2147483647", INT32_MAX},
      {"+7", 7},
      {"007", 7},
      {"-0", 0},
      {"$FF", 255},
      {"$ffffffff", -1},
      {"-$10", -16},
      {"2147483648", std::nullopt},
      {"1.5", std::nullopt},
      {"+", std::nullopt},
      {"$", std::nullopt},
      {"$1G", std::nullopt},
      {"12abc", std::nullopt},
  };
  for (const IntegerCase& c : cases) {
    SCOPED_TRACE(c.token);
    // The 5 behind the token shows that the token is consumed whole even when it is rejected:
    // "1.5" must not leave ".5" for the next read.
    OpenBytes(file_, std::string(c.token) + " 5\r\n");
    EXPECT_EQ(ReadInteger(file_), c.value.value_or(0));
    // The error has to be taken before the next read, which would otherwise give 0 and not 5.
    EXPECT_EQ(TakeIoResult(), c.value ? 0 : kErrorBadNumber);
    EXPECT_EQ(ReadInteger(file_), 5);
    EXPECT_EQ(TakeIoResult(), 0);
  }
}

TEST_F(TextReaderTest, BytesUpToSpaceAreBlanksExceptTheEndMark) {
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(testing::Message() << "byte " << byte);
    // All 256 values take the place between 7 and 8. Those from 0x80 up are negative where char is
    // signed, so they also check that the reader classifies bytes as unsigned.
    OpenBytes(file_, std::string("7") + static_cast<char>(byte) + "8 9");
    if (byte == 0x1A) {
      EXPECT_EQ(ReadInteger(file_), 7);
      EXPECT_TRUE(AtEnd(file_));
      EXPECT_EQ(ReadInteger(file_), 0);
    } else if (byte <= 0x20) {
      EXPECT_EQ(ReadInteger(file_), 7);
      // Of the blanks only CR and LF end a line; for the integer reads that follow, they separate
      // values like the others.
      EXPECT_EQ(AtLineEnd(file_), byte == '\r' || byte == '\n');
      EXPECT_EQ(ReadInteger(file_), 8);
      EXPECT_EQ(ReadInteger(file_), 9);
    } else {
      ReadInteger(file_);  // "7?8" is one token, a number only for a digit
      // The result depends on the byte: '1' makes the number 718, while 'x' makes a bad token with
      // 106. Either way the error is cleared so that 9 can be read.
      TakeIoResult();
      EXPECT_EQ(ReadInteger(file_), 9);
    }
    EXPECT_EQ(TakeIoResult(), 0);
  }
}

struct EndTestCase {
  std::string_view bytes;
  bool at_end, at_line_end, seek_end, seek_line_end;
  // The texts show where each skip stopped, which the yes or no answer alone does not.
  std::string_view after_seek_line_end, after_seek_end;  // ReadText of what is left
};

TEST_F(TextReaderTest, EndTestsLookAtTheNextByteAfterTheirSkip) {
  // The literals are split after \x1A so that the 5 is not taken as a further hexadecimal digit.
  // The sv suffix keeps the bytes behind the leading zero byte, where a plain literal would end.
  const EndTestCase cases[] = {
      {"", true, true, true, true, "", ""},
      {"\x1A"
       "5",
       true, true, true, true, "", ""},
      {"\r5", false, true, false, true, "", "5"},
      {"\n5", false, true, false, true, "", "5"},
      {"\r\n5", false, true, false, true, "", "5"},
      {" 5", false, false, false, false, "5", "5"},
      {"\t\r5", false, false, false, true, "", "5"},
      {" \t\n5", false, false, false, true, "", "5"},
      {" \n", false, false, true, true, "", ""},
      {" \r\n \x1A"
       "5",
       false, false, true, true, "", ""},
      {"\0\x1F"
       "5"sv,
       false, false, false, false, "5", "5"},
      {"x", false, false, false, false, "x", "x"},
      {"\xFF", false, false, false, false, "\xFF", "\xFF"},
  };
  for (const EndTestCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    OpenBytes(file_, c.bytes);
    // The two plain tests consume nothing, so SeekLineEnd still starts at the first byte. For
    // "\t\r5" it skips the tab, stops at the CR and gives true.
    EXPECT_EQ(AtEnd(file_), c.at_end);
    EXPECT_EQ(AtLineEnd(file_), c.at_line_end);
    EXPECT_EQ(SeekLineEnd(file_), c.seek_line_end);
    EXPECT_EQ(ReadText(file_, 255).View(), c.after_seek_line_end);
    // SeekLineEnd and ReadText have moved the position, so SeekEnd gets the bytes afresh. For
    // "\t\r5" it skips the CR as well and stops at the 5.
    OpenBytes(file_, c.bytes);
    EXPECT_EQ(SeekEnd(file_), c.seek_end);
    EXPECT_EQ(ReadText(file_, 255).View(), c.after_seek_end);
    EXPECT_EQ(TakeIoResult(), 0);
  }
}

TEST_F(TextReaderTest, BlanksBeforeTheLineEndHideItFromThePlainTestOnly) {
  OpenBytes(file_, "12   \r\n34");
  EXPECT_EQ(ReadInteger(file_), 12);
  EXPECT_FALSE(AtLineEnd(file_));
  // This consumes the three blanks and leaves the CR as the next byte, which is why the plain
  // test, false a moment ago, is true on the next line.
  EXPECT_TRUE(SeekLineEnd(file_));
  EXPECT_TRUE(AtLineEnd(file_));
  EXPECT_EQ(ReadInteger(file_), 34);
}

struct LinesCase {
  std::string_view bytes;
  std::vector<std::string_view> lines;
};

TEST_F(TextReaderTest, EveryKindOfLineEndReadsAsALineEnd) {
  // An LF followed by a CR is two line ends, so "second\n\rlast" has an empty line in between. A
  // line end that closes the file adds no empty line, because the end test is true right after it.
  const LinesCase cases[] = {
      {"first line\r\nsecond\r\n\r\nlast", {"first line", "second", "", "last"}},
      {"first line\r\nsecond\r\n\r\nlast\r\n", {"first line", "second", "", "last"}},
      {"first line\nsecond\n\nlast\n", {"first line", "second", "", "last"}},
      {"first line\rsecond\r\rlast\r", {"first line", "second", "", "last"}},
      {"first line\nsecond\n\r\nlast", {"first line", "second", "", "last"}},
      {"first line\r\nsecond\n\rlast", {"first line", "second", "", "last"}},
      {"\r\n\n", {"", ""}},
      {"one\x1A"
       "two\r\n",
       {"one"}},
  };
  for (const LinesCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    OpenBytes(file_, c.bytes);
    std::vector<std::string> storage;
    // One line more than expected is enough to fail; a line end that is not taken as one would
    // otherwise read the same empty line for ever.
    while (!AtEnd(file_) && storage.size() <= c.lines.size()) {
      // ReadText returns its text by value, so the characters are copied into a string before that
      // temporary goes.
      storage.emplace_back(ReadText(file_, 255).View());
      SkipLine(file_);
    }
    EXPECT_EQ(std::vector<std::string_view>(storage.begin(), storage.end()), c.lines);
  }
}

TEST_F(TextReaderTest, LfOnlyLinesAreLinesForTextAndBlanksForTokens) {
  OpenBytes(file_, "1 2\n3 4\nlast\n");
  EXPECT_EQ(ReadInteger(file_), 1);
  EXPECT_EQ(ReadInteger(file_), 2);
  EXPECT_TRUE(AtLineEnd(file_));
  EXPECT_TRUE(SeekLineEnd(file_));
  // The integer read passes the LF as a blank, while the two end tests before it stopped there.
  EXPECT_EQ(ReadInteger(file_), 3);
  // Drops the unread " 4" together with its LF, so the next text begins at "last".
  SkipLine(file_);
  EXPECT_EQ(ReadText(file_, 255).View(), "last");
  // The position is still before the LF: a text read does not consume the line end, so reading
  // again gives an empty text until SkipLine is called.
  EXPECT_EQ(ReadText(file_, 255).View(), "");
  SkipLine(file_);
  EXPECT_TRUE(AtEnd(file_));
}

TEST_F(TextReaderTest, TextKeepsBlanksAndStopsBeforeTheLineEnd) {
  OpenBytes(file_, "a\tb c\0d \n\rrest"sv);
  // The tab, the zero byte and the trailing blank all belong to the text; the sv suffix keeps the
  // zero byte in the expected value too.
  EXPECT_EQ(ReadText(file_, 255).View(), "a\tb c\0d "sv);
  EXPECT_TRUE(AtLineEnd(file_));
  SkipLine(file_);
  // The LF is consumed and the CR after it is a line end of its own, so an empty line comes before
  // "rest".
  EXPECT_EQ(ReadText(file_, 255).View(), "");
  SkipLine(file_);
  EXPECT_EQ(ReadText(file_, 255).View(), "rest");
}

TEST_F(TextReaderTest, TextStopsAtItsCapacityAndLeavesTheRest) {
  OpenBytes(file_, "abcdefg\r\nxy");
  EXPECT_EQ(ReadText(file_, 5).View(), "abcde");
  // Skips the "fg" that did not fit along with the line end. Without the skip, as in the second
  // part, the next read continues with "fg".
  SkipLine(file_);
  EXPECT_EQ(ReadText(file_, 5).View(), "xy");

  OpenBytes(file_, "abcdefg\r\nxy");
  EXPECT_EQ(ReadText(file_, 5).View(), "abcde");
  EXPECT_EQ(ReadText(file_, 5).View(), "fg");
  EXPECT_EQ(ReadText(file_, 5).View(), "");

  // The request for 1000 is cut to the 255 that the text type holds, and the remaining 45
  // characters come with the second read.
  const std::string long_line(300, 'q');
  OpenBytes(file_, long_line);
  EXPECT_EQ(ReadText(file_, 1000).View(), long_line.substr(0, 255));
  EXPECT_EQ(ReadText(file_, 255).View(), long_line.substr(255));
}

struct SkipCase {
  std::string_view bytes;
  int skips;
  std::string_view rest;  // ReadText after the skips
};

TEST_F(TextReaderTest, SkipLineConsumesOneLineEndAndStopsAtTheEndMark) {
  // In "ab\r\r\ncd" the first CR ends a line alone and the second takes the LF with it, so two
  // skips reach "cd". A skip at an end mark stays there, however often it is repeated.
  const SkipCase cases[] = {
      {"ab\r\ncd", 1, "cd"},
      {"ab\rcd", 1, "cd"},
      {"ab\ncd", 1, "cd"},
      {"ab\n\rcd", 1, ""},
      {"ab\n\rcd", 2, "cd"},
      {"ab\r\r\ncd", 1, ""},
      {"ab\r\r\ncd", 2, "cd"},
      {"ab\r", 1, ""},
      {"ab\r", 3, ""},
      {"ab", 1, ""},
      {"ab\x1A\r\ncd", 2, ""},
      {"\r\n\x1A"
       "cd",
       2, ""},
  };
  for (const SkipCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)) + " skipped " +
                 std::to_string(c.skips));
    OpenBytes(file_, c.bytes);
    for (int i = 0; i < c.skips; ++i) SkipLine(file_);
    EXPECT_EQ(ReadText(file_, 255).View(), c.rest);
    EXPECT_EQ(TakeIoResult(), 0);
  }
}

TEST_F(TextReaderTest, CrAtTheEndOfTheFileIsConsumedBySkipLine) {
  OpenBytes(file_, "ab\r");
  EXPECT_FALSE(AtEnd(file_));
  SkipLine(file_);
  EXPECT_TRUE(AtEnd(file_));
  EXPECT_EQ(LineAndColumn(file_), "2:1");
}

TEST_F(TextReaderTest, EndMarkHidesTheRestFromEveryOperation) {
  OpenBytes(file_,
            "12 ab\x1A"
            "34\r\n56 x");
  EXPECT_EQ(ReadInteger(file_), 12);
  EXPECT_EQ(ReadText(file_, 255).View(), " ab");
  // The second round repeats the calls to show that none of the first round moved the position
  // past the mark.
  for (int round = 0; round < 2; ++round) {
    EXPECT_TRUE(AtEnd(file_));
    EXPECT_TRUE(AtLineEnd(file_));
    EXPECT_EQ(ReadInteger(file_), 0);
    EXPECT_EQ(ReadReal(file_), Extended{});
    EXPECT_EQ(ReadText(file_, 255).View(), "");
    SkipLine(file_);
    EXPECT_TRUE(SeekEnd(file_));
    EXPECT_TRUE(SeekLineEnd(file_));
  }
  EXPECT_EQ(TakeIoResult(), 0);
}

TEST_F(TextReaderTest, MalformedTokenStaysConsumedWhileSkipLineWaits) {
  OpenBytes(file_, "12abc 7\r\n8\r\n");
  EXPECT_EQ(ReadInteger(file_), 0);
  SkipLine(file_);  // does nothing while the error is pending
  EXPECT_EQ(TakeIoResult(), kErrorBadNumber);
  EXPECT_EQ(TakeIoResult(), 0);
  // Had the blocked SkipLine run, this would be the 8 of the next line.
  EXPECT_EQ(ReadInteger(file_), 7);
  EXPECT_EQ(TakeIoResult(), 0);
}

struct RunCase {
  std::string bytes;
  std::vector<std::optional<std::int32_t>> reads;  // empty: error 106
};

TEST_F(TextReaderTest, LongTokenRunsSplitAtThirtyTwoBytes) {
  // A token is cut at 32 bytes and the rest is read as the next one. Thirty zeros and 1234 become
  // a token ending in 12 and then 34; 65 ones become two tokens too large for an integer and then
  // 1.
  const RunCase cases[] = {
      {std::string(32, '0') + "42", {0, 42}},
      {std::string(30, '0') + "1234", {12, 34}},
      {std::string(33, 'a'), {std::nullopt, std::nullopt, 0}},
      {std::string(65, '1'), {std::nullopt, std::nullopt, 1, 0}},
      {std::string("-").append(31, '0') + "-5", {0, -5}},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.bytes);
    OpenBytes(file_, c.bytes);
    for (const std::optional<std::int32_t>& read : c.reads) {
      EXPECT_EQ(ReadInteger(file_), read.value_or(0));
      EXPECT_EQ(TakeIoResult(), read ? 0 : kErrorBadNumber);
    }
  }
}

TEST_F(TextReaderTest, RealTokensConvertByTheDecimalRule) {
  // A real token is cut at 64 bytes, so this run reads as a 1 with 63 zeros and then as 7.
  const std::string long_run = std::string("1").append(63, '0') + "7";
  OpenBytes(file_, " 1.5\r\n-2e3 0.1 " + long_run +
                       " 1.5.2 e5\x1A"
                       "9");
  EXPECT_EQ(ReadReal(file_), DecimalToReal("1.5"));
  EXPECT_EQ(ReadReal(file_), DecimalToReal("-2e3"));
  EXPECT_EQ(ReadReal(file_), DecimalToReal("0.1"));
  EXPECT_EQ(ReadReal(file_), DecimalToReal(long_run.substr(0, 64)));
  EXPECT_EQ(ReadReal(file_), DecimalToReal("7"));
  EXPECT_EQ(TakeIoResult(), 0);
  // Both 1.5.2 and e5 are rejected whole; the error is taken each time so that the next read can
  // run.
  for (int rejected = 0; rejected < 2; ++rejected) {
    EXPECT_EQ(ReadReal(file_), Extended{});
    EXPECT_EQ(TakeIoResult(), kErrorBadNumber);
  }
  // Behind the two bad tokens comes the end mark: a missing real is zero without an error, and the
  // 9 stays hidden.
  EXPECT_EQ(ReadReal(file_), Extended{});
  EXPECT_EQ(TakeIoResult(), 0);
}

TEST_F(TextReaderTest, ErrorIsTakenOnce) {
  OpenBytes(file_, "x");
  EXPECT_EQ(ReadInteger(file_), 0);
  EXPECT_EQ(TakeIoResult(), kErrorBadNumber);
  EXPECT_EQ(TakeIoResult(), 0);
}

TEST_F(TextReaderTest, PendingErrorBlocksEveryFileAndConsumesNothing) {
  OpenBytes(file_, "x 1", "first.txt");
  OpenBytes(other_, "  2 3\r\nz", "second.txt");
  // Reading this file would normally raise 104, so it shows that the pending error is tested
  // before the file's state.
  TextFile never_opened;
  EXPECT_EQ(ReadInteger(file_), 0);
  for (TextFile* file : {&file_, &other_, &never_opened}) {
    EXPECT_EQ(ReadInteger(*file), 0);
    EXPECT_EQ(ReadReal(*file), Extended{});
    EXPECT_EQ(ReadText(*file, 255).View(), "");
    SkipLine(*file);
    EXPECT_TRUE(AtEnd(*file));
    EXPECT_TRUE(AtLineEnd(*file));
    EXPECT_TRUE(SeekEnd(*file));
    EXPECT_TRUE(SeekLineEnd(*file));
  }
  EXPECT_EQ(TakeIoResult(), kErrorBadNumber);  // not replaced, not even by a 104
  // The x was consumed by the failing read, and nothing after it was.
  EXPECT_EQ(ReadInteger(file_), 1);
  // The leading blanks are still there, so not even the seek tests moved this file's position.
  EXPECT_EQ(ReadText(other_, 255).View(), "  2 3");
}

TEST_F(TextReaderTest, OpenAndCloseRunWhileAnErrorIsPending) {
  const std::string bad = WriteFile("bad.txt", "x");
  const std::string good = WriteFile("good.txt", "42");
  OpenRead(file_, bad);
  ReadInteger(file_);
  OpenRead(other_, good);
  EXPECT_TRUE(other_.IsOpen());
  CloseText(other_);
  EXPECT_FALSE(other_.IsOpen());
  OpenRead(other_, good);
  EXPECT_EQ(TakeIoResult(), kErrorBadNumber);  // successful opens and closes keep it
  EXPECT_EQ(ReadInteger(other_), 42);

  OpenRead(file_, bad);
  ReadInteger(file_);
  OpenRead(other_, PathOf("missing.txt"));
  // The failed open replaces the 106 of the read before it with its own number.
  EXPECT_EQ(TakeIoResult(), 2);

  OpenRead(file_, bad);
  ReadInteger(file_);
  CloseText(other_);  // still closed after the failed open
  // A failing close replaces the pending 106 as well.
  EXPECT_EQ(TakeIoResult(), kErrorNotOpen);
}

TEST_F(TextReaderTest, ClosingAFileThatIsNotOpenIs103) {
  CloseText(file_);
  EXPECT_EQ(TakeIoResult(), kErrorNotOpen);
  OpenBytes(file_, "1");
  CloseText(file_);
  EXPECT_EQ(TakeIoResult(), 0);
  CloseText(file_);
  EXPECT_EQ(TakeIoResult(), kErrorNotOpen);
}

struct ReadOperation {
  const char* name;
  // True when the result is the one for a file without data. An end test must answer true, so that
  // a loop running until the end stops on a closed file too.
  std::function<bool(TextFile&)> gives_no_data;
};

TEST_F(TextReaderTest, ReadingAFileThatIsNotOpenIs104AndGivesNoData) {
  const ReadOperation operations[] = {
      {"ReadInteger", [](TextFile& f) { return ReadInteger(f) == 0; }},
      {"ReadReal", [](TextFile& f) { return ReadReal(f) == Extended{}; }},
      {"ReadText", [](TextFile& f) { return ReadText(f, 255).Empty(); }},
      {"SkipLine", [](TextFile& f) { return SkipLine(f), true; }},
      {"AtEnd", [](TextFile& f) { return AtEnd(f); }},
      {"AtLineEnd", [](TextFile& f) { return AtLineEnd(f); }},
      {"SeekEnd", [](TextFile& f) { return SeekEnd(f); }},
      {"SeekLineEnd", [](TextFile& f) { return SeekLineEnd(f); }},
  };
  for (const ReadOperation& operation : operations) {
    SCOPED_TRACE(operation.name);
    TextFile never_opened;
    EXPECT_TRUE(operation.gives_no_data(never_opened));
    EXPECT_EQ(TakeIoResult(), kErrorNotOpenForReading);
    OpenBytes(file_, "12\r\n");
    // The second way of not being open: closed again with its data unread, none of which a later
    // read may return.
    CloseText(file_);
    EXPECT_TRUE(operation.gives_no_data(file_));
    EXPECT_EQ(TakeIoResult(), kErrorNotOpenForReading);
  }
}

TEST_F(TextReaderTest, FailedOpenLeavesTheFileClosedWithTheHostNumber) {
  WriteFile("plain.txt", "1");
  std::filesystem::create_directory(PathOf("folder"));
  const std::pair<std::string, std::uint16_t> cases[] = {
      {PathOf("missing.txt"), 2},
      {PathOf("plain.txt/inner.txt"), 3},
      {PathOf("folder"), 5},
  };
  for (const auto& [path, error] : cases) {
    SCOPED_TRACE(path);
    // Opened on a good file first, to show that after the failed open the file is closed and does
    // not fall back to its earlier contents.
    OpenBytes(file_, "1");
    OpenRead(file_, path);
    EXPECT_EQ(TakeIoResult(), error);
    EXPECT_FALSE(file_.IsOpen());
    EXPECT_EQ(ReadInteger(file_), 0);
    // The failed open's error was taken above, so the read raises a new one of its own.
    EXPECT_EQ(TakeIoResult(), kErrorNotOpenForReading);
  }
}

TEST_F(TextReaderTest, ContestantFilesMustNotBeLinks) {
  const std::string target = WriteFile("target.txt", "7");
  std::filesystem::create_symlink(target, PathOf("link.txt"));
  OpenRead(file_, PathOf("link.txt"), host::Trust::kContestant);
  // Only the refusal is checked, not its number.
  EXPECT_NE(TakeIoResult(), 0);
  EXPECT_FALSE(file_.IsOpen());
  OpenRead(file_, PathOf("link.txt"), host::Trust::kJury);
  EXPECT_EQ(TakeIoResult(), 0);
  EXPECT_EQ(ReadInteger(file_), 7);
  // The same file opens under its own path, so it was the link that was refused and not the
  // contestant setting.
  OpenRead(file_, target, host::Trust::kContestant);
  EXPECT_EQ(ReadInteger(file_), 7);
  EXPECT_EQ(TakeIoResult(), 0);
}

TEST_F(TextReaderTest, ReopeningStartsAfreshAndReleasesHandles) {
  const std::string first = WriteFile("first.txt", "1\r\n2 3");
  const std::string second = WriteFile("second.txt", " 4");
  OpenRead(file_, first);
  SkipLine(file_);
  EXPECT_EQ(ReadInteger(file_), 2);
  OpenRead(file_, second);
  EXPECT_EQ(file_.Name(), second);
  // The token mark of the first file must not survive: it was at 2:1, and the new file has no
  // token yet.
  EXPECT_EQ(LineAndColumn(file_), "1:1");
  EXPECT_EQ(ReadInteger(file_), 4);

  // Counted while file_ is open, so after the loop and the close exactly one handle fewer must
  // remain.
  const int handles = OpenHandleCount();
  for (int i = 0; i < 50; ++i) {
    OpenRead(file_, i % 2 == 0 ? first : second);
    // Closed by its destructor at the end of each pass, while file_ is closed by the next OpenRead
    // on it.
    TextFile scoped;
    OpenRead(scoped, first);
  }
  CloseText(file_);
  EXPECT_EQ(OpenHandleCount(), handles - 1);
  EXPECT_EQ(TakeIoResult(), 0);
}

TEST_F(TextReaderTest, LocationsCountEveryKindOfLineEndOnce) {
  OpenBytes(file_, "  12\r\n\r\n   x7 5\n\t9\r10\n\r11 ");
  EXPECT_EQ(TokenLocation(file_), file_.Name() + ":1:1");
  struct Step {
    std::optional<std::int32_t> value;
    std::string_view where;
  };
  const Step steps[] = {
      {12, "1:3"}, {std::nullopt, "3:4"}, {5, "3:7"}, {9, "4:2"},
      {10, "5:1"}, {11, "7:1"},           {0, "7:4"},  // the end, where a missing value was
  };
  for (const Step& step : steps) {
    EXPECT_EQ(ReadInteger(file_), step.value.value_or(0));
    EXPECT_EQ(TakeIoResult(), step.value ? 0 : kErrorBadNumber);
    EXPECT_EQ(LineAndColumn(file_), step.where);
  }
}

// Each CR of a run of bare CRs ends a line of its own; only an LF right after a CR joins it.
TEST_F(TextReaderTest, EveryBareCrOfARunIsALineEndInLocations) {
  struct CrCase {
    std::string_view bytes;
    int skipped_lines;  // SkipLine calls before the read
    std::optional<std::int32_t> value;
    std::string_view where;
  };
  const CrCase cases[] = {
      {"\r\r\rX", 0, std::nullopt, "4:1"},
      {"\r\r\r7", 0, 7, "4:1"},
      {"\r\r\r  -7 ", 0, -7, "4:3"},
      {"\r\r\n\r\r123456789", 0, 123456789, "5:1"},
      {"\n\r\r\r\n\rX", 0, std::nullopt, "6:1"},
      {"a\r\r\rX", 1, std::nullopt, "4:1"},
      {"a\r\r\rX", 2, std::nullopt, "4:1"},
  };
  for (const CrCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    OpenBytes(file_, c.bytes);
    for (int i = 0; i < c.skipped_lines; ++i) SkipLine(file_);
    EXPECT_EQ(ReadInteger(file_), c.value.value_or(0));
    EXPECT_EQ(TakeIoResult(), c.value ? 0 : kErrorBadNumber);
    EXPECT_EQ(LineAndColumn(file_), c.where);
  }
  // After a token the run is counted the same way.
  OpenBytes(file_, "5\r\r\r\rx");
  EXPECT_EQ(ReadInteger(file_), 5);
  EXPECT_EQ(ReadInteger(file_), 0);
  EXPECT_EQ(TakeIoResult(), kErrorBadNumber);
  EXPECT_EQ(LineAndColumn(file_), "5:1");
}

TEST_F(TextReaderTest, BeforeAnyTokenTheLocationIsTheReadPosition) {
  OpenBytes(file_, "ab\r\n  7 x\r\n");
  EXPECT_EQ(LineAndColumn(file_), "1:1");
  EXPECT_EQ(ReadText(file_, 255).View(), "ab");
  // Reading text sets no token mark, so the location still follows the read position, now behind
  // "ab".
  EXPECT_EQ(LineAndColumn(file_), "1:3");
  SkipLine(file_);
  EXPECT_EQ(LineAndColumn(file_), "2:1");
  EXPECT_EQ(ReadInteger(file_), 7);
  SkipLine(file_);
  EXPECT_EQ(LineAndColumn(file_), "2:3");  // the token's place, not the position
}

// The pending error's location reaches the run-time error line; CheckIo writes it to standard
// output, sent to standard error here for the death test to see.
void CheckIoOnStandardError() {
  ::dup2(2, 1);
  CheckIo();
}

TEST_F(TextReaderDeathTest, PendingErrorsCarryTheirLocation) {
  OpenBytes(file_, "1\r\n  2 x7\r\n");
  ReadInteger(file_);
  ReadInteger(file_);
  ReadInteger(file_);
  EXPECT_EXIT(CheckIoOnStandardError(), testing::ExitedWithCode(106),
              "Runtime error 106 at .*/input\\.txt:2:5\\.");
  // CheckIo ended only the child process of the death test; here the error is still pending and
  // has to be cleared.
  TakeIoResult();
  CloseText(file_);
  // The error of a closed file carries the read position, which the close keeps: x7 took columns 5
  // and 6, so it is 2:7.
  ReadInteger(file_);
  EXPECT_EXIT(CheckIoOnStandardError(), testing::ExitedWithCode(104),
              "Runtime error 104 at .*/input\\.txt:2:7\\.");
  TakeIoResult();
  // A failed open has no position to report, so its message names the action and the path.
  OpenRead(file_, PathOf("missing.txt"));
  EXPECT_EXIT(CheckIoOnStandardError(), testing::ExitedWithCode(2),
              "Runtime error 002 at open .*/missing\\.txt\\.");
}

TEST_F(TextReaderDeathTest, ReadErrorsBecomeThePendingErrorAndEndTheFile) {
  int directory = ::open(directory_.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(directory, 0);
  // A directory can stand in for the standard input, but reading from it fails, which gives a read
  // error without a faulty disk.
  StandardInputFrom redirect(directory);
  ::close(directory);
  OpenRead(file_, "");
  EXPECT_EQ(ReadInteger(file_), 0);
  // The location starts with a colon because the standard input was opened under an empty name.
  EXPECT_EXIT(CheckIoOnStandardError(), testing::ExitedWithCode(5), "Runtime error 005 at :1:1\\.");
  EXPECT_EQ(TakeIoResult(), 5);
  // The error has been taken, so this end test really runs: it finds the file ended and does not
  // ask the host again, which would raise the error a second time.
  EXPECT_TRUE(AtEnd(file_));
  EXPECT_EQ(TakeIoResult(), 0);
  CloseText(file_);
}

// One sequence of every operation, written so that each byte of it can be put on a block
// boundary. It starts on line 2, after a padding line that shifts it.
constexpr std::string_view kScriptBytes =
    "12345 -678\r\n"
    "abcdefghij\r\n"
    "  \t 9\t \r\n"
    "\n"
    "00000000000000000000000000000042"
    "99 $7fffffff\r"
    "line two\n"
    "\r\n"
    "  1.25e1 x\x1A"
    "77\r\n";

// The run of zeros and 42 is exactly 32 bytes, so the 99 attached to it is a token of its own at
// column 33. The last 0 is at 9:11, the place of the end mark where the search for a value
// stopped.
constexpr std::string_view kScriptLog =
    "12345 at 2:1\n"
    "-678 at 2:7\n"
    "AtLineEnd yes\n"
    "[abcd]\n"
    "[efghij]\n"
    "AtLineEnd yes\n"
    "SeekLineEnd no\n"
    "AtLineEnd no\n"
    "9 at 4:5\n"
    "SeekLineEnd yes\n"
    "42 at 6:1\n"
    "99 at 6:33\n"
    "2147483647 at 6:36\n"
    "AtLineEnd yes\n"
    "[line two]\n"
    "AtLineEnd yes\n"
    "[]\n"
    "+4002:c800000000000000 at 9:3\n"  // 12.5
    "0 at 9:10\n"
    "error 106\n"
    "AtEnd yes\n"
    "SeekEnd yes\n"
    "0 at 9:11\n"
    "[]\n"
    "error 0\n"
    "AtLineEnd yes\n"
    "AtEnd yes\n";

std::string Padding(std::size_t size) {
  return std::string(size - 2, 'x') + "\r\n";
}

std::string RunScript(TextFile& file) {
  std::string log;
  auto integer = [&] {
    // A statement of its own, so that the read has finished before the location is asked for.
    std::int32_t value = ReadInteger(file);
    log += std::to_string(value) + " at " + LineAndColumn(file) + "\n";
  };
  auto real = [&] {
    Extended value = ReadReal(file);
    log += RealBits(value) + " at " + LineAndColumn(file) + "\n";
  };
  auto text = [&](std::size_t capacity) {
    log.append("[").append(ReadText(file, capacity).View()).append("]\n");
  };
  // The end test runs in the caller as the argument `result`, so its skip happens at that point of
  // the script.
  auto test = [&](const char* name, bool result) {
    log += std::string(name) + (result ? " yes\n" : " no\n");
  };
  auto error = [&] { log += "error " + std::to_string(TakeIoResult()) + "\n"; };

  // Passes the padding line, whatever its length.
  SkipLine(file);
  integer();
  integer();
  test("AtLineEnd", AtLineEnd(file));
  SkipLine(file);
  // Takes only "abcd", so the next text read has to go on inside the same line.
  text(4);
  text(255);
  test("AtLineEnd", AtLineEnd(file));
  SkipLine(file);
  test("SeekLineEnd", SeekLineEnd(file));
  test("AtLineEnd", AtLineEnd(file));
  integer();
  test("SeekLineEnd", SeekLineEnd(file));
  // SeekLineEnd stopped before the CR LF, so this read passes that line end and the empty line
  // before it finds the 42.
  integer();
  integer();
  integer();
  test("AtLineEnd", AtLineEnd(file));
  SkipLine(file);
  text(255);
  SkipLine(file);
  test("AtLineEnd", AtLineEnd(file));
  text(255);
  SkipLine(file);
  real();
  integer();
  // Clears the 106 of the x. With it pending, the end tests below would be true without looking at
  // the file.
  error();
  test("AtEnd", AtEnd(file));
  test("SeekEnd", SeekEnd(file));
  integer();
  text(255);
  error();
  // Called at the end mark, where it must not move: the "77" and the line end behind it stay
  // hidden from the two tests that follow.
  SkipLine(file);
  test("AtLineEnd", AtLineEnd(file));
  test("AtEnd", AtEnd(file));
  return log;
}

TEST_F(TextReaderTest, ScriptReadsTheSameWithEveryByteOnABlockBoundary) {
  OpenBytes(file_, Padding(2) + std::string(kScriptBytes));
  // An assertion, because the shifted runs below say nothing about boundaries if the script
  // already fails without one.
  ASSERT_EQ(RunScript(file_), kScriptLog);
  // At the first offset the script ends one byte before the block does, and at the last it starts
  // two bytes into the next block, so in between the boundary passes over each of its bytes.
  for (std::size_t start = kReadBlockSize - kScriptBytes.size() - 1; start <= kReadBlockSize + 2;
       ++start) {
    SCOPED_TRACE(testing::Message() << "script at offset " << start);
    OpenBytes(file_, Padding(start) + std::string(kScriptBytes));
    EXPECT_EQ(RunScript(file_), kScriptLog);
  }
}

TEST_F(TextReaderTest, ScriptReadsTheSameFromStandardInputInDribbles) {
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  std::string bytes = Padding(2) + std::string(kScriptBytes);
  // Writes from a thread of its own while the script reads, so that the reader has to wait for
  // bytes in the middle of tokens and lines.
  std::thread writer([&] {
    for (char byte : bytes) {  // one byte per write, so reads come back short
      EXPECT_EQ(::write(pipe_ends[1], &byte, 1), 1);
      ::usleep(20);
    }
    ::close(pipe_ends[1]);
  });
  {
    // From here descriptor 0 is the pipe's read end, and it is the only one left once the original
    // is closed.
    StandardInputFrom redirect(pipe_ends[0]);
    ::close(pipe_ends[0]);
    OpenRead(file_, "");
    EXPECT_EQ(TakeIoResult(), 0);
    EXPECT_EQ(RunScript(file_), kScriptLog);
    CloseText(file_);
    EXPECT_EQ(TakeIoResult(), 0);
    EXPECT_NE(::fcntl(0, F_GETFD), -1);  // closing left the standard input open
    // The join comes before `redirect` is destroyed, because a write to a pipe that has no read
    // end left would end the process with SIGPIPE.
    writer.join();  // the pipe holds what the script leaves unread behind the end mark
  }
}

TEST_F(TextReaderTest, CrLfSplitByABoundaryIsOneLineEnd) {
  // The 5 and the blanks fill all but one byte of the block, so the CR is its last byte and the LF
  // the first of the next block.
  std::string bytes = std::string("5").append(kReadBlockSize - 2, ' ') + "\r\n8\r\n";
  // The y characters stop one byte short of the end of the second block, which puts the second CR
  // on its last byte.
  bytes += std::string(2 * kReadBlockSize - 1 - bytes.size(), 'y') + "\r\n9";
  OpenBytes(file_, bytes);
  EXPECT_EQ(ReadInteger(file_), 5);
  EXPECT_TRUE(SeekLineEnd(file_));  // at the block's last byte
  EXPECT_EQ(ReadInteger(file_), 8);
  EXPECT_EQ(LineAndColumn(file_), "2:1");
  SkipLine(file_);
  EXPECT_EQ(ReadText(file_, 255).View(), std::string(255, 'y'));
  SkipLine(file_);  // its CR ends the second block, its LF begins the third
  EXPECT_EQ(ReadInteger(file_), 9);
  EXPECT_EQ(LineAndColumn(file_), "4:1");
}

TEST_F(TextReaderTest, TokensAndTextStraddleABoundary) {
  // "123" ends the first block and "45" begins the second, so the token has to be put together
  // from both.
  std::string bytes = std::string(kReadBlockSize - 3, ' ') + "12345 ";
  // Blanks up to 32 bytes before the end of the second block, so that the next token reaches its
  // limit and the block's end at the same byte.
  bytes += std::string(2 * kReadBlockSize - 32 - bytes.size(), ' ');
  bytes += std::string(30, '0') + "12" + "34\r\n";
  OpenBytes(file_, bytes);
  EXPECT_EQ(ReadInteger(file_), 12345);
  EXPECT_EQ(ReadInteger(file_), 12);  // 32 bytes ending the second block
  EXPECT_EQ(ReadInteger(file_), 34);
  // There is no line end before it, so the column is the offset plus one.
  EXPECT_EQ(LineAndColumn(file_), "1:" + std::to_string(2 * kReadBlockSize + 1));

  // The y characters and CR LF leave three bytes in the block, which take "abc". The read of "cde"
  // therefore takes one byte from this block and two from the next.
  OpenBytes(file_, std::string(kReadBlockSize - 5, 'y') + "\r\nabcdefgh\r\n");
  SkipLine(file_);
  EXPECT_EQ(ReadText(file_, 2).View(), "ab");
  EXPECT_EQ(ReadText(file_, 3).View(), "cde");
  EXPECT_EQ(ReadText(file_, 255).View(), "fgh");
  EXPECT_TRUE(AtLineEnd(file_));
}

TEST_F(TextReaderTest, EndMarkRightAfterABoundaryEndsTheFile) {
  OpenBytes(file_, std::string(kReadBlockSize - 3, ' ') +
                       "123\x1A"
                       "45");
  // The token ends on the block's last byte, so only the next block can show that the mark, and
  // not another digit, follows it.
  EXPECT_EQ(ReadInteger(file_), 123);
  EXPECT_TRUE(AtEnd(file_));
  EXPECT_TRUE(AtLineEnd(file_));
  SkipLine(file_);
  EXPECT_EQ(ReadText(file_, 255).View(), "");
  EXPECT_EQ(ReadInteger(file_), 0);
  EXPECT_EQ(TakeIoResult(), 0);
}

// A line of values read by ReadLineIntegers and by the plain loop it stands for must give the
// same values, locations, errors and read position, wherever the block boundary falls.
std::string LineLoopLog(TextFile& file, bool with_primitive, std::size_t limit) {
  std::string log;
  std::size_t taken = 0;
  auto take = [&](std::int32_t value) {
    // Takes the error of the read just made, so that a bad token ends this line but not the reads
    // of the next one.
    std::uint16_t error = TakeIoResult();
    log += std::to_string(value) + " at " + LineAndColumn(file);
    log += error == 0 ? "\n" : " error " + std::to_string(error) + "\n";
    // A value with an error is not counted. The count goes on over all lines, so once it has
    // reached the limit each further line stops after one value.
    return error == 0 && ++taken < limit;
  };
  for (int line = 0; line < 8 && !AtEnd(file); ++line) {
    bool whole = true;
    if (with_primitive) {
      whole = ReadLineIntegers(file, take);
    } else {
      while (!AtLineEnd(file)) {
        if (!take(ReadInteger(file))) {
          whole = false;
          break;
        }
      }
    }
    log += whole ? "line end\n" : "stopped\n";
    // Shows up to 20 bytes from the read position, so the logs differ if one way of reading has
    // consumed more than the other.
    log.append("next [").append(ReadText(file, 20).View()).append("]\n");
    SkipLine(file);
  }
  return log;
}

std::string LineLoopBytes() {
  std::string bytes = "5 6 7\n";
  for (int i = 0; i < 600; ++i) {
    // Mostly numbers of one to three digits, with rarer forms mixed in below: signs, tabs, double
    // blanks, and values of seven digits and more.
    bytes.append(" ").append(std::to_string(i * 37 % 1000));
    if (i % 97 == 7) bytes += " -12 +7\t9  10 12345678 1234567 -1234567 +1234567";
    // The 72 digits read as three values, 0, 0 and 42, since a token is cut after 32 bytes.
    if (i % 113 == 11) bytes.append(" ").append(70, '0').append("42 0000000");
    if (i % 131 == 3) bytes += " 2147483647 -2147483648 007";
  }
  bytes += " \n3 4\r\n";
  for (int i = 0; i < 400; ++i) {
    // The shift is by 0, 6, 12 or 18 bits in turn, so numbers of up to seven digits stand next to
    // much shorter ones.
    bytes.append(" ").append(std::to_string(i * 104729 % 9999999 >> (i % 4 * 6)));
  }
  bytes += "\n";
  for (int i = 0; i < 90; ++i) bytes.append(" ").append(std::to_string(i % 10));
  // The only bad token of the data, behind 90 good values; the 8 after it shows where reading goes
  // on.
  bytes += " 1x2 8\r";
  bytes += "1 2 3\r\n\r\n";
  for (int i = 0; i < 90; ++i) bytes += std::to_string(i) + " ";
  // The last line has no line end, only the mark, so the loop must stop there and leave the 9
  // unread.
  bytes += "2 \x1A 9";
  return bytes;
}

TEST_F(TextReaderTest, LineIntegersReadAsThePlainLoopAcrossBlockBoundaries) {
  const std::string line = LineLoopBytes();
  for (std::size_t limit : {std::size_t{1000000}, std::size_t{37}, std::size_t{150}}) {
    OpenBytes(file_, line);
    const std::string expected = LineLoopLog(file_, false, limit);
    // Only the run without an early stop gets as far as 1x2. With a limit of 37 or 150 the loop
    // leaves that line after its first value.
    ASSERT_EQ(expected.find("error 106") != std::string::npos, limit > 1000);
    OpenBytes(file_, line);
    EXPECT_EQ(LineLoopLog(file_, true, limit), expected);
    for (std::size_t start = kReadBlockSize - line.size() - 1; start <= kReadBlockSize + 2;
         start += 7) {
      SCOPED_TRACE(testing::Message() << "line at offset " << start << ", limit " << limit);
      OpenBytes(file_, Padding(start) + line);
      SkipLine(file_);
      // The plain loop runs again at each offset, because the padding line raises every line
      // number in the log by one.
      const std::string plain = LineLoopLog(file_, false, limit);
      OpenBytes(file_, Padding(start) + line);
      SkipLine(file_);
      EXPECT_EQ(LineLoopLog(file_, true, limit), plain);
    }
  }
}

TEST_F(TextReaderTest, LineIntegersStopWhereTheCallbackSays) {
  std::string line;
  for (int i = 1; i <= 100; ++i) line += std::to_string(i) + " ";
  OpenBytes(file_, line + "\n");
  std::int32_t last = 0;
  EXPECT_FALSE(ReadLineIntegers(file_, [&](std::int32_t value) {
    // Values read in bulk must still arrive one by one and in order: the callback refuses 70, so
    // it must not be called with 71.
    last = value;
    return value < 70;
  }));
  EXPECT_EQ(last, 70);
  // The find gives the index of the blank before 70; one more is the token, and another one turns
  // the index into a column.
  EXPECT_EQ(LineAndColumn(file_), "1:" + std::to_string(line.find(" 70 ") + 2));
  EXPECT_EQ(ReadInteger(file_), 71);
}

TEST_F(TextReaderDeathTest, LineIntegersEndTheRunOnAPendingError) {
  std::string line = "x";
  for (int i = 0; i < 100; ++i) line += " 2";
  OpenBytes(file_, line + "\n");
  // Leaves 106 pending for the x at 1:1, so the end test in ReadLineIntegers is true at once and
  // only its error check keeps that from passing as a line end.
  EXPECT_EQ(ReadInteger(file_), 0);
  auto read_line = [&] {
    ::dup2(2, 1);
    ReadLineIntegers(file_, [](std::int32_t) { return true; });
  };
  EXPECT_EXIT(read_line(), testing::ExitedWithCode(106),
              "Runtime error 106 at .*/input\\.txt:1:1\\.");
  // The run ended in the child process only; here the error is untouched and the 2 after the x is
  // still unread.
  EXPECT_EQ(TakeIoResult(), kErrorBadNumber);
  EXPECT_EQ(ReadInteger(file_), 2);
}

// Groups of values read by ReadIntegerGroups and by the plain loop it stands for must give the
// same values, locations, errors and read position, wherever the block boundary falls.
std::string GroupLoopLog(TextFile& file, bool with_primitive, std::size_t limit) {
  std::string log;
  std::size_t taken = 0;
  auto take = [&](const std::int32_t(&group)[3]) {
    // Every third group leaves its error pending for the reads after it.
    const std::uint16_t error = taken % 3 == 1 ? pending_io_error : TakeIoResult();
    for (const std::int32_t value : group) log += std::to_string(value) + " ";
    log += "at " + LineAndColumn(file);
    log += error == 0 ? "\n" : " error " + std::to_string(error) + "\n";
    // As if `take` had read another file and failed.
    if (taken % 7 == 3 && !IoErrorPending()) RaiseIoError(kErrorNotOpen, "elsewhere");
    // The limit counts groups and is what ends the loop: at the end of the file missing values are
    // read as 0, and no end test is made.
    return ++taken < limit;
  };
  // The full range of the type, so that no value ends the run and the logs can be compared to the
  // end.
  constexpr std::int32_t kLo = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kHi = std::numeric_limits<std::int32_t>::max();
  if (with_primitive) {
    ReadIntegerGroups<3>(file, kLo, kHi, take);
  } else {
    std::int32_t group[3];
    do {
      for (std::int32_t& value : group) value = CheckRange(ReadInteger(file), kLo, kHi, file);
    } while (take(group));
  }
  log.append("next [").append(ReadText(file, 20).View()).append("]\n");
  // An error still pending at the end is part of the comparison too.
  return log + "pending " + std::to_string(TakeIoResult()) + "\n";
}

std::string GroupLoopBytes() {
  std::string bytes;
  for (int i = 0; i < 700; ++i) {
    // Gives values from -32768 to 32767, three to a line.
    bytes.append(std::to_string(i * 7919 % 65536 - 32768)).append(i % 3 == 2 ? "\r\n" : " ");
    if (i % 97 == 7) bytes += "12345678 +7\t-123456789 ";
    if (i % 113 == 11) bytes.append(70, '0').append("42\n");
    // After a bad value the rest of its group is 0 and consumes nothing. The first one follows
    // -9011, so that group is -9011 0 0, and the next value read from the file is in the middle of
    // a line.
    if (i % 131 == 3) bytes += "1x2 ";
  }
  return bytes + "5\x1A 6";
}

TEST_F(TextReaderTest, IntegerGroupsReadAsThePlainLoopAcrossBlockBoundaries) {
  const std::string groups = GroupLoopBytes();
  // A limit of 1000 groups is more than the data holds, so that run goes past the end mark; the
  // other two stop inside the data.
  for (std::size_t limit : {std::size_t{1000}, std::size_t{31}, std::size_t{200}}) {
    OpenBytes(file_, groups);
    const std::string expected = GroupLoopLog(file_, false, limit);
    // Holds for the limit of 31 as well, since the first 1x2 comes right after the fourth number.
    ASSERT_NE(expected.find("error 106"), std::string::npos);
    ASSERT_EQ(expected.find("5 0 0 at") != std::string::npos, limit == 1000);  // the end
    OpenBytes(file_, groups);
    EXPECT_EQ(GroupLoopLog(file_, true, limit), expected);
    for (std::size_t start = kReadBlockSize - groups.size() - 1; start <= kReadBlockSize + 2;
         start += 37) {
      SCOPED_TRACE(testing::Message() << "groups at offset " << start << ", limit " << limit);
      OpenBytes(file_, Padding(start) + groups);
      SkipLine(file_);
      // Repeated at each offset, because the padding line shifts the line numbers in the log.
      const std::string plain = GroupLoopLog(file_, false, limit);
      OpenBytes(file_, Padding(start) + groups);
      SkipLine(file_);
      EXPECT_EQ(GroupLoopLog(file_, true, limit), plain);
    }
  }
}

TEST_F(TextReaderDeathTest, IntegerGroupsEndTheRunAtTheValueOutOfTheRange) {
  OpenBytes(file_, "0 1 2 3\r\n4 5 32768\r\n7 8 9\r\n");
  EXPECT_EQ(ReadInteger(file_), 0);  // the file is read before the child shares its offset
  std::vector<std::int32_t> taken;
  const auto read_groups = [&](std::size_t groups) {
    ReadIntegerGroups<3>(file_, -32768, 32767, [&](const std::int32_t(&group)[3]) {
      taken.insert(taken.end(), group, group + 3);
      // `taken` keeps growing over the calls, so the bound is on all the values taken so far.
      return taken.size() < 3 * groups;
    });
  };
  // The first group 1 2 3 is accepted; the second holds 32768, one above the range, so the run
  // ends at 2:5 although five groups were asked for.
  EXPECT_EXIT(
      {
        ::dup2(2, 1);
        read_groups(5);
      },
      testing::ExitedWithCode(201), "Runtime error 201 at .*/input\\.txt:2:5\\.");
  // The child had its own copy of `taken` and of the reader, so here the list is empty and reading
  // goes on right after the 0.
  read_groups(1);
  EXPECT_EQ(taken, (std::vector<std::int32_t>{1, 2, 3}));
  // Exactly one group was consumed: the 4 that begins the next one is still there.
  EXPECT_EQ(ReadInteger(file_), 4);
}

}  // namespace
}  // namespace testlib
