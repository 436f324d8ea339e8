/*
 * Checks the record kept of a run: how it is made from the run's files, written as text, read back
 * and compared with a work directory. The fixture builds a small contest and a separate work
 * directory with what a run of two tests left there, and Listed() makes a manifest of them. Tests
 * then change the manifest or the files and look at the message, digest or host that comes back.
 * The tests of the text form and of single file digests do without the fixture.
 */
#include "tools/contest/runner/job_manifest.h"

#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "tools/contest/runner/time_record.h"
#include "tools/contest/test_support.h"

namespace contest {
namespace {

using fixtures::TempDir;
using fixtures::WriteFile;

// Sixty-four lower-case hex digits have the form of a SHA-256, so the parser takes these two. They
// stand where the digest's value does not matter.
const std::string kDigestA(64, 'a');
const std::string kDigestB(64, 'b');

// The answers task of two tests, as verseny.dat describes it.
class JobManifestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The contest lies one level down, so that tests can put files such as "kept" and "elsewhere"
    // beside it without adding to the contest itself.
    std::filesystem::create_directories(contest_ / "c");
    fixtures::WriteAnswersContest(contest_ / "c", 2);
    // The closing slash matters: tests append file names straight to description_.directory.
    description_ = ReadContestDescription(contest_ / "c/");
    ASSERT_FALSE(description_.error);
    // Task() takes element 0 unchecked. A fatal failure in SetUp keeps the test body from running,
    // so no test gets that far without a task.
    ASSERT_EQ(description_.tasks.size(), 1u);
    WriteFile(work_ / "ANSWERS.exe", "#!/bin/sh\n");
    WriteFile(work_ / "ANSWERS.ki1", "A\r\nB\r\n");
    WriteFile(work_ / "ANSWERS.st1", TimeRecordBytes(3, 0));
    WriteFile(work_ / "ANSWERS.run1", "cpu-ms 3\n");
    // Test 2 has a sandbox failure on record and no ANSWERS.ki2: one test came through, the other
    // did not.
    WriteFile(work_ / "ANSWERS.st2", TimeRecordBytes(0, kStatusSandboxFailure));
  }

  const TaskEntry& Task() const { return description_.tasks[0]; }

  JobManifest Listed() {
    ContestantRun run;
    // The entries repeat the records on disk: 3 and status 0 as in ANSWERS.st1, the sandbox
    // failure as in ANSWERS.st2. Change them together with SetUp.
    run.tests = {{1, 3, 0, "", std::nullopt},
                 {2, 0, kStatusSandboxFailure, "no box: disk full", std::nullopt}};
    std::string why;
    std::optional<JobManifest> manifest =
        ManifestOfRun(Task(), description_.directory, work_.Path(), IoMode::kStandard, run, why);
    // ASSERT_TRUE returns without a value and so does not compile here. A failure is noted, and
    // the test goes on with an empty manifest.
    EXPECT_TRUE(manifest) << why;
    return manifest.value_or(JobManifest());
  }

  TempDir contest_;
  TempDir work_;
  ContestDescription description_;
};

TEST_F(JobManifestTest, ListsTheProgramInputsFilesAndProblemsOfARun) {
  // The task has two tests, so a .ki7 belongs to none of them. Neither this file nor notes.txt may
  // add to the four files expected below.
  WriteFile(work_ / "ANSWERS.ki7", "not a test of this task");
  WriteFile(work_ / "notes.txt", "the contestant's");
  const JobManifest manifest = Listed();
  std::string why;
  EXPECT_EQ(manifest.program, DigestOfFile(work_ / "ANSWERS.exe", why));
  EXPECT_EQ(manifest.inputs, InputsDigest(description_.directory, Task(), why));
  // The order is test by test, and the output of a test comes before its records. Test 2 adds its
  // .st2 alone, as it left no output. ANSWERS.exe is not among the files because its digest stands
  // in manifest.program.
  ASSERT_EQ(manifest.files.size(), 4u);
  EXPECT_EQ(manifest.files[0].name, "ANSWERS.ki1");
  EXPECT_EQ(manifest.files[0].digest.size, 6u);
  // The SHA-256 of "A\r\nB\r\n".
  EXPECT_EQ(manifest.files[0].digest.sha256,
            "7b359b528c3d0672038d49338e9988706350600ec5f6514ced57784d5bfa6bda");
  EXPECT_EQ(manifest.files[1].name, "ANSWERS.st1");
  EXPECT_EQ(manifest.files[2].name, "ANSWERS.run1");  // the run manifest travels with the test's
  EXPECT_EQ(manifest.files[3].name, "ANSWERS.st2");
  ASSERT_EQ(manifest.problems.size(), 1u);
  EXPECT_EQ(manifest.problems[0], (ListedProblem{2, "no box: disk full"}));
  EXPECT_TRUE(manifest.host.empty());
}

