/*
 * Pins down how MessageToUtf8, SanitizedUtf8 and HtmlEscaped treat bytes, by comparing each result
 * with an exact expected string. Messages are read through the mixed code pages, while names count
 * as UTF-8 and get one U+FFFD per bad byte, so a cut sequence of two bytes gives two.
 */
#include "tools/contest/standings/code_page.h"

#include <gtest/gtest.h>

namespace contest {
namespace {

// The checkers' fixed texts, each in the code page it is written in, read as the words they
// are. The expected texts are UTF-8.
TEST(CodePage, ReadsBothCodePagesOfTheFixedTexts) {
  struct Case {
    std::string_view bytes;
    std::string_view shown;
  };
  // A \x escape takes in every hex digit after it, so a new text with a letter from a to f or a
  // digit right behind such a byte needs its literal split there.
  const Case cases[] = {
      {"HIBA: Output form\xE1tum hiba", "HIBA: Output form\u00e1tum hiba"},
      {"HIBA: Nincs output \xE1llom\xE1ny", "HIBA: Nincs output \u00e1llom\u00e1ny"},
      {"HIBA: nincs EXE \xE1llom\xE1ny!", "HIBA: nincs EXE \u00e1llom\u00e1ny!"},
      {"HIBA: Id\xF5limit t\xFAll\xE9p\xE9s", "HIBA: Id\u0151limit t\u00fall\u00e9p\u00e9s"},
      {"HIBA: \x90rv\x82nytelen v\xA0ros sorsz\xA0m: 7",
       "HIBA: \u00c9rv\u00e9nytelen v\u00e1ros sorsz\u00e1m: 7"},
      {"HIBA: Az intervallumoknak nincs k\x94z\x94s pontjuk!",
       "HIBA: Az intervallumoknak nincs k\u00f6z\u00f6s pontjuk!"},
      {"HIBA: A helyes eredm\x82ny 4 \x82s nem 5", "HIBA: A helyes eredm\u00e9ny 4 \u00e9s nem 5"},
      {"HELYES", "HELYES"},
  };
  for (const Case& c : cases) EXPECT_EQ(MessageToUtf8(c.bytes), c.shown);
}

TEST(CodePage, ControlBytesBecomeReplacementCharacters) {
  // The length 6 is given because a view made from the bare literal would stop at the NUL and test
  // only the "a".
  EXPECT_EQ(MessageToUtf8(std::string_view("a\0b\tc\x7F", 6)),
            "a\ufffd"
            "b\ufffd"
            "c\ufffd");
}

TEST(CodePage, KeepsValidUtf8AndReplacesTheRest) {
  EXPECT_EQ(SanitizedUtf8("\u00e9va \u20ac \U0001F600"), "\u00e9va \u20ac \U0001F600");
  EXPECT_EQ(SanitizedUtf8("a\xE9z"), "a\ufffdz");                  // a lone ISO-8859-2 byte
  EXPECT_EQ(SanitizedUtf8("\xC0\xAF"), "\ufffd\ufffd");            // overlong
  EXPECT_EQ(SanitizedUtf8("\xED\xA0\x80"), "\ufffd\ufffd\ufffd");  // surrogate
  EXPECT_EQ(SanitizedUtf8("\xE2\x82"), "\ufffd\ufffd");            // cut short
}

TEST(CodePage, EscapesMarkup) {
  EXPECT_EQ(HtmlEscaped("<b a=\"1\">&'x'</b>"),
            "&lt;b a=&quot;1&quot;&gt;&amp;&#39;x&#39;&lt;/b&gt;");
}

}  // namespace
}  // namespace contest
