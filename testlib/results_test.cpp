/*
 * Tests number formatting, the cutting and comparing of short texts, and the recording of
 * verdicts. The recording tests work on the global Task and CurrentTest, and set CurrentTest back
 * to 0 when done.
 */
#include "testlib/results.h"

#include <gtest/gtest.h>

#include <string>

#include "testlib/run_state.h"
#include "testlib/short_text.h"

namespace testlib {
namespace {

TEST(IntToText, DecimalWithoutPadding) {
  const std::pair<std::int32_t, std::string_view> cases[] = {
      {0, "0"}, {-7, "-7"}, {42, "42"}, {2147483647, "2147483647"}, {INT32_MIN, "-2147483648"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(IntToText(value).View(), text) << value;
}

TEST(ShortText, LongerTextsKeepTheirFirstBytes) {
  const std::string hundred(100, 'x');
  Message message = ShortText<255>(hundred);
  EXPECT_EQ(message.Length(), 80u);
  ShortText<5> answer = std::string_view("abcdefgh");
  EXPECT_EQ(answer.View(), "abcde");
  // 250 bytes leave room for five more, so only 01234 of the second text survives.
  ShortText<255> joined = ShortText<255>(std::string(250, 'a')) + "0123456789";
  EXPECT_EQ(joined.Length(), 255u);
  EXPECT_EQ(joined.View().substr(250), "01234");
}

TEST(ShortText, EqualByLengthAndBytes) {
  EXPECT_TRUE(ShortText<5>("ab") == ShortText<255>("ab"));
  EXPECT_FALSE(ShortText<5>("ab") == ShortText<255>("ab "));
  // The explicit length keeps the zero byte as content; read as a C string it would be empty, and
  // the two texts would be equal.
  EXPECT_FALSE(ShortText<5>("") == ShortText<255>(std::string_view("\0", 1)));
}

TEST(Recording, LaterCallsOverwriteAndMessagesAreCut) {
  CurrentTest = 4;
  SetPoints(2, 7);
  SetPoints(2, 3);
  EXPECT_EQ(Task.Points[2][4], 3);
  SetMessage(3, ShortText<255>(std::string(100, 'm')));
  EXPECT_EQ(Task.Messages[3][4].View(), std::string(80, 'm'));
  SetMessage(3, "HELYES");
  EXPECT_EQ(Task.Messages[3][4].View(), "HELYES");
  CurrentTest = 0;
}

TEST(Recording, QuestionOutsideOneToThreeIsARangeError) {
  // A valid test number, so that the question is what fails the check.
  CurrentTest = 1;
  // The call runs in a child process, so the exit does not end the test program. The pattern is
  // empty because the error line goes to standard output, while the pattern is matched against
  // standard error.
  EXPECT_EXIT(SetPoints(4, 1), ::testing::ExitedWithCode(201), "");
  EXPECT_EXIT(SetMessage(0, "x"), ::testing::ExitedWithCode(201), "");
  CurrentTest = 0;
}

}  // namespace
}  // namespace testlib