TEST(DigestOfFile, IsTheSha256OfTheBytes) {
  TempDir dir;
  WriteFile(dir / "abc", "abc");
  std::string why;
  std::optional<FileDigest> digest = DigestOfFile(dir / "abc", why);
  ASSERT_TRUE(digest) << why;
  EXPECT_EQ(digest->size, 3u);
  EXPECT_EQ(digest->sha256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(DigestOfFile, FollowsNoLinkAndTakesOnlyPlainFiles) {
  TempDir dir;
  WriteFile(dir / "target", "abc");
  std::filesystem::create_symlink(dir / "target", dir / "link");
  std::string why;
  // The target is a plain file that could be digested, so the refusal comes from the link itself.
  EXPECT_FALSE(DigestOfFile(dir / "link", why));
  EXPECT_NE(why.find(dir / "link"), std::string::npos) << why;
  EXPECT_FALSE(DigestOfFile(dir.Path(), why));
  EXPECT_EQ(why, dir.Path() + ": not a plain file");
}

TEST(JobManifestBytes, AreTheToolsOwnLines) {
  JobManifest manifest;
  manifest.host = "lab7";
  manifest.io = IoMode::kFiles;
  manifest.program = {10, kDigestA};
  manifest.inputs = kDigestB;
  manifest.files = {{"T.ki1", {4, kDigestB}}};
  manifest.problems = {{1, "a\\b\nc"}};
  // The end line counts the lines between the first line and itself: host, io, program, inputs,
  // file and problem make 6. In the problem text a backslash is doubled and a line break becomes
  // \n, which keeps each entry on one line.
  EXPECT_EQ(JobManifestBytes(manifest), "contest job manifest 1\nhost lab7\nio files\nprogram 10 " +
                                            kDigestA + "\ninputs " + kDigestB + "\nfile 4 " +
                                            kDigestB + " T.ki1\nproblem 1 a\\\\b\\nc\nend 6\n");
}

TEST_F(JobManifestTest, ReadsBackAsWritten) {
  JobManifest manifest = Listed();
  manifest.host = "root@10.0.0.7";
  // The name comes last on its line, so its blanks need no quoting. Its backslash, carriage return
  // and line feed must survive the escaping both ways.
  manifest.files.push_back({"name with spaces\\and a backslash\r\n", {0, kDigestA}});
  manifest.problems.push_back({1, "two\nlines\r"});
  std::string why;
  std::optional<JobManifest> read = ParseJobManifest(JobManifestBytes(manifest), why);
  ASSERT_TRUE(read) << why;
  EXPECT_EQ(*read, manifest);
}

// A manifest cut anywhere is no manifest: the jury must never take part of one.
TEST_F(JobManifestTest, EveryRecordCutShortIsRefused) {
  const std::string bytes = JobManifestBytes(Listed());
  // The loop stops one short of the full size. The longest piece lacks just the final line break,
  // and even that one must be refused.
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    std::string why;
    EXPECT_FALSE(ParseJobManifest(bytes.substr(0, size), why)) << size;
    EXPECT_FALSE(why.empty());
  }
}

TEST(ParseJobManifest, RefusesWhatIsNoRecord) {
  const std::string start = "contest job manifest 1\n";
  const std::string io = "io stdin\n";
  const std::string program = "program 3 " + kDigestA + "\n";
  const std::string inputs = "inputs " + kDigestB + "\n";
  // Three lines follow the first, so "end 3" would close this text correctly. The cases below each
  // spoil it in one way.
  const std::string whole = start + io + program + inputs;
  struct Case {
    std::string bytes;
    std::string why;
  };
  const Case cases[] = {
      {"", "it is no job manifest (its first line is not \"contest job manifest 1\")"},
      {"contest job manifest 2\n" + io + program + inputs + "end 3\n",
       "it is no job manifest (its first line is not \"contest job manifest 1\")"},
      {whole, "it is cut short (no end line)"},
      {whole + "end 4\n", "its end line does not close it"},
      {whole + "end 3\nfile 1 " + kDigestA + " T.ki1\n", "its end line does not close it"},
      {start + io + inputs + "end 2\n", "it names no program, inputs or way of reading"},
      {start + program + inputs + "end 2\n", "it names no program, inputs or way of reading"},
      {start + io + io + program + inputs + "end 4\n", "line 3 is not a line of a job manifest"},
      {whole + "file 1 " + kDigestA.substr(1) + " T.ki1\nend 4\n",
       "line 5 is not a line of a job manifest"},
      {whole + "file 1 " + std::string(64, 'A') + " T.ki1\nend 4\n",
       "line 5 is not a line of a job manifest"},
      {whole + "file -1 " + kDigestA + " T.ki1\nend 4\n", "line 5 is not a line of a job manifest"},
      {whole + "file 1 " + kDigestA + "\nend 4\n", "line 5 is not a line of a job manifest"},
      {whole + "problem x broke\nend 4\n", "line 5 is not a line of a job manifest"},
      {whole + "problem 1 bad \\escape\nend 4\n", "line 5 is not a line of a job manifest"},
      {whole + "host \nend 4\n", "line 5 is not a line of a job manifest"},
      {whole + "colour blue\nend 4\n", "line 5 is not a line of a job manifest"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(ParseJobManifest(c.bytes, why)) << c.bytes;
    EXPECT_EQ(why, c.why) << c.bytes;
  }
}

TEST_F(JobManifestTest, MismatchNamesTheFirstFileThatIsNotAsListed) {
  const JobManifest manifest = Listed();
  EXPECT_EQ(ManifestMismatch(manifest, Task(), work_.Path()), std::nullopt);

  WriteFile(work_ / "ANSWERS.st1", "1234567");
  EXPECT_EQ(ManifestMismatch(manifest, Task(), work_.Path()),
            "ANSWERS.st1 has 7 bytes, where 8 are listed");
  // Two files are now wrong. ANSWERS.ki1 is named because it is listed before ANSWERS.st1. Its new
  // text still has 6 bytes, so the size agrees and the digest alone tells them apart.
  WriteFile(work_ / "ANSWERS.st1", "X");
  WriteFile(work_ / "ANSWERS.ki1", "A\r\nC\r\n");
  EXPECT_EQ(ManifestMismatch(manifest, Task(), work_.Path()),
            "ANSWERS.ki1 is not the file listed (its SHA-256 differs)");
  ::unlink((work_ / "ANSWERS.ki1").c_str());
  EXPECT_EQ(ManifestMismatch(manifest, Task(), work_.Path()),
            work_ / "ANSWERS.ki1" + ": No such file or directory");

  JobManifest foreign = Listed();
  // The name is judged before the contents: the complaint is about the name, though the size and
  // digest would not fit either. A name with a directory part could otherwise lead out of the work
  // directory.
  foreign.files = {{"../ANSWERS.ki1", {0, kDigestA}}};
  EXPECT_EQ(ManifestMismatch(foreign, Task(), work_.Path()),
            "../ANSWERS.ki1 is listed, but is none of ANSWERS's outputs and records");
  // This file does exist in the work directory, but it is the program, which a manifest keeps
  // apart from the outputs and records.
  foreign.files = {{"ANSWERS.exe", {0, kDigestA}}};
  EXPECT_EQ(ManifestMismatch(foreign, Task(), work_.Path()),
            "ANSWERS.exe is listed, but is none of ANSWERS's outputs and records");
}

TEST_F(JobManifestTest, ATestFileTwiceIsRefused) {
  JobManifest manifest = Listed();
  // The second entry agrees with the file on disk just as the first does. It is refused because a
  // name may be listed once.
  manifest.files.push_back(manifest.files[0]);
  EXPECT_EQ(ManifestMismatch(manifest, Task(), work_.Path()),
            "ANSWERS.ki1 is listed, but is none of ANSWERS's outputs and records");
}

TEST_F(JobManifestTest, InputsDigestFollowsEveryFileARunReads) {
  std::string why;
  const std::string dir = description_.directory;
  const std::optional<std::string> first = InputsDigest(dir, Task(), why);
  ASSERT_TRUE(first) << why;
  // Expected outputs are not read by a run: they do not count.
  WriteFile(dir + "ANSWERS.ki1", "changed\r\n");
  EXPECT_EQ(InputsDigest(dir, Task(), why), first);
  // The limits and the io mode come from run.conf, so a run under other settings must not pass for
  // the same one.
  WriteFile(dir + "run.conf", "memory = 64M\n");
  const std::optional<std::string> configured = InputsDigest(dir, Task(), why);
  EXPECT_NE(configured, first);
  WriteFile(dir + "ANSWERS.be2", "other input\r\n");
  const std::optional<std::string> changed = InputsDigest(dir, Task(), why);
  EXPECT_NE(changed, configured);
  ::unlink((dir + "ANSWERS.be2").c_str());
  EXPECT_NE(InputsDigest(dir, Task(), why), changed);  // absent is not empty
  // The jury's files may be links to its test data.
  WriteFile(contest_ / "kept", "other input\r\n");
  // The link leads to the same bytes that ANSWERS.be2 held before, and the digest must be the same
  // again. Here the contents count, whereas DigestOfFile refuses links.
  std::filesystem::create_symlink(contest_ / "kept", dir + "ANSWERS.be2");
  EXPECT_EQ(InputsDigest(dir, Task(), why), changed);
}

TEST_F(JobManifestTest, VerifiedRunHostOnlyWhileTheFilesAreTheRecordsOwn) {
  JobManifest manifest = Listed();
  EXPECT_EQ(VerifiedRunHost(Task(), work_.Path()), "");  // no manifest yet
  manifest.host = "lab3";
  WriteFile(work_ / JobManifestName(Task()), JobManifestBytes(manifest));
  EXPECT_EQ(JobManifestName(Task()), "ANSWERS.manifest");
  EXPECT_EQ(VerifiedRunHost(Task(), work_.Path()), "lab3");
  // ANSWERS.exe and ANSWERS.manifest are in the directory too and are not listed as files, yet
  // they do not count as unlisted test files.
  EXPECT_EQ(UnlistedTestFile(manifest, Task(), work_.Path()), std::nullopt);

  // An output the run did not leave would be graded as its own.
  WriteFile(work_ / "ANSWERS.ki2", "A\r\nB\r\n");
  // Each listed file still agrees with the manifest, so comparing those alone would not notice the
  // extra output. Hence the separate search for unlisted files.
  EXPECT_EQ(UnlistedTestFile(manifest, Task(), work_.Path()), "ANSWERS.ki2");
  EXPECT_EQ(VerifiedRunHost(Task(), work_.Path()), "");
  ::unlink((work_ / "ANSWERS.ki2").c_str());
  EXPECT_EQ(VerifiedRunHost(Task(), work_.Path()), "lab3");
  // A later run on this machine leaves other records.
  WriteFile(work_ / "ANSWERS.st1", TimeRecordBytes(4, 0));
  EXPECT_EQ(VerifiedRunHost(Task(), work_.Path()), "");
}

TEST_F(JobManifestTest, ReadJobManifestFollowsNoLink) {
  JobManifest manifest = Listed();
  manifest.host = "lab3";
  WriteFile(contest_ / "elsewhere", JobManifestBytes(manifest));
  std::filesystem::create_symlink(contest_ / "elsewhere", work_ / "ANSWERS.manifest");
  std::string why;
  EXPECT_FALSE(ReadJobManifest(work_ / "ANSWERS.manifest", why));
  EXPECT_EQ(VerifiedRunHost(Task(), work_.Path()), "");
  // Read under its own path, the same text is taken. So the link was the reason for the refusal
  // above, not the contents.
  EXPECT_TRUE(ReadJobManifest(contest_ / "elsewhere", why)) << why;
}

}  // namespace
}  // namespace contest
