// The run manifest written and read back, and what it says of a grade file.
#include "tools/contest/grading/grade_manifest.h"

#include <gtest/gtest.h>

namespace contest {
namespace {

TEST(GradeManifest, ReadsBackWhatItWroteAndJudgesGradeFiles) {
  const FileIdentity read{2049, 18446744073709551615u, 123, 1700000000123456789u};
  GradeManifest written;
  written.Graded("/work/a\\b\nc/TASK.grd", read);
  written.Unfinished("/work/d\r/TASK.grd");
  std::string failure;
  std::optional<GradeManifest> manifest = GradeManifest::Parse(written.Bytes(), failure);
  ASSERT_TRUE(manifest) << failure;
  EXPECT_EQ(manifest->Bytes(), written.Bytes());

  FileIdentity rewritten = read;
  rewritten.mtime_ns += 1;
  FileIdentity swapped = read;
  swapped.inode += 1;
  EXPECT_EQ(manifest->EarlierRun("/work/a\\b\nc/TASK.grd", read), std::nullopt);
  EXPECT_EQ(manifest->EarlierRun("/work/a\\b\nc/TASK.grd", rewritten),
            "grade file written after the last contest grade into this output directory; run "
            "contest grade again, or contest standings into a new output directory");
  EXPECT_EQ(manifest->EarlierRun("/work/a\\b\nc/TASK.grd", swapped),
            "grade file from an earlier run: not the file the last grade run read");
  EXPECT_EQ(manifest->EarlierRun("/work/d\r/TASK.grd", read),
            "grade file from an earlier run: the last grade run ended before this job finished");
  EXPECT_EQ(manifest->EarlierRun("/work/e/TASK.grd", read),
            "grade file from an earlier run: not written by the last grade run");
}

TEST(GradeManifest, RefusesWhatItDidNotWrite) {
  const std::string first = "contest grade run manifest 1\n";
  for (const std::string& bytes :
       {std::string(), std::string("standings\n"), first + "graded 1 2 3 /x\n",
        first + "graded 1 2 3 x4 /x\n", first + "unfinished /x", first + "unfinished \n",
        first + "unfinished /x\\q\n", first + "graded 1 2 3 99999999999999999999 /x\n"}) {
    std::string failure;
    EXPECT_FALSE(GradeManifest::Parse(bytes, failure)) << bytes;
    EXPECT_FALSE(failure.empty());
  }
}

}  // namespace
}  // namespace contest
