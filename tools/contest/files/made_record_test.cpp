// The made record written and read back, what it refuses, and how two lists of items differ.
#include "tools/contest/files/made_record.h"

#include <gtest/gtest.h>

namespace contest {
namespace {

// Made-up digests: the parser asks for the right number of hex digits, not for the hash of a real
// file.
const FileDigest kA{3, std::string(64, 'a')};
const FileDigest kB{4, std::string(64, 'b')};

TEST(MadeRecord, ReadsBackWhatItWrote) {
  // The directory holds a backslash and a line end and the note a CR and LF, so every escape is
  // used; one item's name has blanks and no digest.
  const MadeRecord written{"/work/a\\b\nc",
                           {{"ROUTE.exe", kA}, {"the jury's ROUTE.be1", std::nullopt}},
                           {{"ROUTE.ki1", kB}},
                           "checker exit code 106\r\nat ROUTE.ki1"};
  const std::string bytes = MadeRecordBytes(written);
  EXPECT_EQ(bytes, "contest made record 1\nworkdir /work/a\\\\b\\nc\nfrom 3 " + kA.sha256 +
                       " ROUTE.exe\nfrom absent the jury's ROUTE.be1\nmade 4 " + kB.sha256 +
                       " ROUTE.ki1\nnote checker exit code 106\\r\\nat ROUTE.ki1\nend 5\n");
  std::string why;
  EXPECT_EQ(ParseMadeRecord(bytes, why), written) << why;
}

TEST(MadeRecord, RefusesWhatItDidNotWrite) {
  const std::string first = "contest made record 1\nworkdir /w\n";
  const std::string item = "from 3 " + kA.sha256 + " X\n";
  // Among these are a wrong first line, a missing end line, counts too high and too low, a line
  // after the end, a digest run into its name, a short digest, an empty name, a size that is no
  // number, a second workdir, an unknown escape, an unknown key, no workdir at all, and an end
  // line without its line end.
  for (const std::string& bytes :
       {std::string(), std::string("contest made record 2\nworkdir /w\nend 1\n"), first,
        first + "end 2\n", first + item + "end 1\n", first + "end 1\nfrom absent X\n",
        first + "from 3 " + kA.sha256 + "X\nend 2\n", first + "from 3 abc X\nend 2\n",
        first + "from absent \nend 2\n", first + "made x " + kA.sha256 + " X\nend 2\n",
        first + "workdir /v\nend 2\n", first + "note a\\q\nend 2\n", first + "size 3\nend 2\n",
        std::string("contest made record 1\nend 0\n"), first + item + "end 2"}) {
    std::string why;
    EXPECT_FALSE(ParseMadeRecord(bytes, why)) << bytes;
    EXPECT_FALSE(why.empty());
  }
}

TEST(MadeRecord, ChangesSayWhatIsNotAsRecorded) {
  // "gone" is still listed but without a digest, while "unlisted" has left the list; both read as
  // gone. "made" gains a digest and is new, and so is "extra", which was never recorded, though it
  // is absent itself.
  const MadeItems recorded = {
      {"kept", kA}, {"changed", kA}, {"gone", kA}, {"made", std::nullopt}, {"unlisted", kA}};
  const MadeItems now = {
      {"kept", kA}, {"changed", kB}, {"gone", std::nullopt}, {"made", kB}, {"extra", std::nullopt}};
  EXPECT_EQ(ItemChanges(recorded, now),
            (std::vector<std::string>{"changed changed", "gone is gone", "made is new",
                                      "unlisted is gone", "extra is new"}));
  EXPECT_EQ(ItemChanges(now, now), std::vector<std::string>());
}

}  // namespace
}  // namespace contest
