// The grading manifest written and read back, and one of the first format read as its grade
// files' tasks and working directories.
#include "tools/contest/grading/grade_manifest.h"

#include <gtest/gtest.h>

namespace contest {
namespace {

TEST(GradeManifest, ReadsBackWhatItWrote) {
  GradeManifest written;
  written.contest_dir = "/srv/contest";
  written.AddTask("ANSWERS");
  written.AddTask("MAXROUTE");
  // This repeat, like that of the first directory below, must add no second line to the bytes.
  written.AddTask("ANSWERS");
  written.AddWorkDir("/work/a\\b\nc");
  written.AddWorkDir("/work/d\r");
  written.AddWorkDir("/work/a\\b\nc");
  const std::string bytes = GradeManifestBytes(written);
  EXPECT_EQ(bytes,
            "contest grade run manifest 2\ncontest /srv/contest\ntask ANSWERS\ntask MAXROUTE\n"
            "workdir /work/a\\\\b\\nc\nworkdir /work/d\\r\n");
  std::string failure;
  EXPECT_EQ(ParseGradeManifest(bytes, failure), written) << failure;
}

TEST(GradeManifest, ReadsTheFirstFormatAsItsGradeFiles) {
  std::string failure;
  // The second path holds a backslash and an n, which must come back as a real line feed. The
  // inode is the largest unsigned 64-bit number and has to be accepted. The last grade file
  // repeats a task and a directory already named, so two of each remain.
  const std::optional<GradeManifest> manifest = ParseGradeManifest(
      "contest grade run manifest 1\n"
      "graded 2049 18446744073709551615 123 1700000000123456789 /w/a/ROUTE.grd\n"
      "unfinished /w/b\\nx/ANSWERS.grd\n"
      "graded 1 2 3 4 /w/b\\nx/ROUTE.grd\n",
      failure);
  ASSERT_TRUE(manifest) << failure;
  EXPECT_EQ(manifest->contest_dir, "");
  EXPECT_EQ(manifest->tasks, (std::vector<std::string>{"ROUTE", "ANSWERS"}));
  EXPECT_EQ(manifest->work_dirs, (std::vector<std::string>{"/w/a", "/w/b\nx"}));
}

TEST(GradeManifest, RefusesWhatItDidNotWrite) {
  const std::string first = "contest grade run manifest 1\n";
  const std::string second = "contest grade run manifest 2\n";
  // Among the cases: a number missing before the path, a number too large for 64 bits, an empty
  // path, an unknown escape, a missing suffix, a repeated contest line and a last line without its
  // end. The empty text never enters the parsing loop and is refused by the final check.
  for (const std::string& bytes :
       {std::string(), std::string("standings\n"), first + "graded 1 2 3 /x\n",
        first + "graded 1 2 3 x4 /x\n", first + "unfinished /x", first + "unfinished \n",
        first + "unfinished /x\\q\n", first + "graded 1 2 3 99999999999999999999 /x.grd\n",
        first + "unfinished /x/ROUTE\n", second, second + "workdir \n",
        second + "contest /a\ncontest /b\n", second + "tasks A\n", second + "task A"}) {
    // Declared per case, so the text checked below comes from this case.
    std::string failure;
    EXPECT_FALSE(ParseGradeManifest(bytes, failure)) << bytes;
    EXPECT_FALSE(failure.empty());
  }
}

}  // namespace
}  // namespace contest
