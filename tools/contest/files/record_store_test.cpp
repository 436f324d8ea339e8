// The store of made records: a record is found again by its working directory under any name
// that resolves to it, and is no record of another.
#include "tools/contest/files/record_store.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "tools/contest/test_support.h"

namespace contest {
namespace {

namespace fs = std::filesystem;
using fixtures::TempDir;

TEST(RecordStore, KeepsEachWorkingDirectorysRecordsApart) {
  TempDir root;
  fs::create_directories(root / "contest");
  fs::create_directories(root / "work/anna");
  fs::create_directories(root / "work/bela");
  fs::create_symlink(root / "work/anna", root / "alias");
  const RecordStore store(root / "contest");
  const MadeRecord record{
      RecordedWorkDir(root / "work/anna"), {{"A.exe", DigestOfBytes("x")}}, {}, ""};
  std::string why;
  ASSERT_TRUE(store.Write(root / "work/anna/", "A.run", record, why)) << why;
  EXPECT_EQ(store.Read(root / "work/./anna", "A.run"), record);
  EXPECT_EQ(store.Read(root / "alias", "A.run"), record);
  EXPECT_FALSE(store.Read(root / "work/bela", "A.run"));
  EXPECT_FALSE(store.Read(root / "work/anna", "A.grade"));

  // A record moved under another working directory's key names its own, and is none of that
  // one's.
  const std::string anna_dir = fs::path(store.Path(root / "work/anna", "A.run")).parent_path();
  const std::string bela_dir = fs::path(store.Path(root / "work/bela", "A.run")).parent_path();
  fs::create_directories(bela_dir);
  fs::copy_file(anna_dir + "/A.run", bela_dir + "/A.run");
  EXPECT_FALSE(store.Read(root / "work/bela", "A.run"));
  EXPECT_EQ(fs::path(anna_dir).parent_path(), root / ("contest/" + std::string(kRecordStoreName)));

  ASSERT_TRUE(store.Remove(root / "work/anna", "A.run", why)) << why;
  EXPECT_FALSE(store.Read(root / "work/anna", "A.run"));
  EXPECT_TRUE(store.Remove(root / "work/anna", "A.run", why)) << "gone already";
}

}  // namespace
}  // namespace contest
