// Errors in words: the value a checker cannot read, quoted from the jury file with what would
// read right.
#include "tools/contest/files/error_words.h"

#include <gtest/gtest.h>

#include "tools/contest/test_support.h"

namespace contest {
namespace {

TEST(ErrorWords, NamesTheValueAndTheFix) {
  struct Case {
    std::string bytes;
    int code;
    long line;
    long column;
    std::string words;
  };
  const Case cases[] = {
      {"1\r\nTASK\r\n2,5\r\n", 106, 3, 1, "malformed number `2,5` (a real uses a point: `2.5`)"},
      {"1\nTASK\n1,5e1 x\n", 106, 3, 1, "malformed number `1,5e1` (a real uses a point: `1.5e1`)"},
      {"7 2.5\r\n", 106, 1, 3, "malformed number `2.5` (a whole number belongs here)"},
      {"1\r\r\r  12x\t9\r\n", 106, 4, 3, "malformed number `12x`"},
      {"1 2\r\n3 40000\r\n", 201, 2, 3, "value out of range `40000`"},
      {"1e5000\r\n", 205, 1, 1, "real number too large `1e5000`"},
      {"1 2\r\n", 106, 1, 4, "malformed number (no value here: the line or the file ends)"},
      {"1\r\n", 106, 7, 1, "malformed number"},  // no such place: the plain words
      {"1\r\n", 2, 1, 1, "no such file or directory"},
  };
  fixtures::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    fixtures::WriteFile(dir / "data", c.bytes);
    EXPECT_EQ(ValueErrorWords(c.code, {dir / "data", c.line, c.column}), c.words);
  }
}

// The place travels at the end of the failure's text as path:line:column, and the words name the
// file without its directory.
TEST(ErrorWords, DescriptionErrorsSayWhereAndWhatEveryCheckerDoes) {
  constexpr auto kOpen = testlib::DescriptionFailure::Kind::kOpen;
  constexpr auto kRead = testlib::DescriptionFailure::Kind::kRead;
  fixtures::TempDir dir;
  fixtures::WriteFile(dir / "verseny.dat", "1\r\nTASK\r\n5,5\r\n");
  // The suffix is part of the joined name, so the text ends in `verseny.dat:3:1`, which points at
  // `5,5`.
  EXPECT_EQ(DescribeDescriptionError({kRead, 106, dir / "verseny.dat:3:1"}),
            "verseny.dat line 3, column 1: malformed number `5,5` (a real uses a point: "
            "`5.5`); every checker stops here with run-time error 106");
  // A failed open ends a checker with exit code 1, not with a run-time error as a failed read
  // does.
  EXPECT_EQ(DescribeDescriptionError({kOpen, 2, "open " + dir / "nothing/verseny.dat"}),
            "verseny.dat cannot be opened: no such file or directory (error 2); every checker "
            "ends with exit code 1");
  // `close x` holds no line and column, so it is quoted as it stands before the words for error 5.
  EXPECT_EQ(DescribeDescriptionError({kRead, 5, "close x"}),
            "verseny.dat: close x: access denied (no permission, read-only, or a directory); "
            "every checker stops here with run-time error 5");
}

}  // namespace
}  // namespace contest
