// The part files' names, scripts and run ids.
#include "tools/contest/standings/page_parts.h"

#include <gtest/gtest.h>

namespace contest {
namespace {

// A fragment reaches the page as its bytes: what a template literal would read otherwise is
// escaped, and nothing else.
TEST(PartScript, EscapesWhatATemplateLiteralWouldRead) {
  struct Case {
    std::string fragment;
    std::string literal;
  };
  const Case cases[] = {
      {"<td class=\"all\">1</td>\n", "`<td class=\"all\">1</td>\n`"},
      {"a`b", "`a\\`b`"},
      {"C:\\dir\\u0041", "`C:\\\\dir\\\\u0041`"},
      {"${document.title}", "`\\${document.title}`"},
      {"$ {x} $", "`$ {x} $`"},
      {"end$", "`end$`"},
      {"line\r\nnext", "`line\\r\nnext`"},
      {"</script><!--", "`</script><!--`"},
      {"\xC3\xA1\xE2\x80\xA8", "`\xC3\xA1\xE2\x80\xA8`"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PartScript("sheets", "0123456789abcdef", 7, {c.fragment}),
              "standingsPart(\"0123456789abcdef\", \"sheets\", 7, [" + c.literal + "]);\n")
        << c.fragment;
  }
  EXPECT_EQ(PartScript("matrix", "0123456789abcdef", 1, {"a", "b"}),
            "standingsPart(\"0123456789abcdef\", \"matrix\", 1, [`a`,\n`b`]);\n");
}

TEST(PartFileName, NamesThePartsOfEveryRunAndNothingElse) {
  EXPECT_EQ(PartFileName(kSheetsPart, "0123456789abcdef", 12), "sheets-0123456789abcdef-12.js");
  struct Case {
    const char* name;
    const char* run;  // null for a name that is no part file's
  };
  const Case cases[] = {
      {"sheets-0123456789abcdef-12.js", "0123456789abcdef"},
      {"matrix-fedcba9876543210-1.js", "fedcba9876543210"},
      {"matrix-fedcba9876543210-1.js.tmp-Ab12Cd", "fedcba9876543210"},
      {"matrix-fedcba9876543210-1.js.tmp-Ab12C", nullptr},
      {"sheets-0123456789ABCDEF-1.js", nullptr},
      {"sheets-0123456789abcde-1.js", nullptr},
      {"sheets-0123456789abcdef0-1.js", nullptr},
      {"sheets-0123456789abcdef-.js", nullptr},
      {"sheets-0123456789abcdef-1a.js", nullptr},
      {"sheets-0123456789abcdef-1.jsx", nullptr},
      {"pictures-0123456789abcdef-1.js", nullptr},
      {"notes.txt", nullptr},
      {"..", nullptr},
  };
  for (const Case& c : cases) {
    std::string run = "unchanged";
    EXPECT_EQ(IsPartFileName(c.name, run), c.run != nullptr) << c.name;
    EXPECT_EQ(run, c.run != nullptr ? c.run : "unchanged") << c.name;
  }
}

// The same parts give the same id; any change of a byte, or of where a fragment ends, another.
std::string RunIdOf(const std::vector<std::vector<std::string>>& parts) {
  RunId id;
  for (const std::vector<std::string>& part : parts) id.AddPart(part);
  return id.Text();
}

TEST(RunId, FollowsEveryByteOfTheParts) {
  const std::vector<std::vector<std::string>> parts = {{"<tr>a</tr>", "<tr>b</tr>"}, {"<s>"}};
  const std::string id = RunIdOf(parts);
  EXPECT_EQ(id.size(), 16u);
  EXPECT_EQ(RunIdOf(parts), id);
  const std::vector<std::vector<std::string>> others[] = {
      {{"<tr>a</tr>", "<tr>c</tr>"}, {"<s>"}},
      {{"<tr>a</tr><tr>b</tr>"}, {"<s>"}},
      {{"<tr>a</tr>", "<tr>b</tr>", "<s>"}},
      {{"<tr>a</tr>"}, {"<tr>b</tr>", "<s>"}},
  };
  for (const auto& other : others) EXPECT_NE(RunIdOf(other), id);
}

}  // namespace
}  // namespace contest
