#include "testlib/contest_description.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testlib/io_error.h"
#include "tests/support/files.h"
#include "tests/support/scratch_directory.h"

namespace testlib {
namespace {

struct Entries final : ContestEntrySink {
  void Take(const ContestEntry& entry) override { names.emplace_back(entry.name.View()); }
  std::vector<std::string> names;
};

// A failure is handed back, never taken as an exit: the kind tells a missing file from a
// malformed one, the entries before the failure have been delivered, and nothing stays pending
// or open.
TEST(ContestDescriptionReader, HandsBackTheFailureWithNothingLeftOver) {
  test_support::ScratchDirectory dir("contest-description");
  TextFile file;
  Entries entries;
  const std::string missing = dir / "verseny.dat";
  std::optional<DescriptionFailure> failure = ReadContestDescription(file, missing, entries);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->kind, DescriptionFailure::Kind::kOpen);
  EXPECT_EQ(failure->code, 2);
  EXPECT_EQ(failure->location, "open " + missing);
  EXPECT_FALSE(IoErrorPending());

  test_support::WriteFile(missing, "2\r\nA\r\n5\r\n1\r\n1\r\n1\r\nB\r\n5\r\n1\r\n1\r\nx\r\n");
  failure = ReadContestDescription(file, missing, entries);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->kind, DescriptionFailure::Kind::kRead);
  EXPECT_EQ(failure->code, kErrorBadNumber);
  EXPECT_EQ(failure->location, missing + ":11:1");
  EXPECT_EQ(entries.names, std::vector<std::string>{"A"});
  EXPECT_FALSE(IoErrorPending());
  EXPECT_FALSE(file.IsOpen());
}

}  // namespace
}  // namespace testlib
