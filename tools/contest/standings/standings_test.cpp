// The standings writers on results built in memory: the CSV cells, the places, and the files
// written with the page's parts.
#include "tools/contest/standings/standings.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tools/contest/test_support.h"

namespace contest {
namespace {

// One task of one test and one question; `points` earned in it, or none when not graded.
ContestantResults Contestant(const std::string& name, std::optional<int> points) {
  ContestantResults contestant{name, {}, {}};
  TaskResult& result = contestant.results.emplace_back();
  if (points) {
    result.sheet.emplace(1, 1);
    result.sheet->points[1][1] = *points > 0 ? 1 : 0;
    result.points = *points;
    result.sheet->times[1] = " 0.00000000000000E+0000";
  } else {
    result.not_graded = "no grade file";
  }
  return contestant;
}

Standings OneTask(const std::string& task_name, std::vector<ContestantResults> contestants) {
  Standings standings;
  standings.contest_dir = "/contest/";
  TaskEntry& task = standings.tasks.emplace_back();
  task.name = task_name;
  task.tests = 1;
  task.questions = 1;
  task.max_points[1][1] = 9;
  standings.contestants = std::move(contestants);
  return standings;
}

// A name a spreadsheet would run as a formula shows as text: an apostrophe before it.
// The page of `standings` and its parts, as they are handed out to be written.
struct MadePage {
  std::string html;
  std::vector<StandingsFile> parts;
};
MadePage MadeWithParts(const Standings& standings) {
  MadePage made;
  const std::optional<StandingsPage> page =
      MakeStandingsPage(standings, [&made](const StandingsFile& part) {
        made.parts.push_back(part);
        return true;
      });
  if (page) made.html = page->html;
  return made;
}

TEST(StandingsCsv, TextThatReadsAsAFormulaIsNeutralised) {
  struct Case {
    std::string name;
    std::string cell;
  };
  const std::vector<Case> cases = {
      {"=1+1", "'=1+1"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"+41", "'+41"},
      {"-2", "'-2"},
      {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
      {"\tcmd", "'\tcmd"},
      {"\rcmd", "\"'\rcmd\""},
      {"a=b", "a=b"},
      {"alice", "alice"},
      {"x,y", "\"x,y\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StandingsCsv(OneTask("T", {Contestant(c.name, 1)})),
              "place,contestant,T,total,incomplete\r\n1," + c.cell + ",1,1,no\r\n")
        << c.name;
    EXPECT_EQ(StandingsCsv(OneTask(c.name, {Contestant("alice", 1)})),
              "place,contestant," + c.cell + ",total,incomplete\r\n1,alice,1,1,no\r\n")
        << c.name;
  }
}

// Numbers are the tool's own, not text: a negative total stays a number. A total that leaves
// out a task not graded is marked incomplete.
TEST(StandingsCsv, NumbersAreWrittenAsNumbers) {
  EXPECT_EQ(
      StandingsCsv(OneTask("T", {Contestant("alice", -3), Contestant("bob", std::nullopt)})),
      "place,contestant,T,total,incomplete\r\n1,bob,not graded,0,yes\r\n2,alice,-3,-3,no\r\n");
}

// The place column: ties share a place, and the next counts everyone above it.
TEST(StandingsCsv, GivesEveryContestantItsPlace) {
  EXPECT_EQ(StandingsCsv(OneTask("T", {Contestant("dora", 1), Contestant("carl", 5),
                                       Contestant("bea", 5), Contestant("abe", 7)})),
            "place,contestant,T,total,incomplete\r\n1,abe,7,7,no\r\n2,bea,5,5,no\r\n"
            "2,carl,5,5,no\r\n4,dora,1,1,no\r\n");
}

// A row per test and question, with the verdict, the message and the run record's figures;
// one row for a task not graded.
TEST(TestsCsv, HoldsEveryTestAndQuestion) {
  Standings standings =
      OneTask("T", {Contestant("=bea", 9), Contestant("carl", 0), Contestant("dan", std::nullopt)});
  standings.contestants[0].results[0].sheet->messages[1][1] = "HELYES";
  standings.contestants[1].results[0].sheet->messages[1][1] = "HIBA: Nem helyes megold\xA0s!";
  RunRecord run;
  run.cpu_ms = 12;
  run.wall_ms = 40;
  run.peak_memory_kib = 2304;
  standings.contestants[0].details = {{TestDetails{run, nullptr, ""}}};
  EXPECT_EQ(TestsCsv(standings),
            "contestant,task,test,question,points,max,verdict,message,cpu ms,wall ms,memory KiB\r\n"
            "'=bea,T,1,1,9,9,correct,HELYES,12,40,2304\r\n"
            "carl,T,1,1,0,9,wrong,HIBA: Nem helyes megold\u00e1s!,,,\r\n"
            "dan,T,,,,,not graded,no grade file,,,\r\n");
}

// Ties share a place, at the top as below it, the next place counts everyone above it, and rows
// go best first with ties by name.
TEST(StandingsPage, TiedContestantsSharePlaces) {
  struct Case {
    std::vector<ContestantResults> contestants;
    std::vector<std::string> headings;  // in this order
  };
  const Case cases[] = {
      {{Contestant("dora", 1), Contestant("carl", 5), Contestant("bea", 5), Contestant("abe", 7),
        Contestant("eve", std::nullopt)},
       {"<h2>abe: 7 of 9 points, place 1</h2>", "<h2>bea: 5 of 9 points, place 2</h2>",
        "<h2>carl: 5 of 9 points, place 2</h2>", "<h2>dora: 1 of 9 points, place 4</h2>",
        "<h2>eve: 0 of 9 points, place 5</h2>"}},
      {{Contestant("carl", 5), Contestant("bea", 7), Contestant("abe", 7)},
       {"<h2>abe: 7 of 9 points, place 1</h2>", "<h2>bea: 7 of 9 points, place 1</h2>",
        "<h2>carl: 5 of 9 points, place 3</h2>"}},
  };
  for (const Case& c : cases) {
    std::string html;  // the sheets, from the page's parts
    for (const StandingsFile& part : MadeWithParts(OneTask("T", c.contestants)).parts) {
      html += part.bytes;
    }
    std::size_t at = 0;
    for (const std::string& heading : c.headings) {
      std::size_t found = html.find(heading, at);
      ASSERT_NE(found, std::string::npos) << heading;
      at = found;
    }
  }
}

// The results file, however many contestants it holds, is laid out as one dump of its whole
// document lays it out.
TEST(ResultsJson, IsLaidOutAsOneDumpOfTheWholeDocument) {
  const std::vector<ContestantResults> contests[] = {
      {},
      {Contestant("abe", 9)},
      {Contestant("carl", 0), Contestant("bea", 9), Contestant("dan", std::nullopt)}};
  for (const std::vector<ContestantResults>& contestants : contests) {
    const std::string text = ResultsJson(OneTask("T", contestants));
    const nlohmann::ordered_json document = nlohmann::ordered_json::parse(text);
    EXPECT_EQ(text, document.dump(1) + "\n");
    EXPECT_EQ(document["contestants"].size(), contestants.size());
  }
}

namespace fs = std::filesystem;
using fixtures::ReadFile;
using fixtures::TempDir;
using fixtures::WriteFile;

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// WriteStandingsFiles, with what it said on standard error.
struct Written {
  std::optional<std::vector<std::string>> files;
  std::string said;
};
Written Write(const std::string& dir, const Standings& standings) {
  testing::internal::CaptureStderr();
  Written written;
  written.files = WriteStandingsFiles(dir, standings);
  written.said = testing::internal::GetCapturedStderr();
  return written;
}

// The page's parts are written into their folder before the page that names them, and a second
// run's page takes the place of the first with parts of its own run: the first run's parts are
// removed, a link among their names as the link, and nothing else in the folder is touched.
TEST(StandingsFiles, ReplaceTheEarlierRunsParts) {
  TempDir out;
  TempDir elsewhere;
  const Standings first = OneTask("T", {Contestant("ann", 9), Contestant("bob", 0)});
  Written written = Write(out.Path(), first);
  ASSERT_TRUE(written.files) << written.said;
  EXPECT_EQ(*written.files, (std::vector<std::string>{out / "standings.csv", out / "standings.html",
                                                      out / "tests.csv", out / "results.json"}));
  const MadePage page = MadeWithParts(first);
  EXPECT_EQ(ReadFile(out / "standings.html"), page.html);
  std::vector<std::string> first_parts;
  for (const StandingsFile& part : page.parts) {
    EXPECT_EQ(ReadFile(out / "standings.parts/" + part.name), part.bytes);
    first_parts.push_back(part.name);
  }
  std::sort(first_parts.begin(), first_parts.end());
  ASSERT_EQ(Names(out / "standings.parts"), first_parts);

  // The same standings again: the same files, nothing removed.
  written = Write(out.Path(), first);
  EXPECT_EQ(written.said, "");
  EXPECT_EQ(Names(out / "standings.parts"), first_parts);

  // Planted beside them: a link named as a part of another run, a directory so named, a file
  // of another name.
  const std::string planted = "sheets-00000000000000aa-1.js";
  WriteFile(elsewhere / "victim", "keep");
  fs::create_symlink(elsewhere / "victim", out / ("standings.parts/" + planted));
  fs::create_directory(out / "standings.parts/matrix-00000000000000bb-1.js");
  WriteFile(out / "standings.parts/notes.txt", "the jury's");

  const Standings second = OneTask("T", {Contestant("ann", 9), Contestant("bob", 9)});
  written = Write(out.Path(), second);
  ASSERT_TRUE(written.files) << written.said;
  EXPECT_EQ(written.said, "contest: cannot remove the earlier " +
                              (out / "standings.parts/matrix-00000000000000bb-1.js") +
                              ": Is a directory\n");
  std::vector<std::string> expected = {"matrix-00000000000000bb-1.js", "notes.txt"};
  for (const StandingsFile& part : MadeWithParts(second).parts) {
    expected.push_back(part.name);
    EXPECT_EQ(std::find(first_parts.begin(), first_parts.end(), part.name), first_parts.end());
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names(out / "standings.parts"), expected);
  EXPECT_EQ(ReadFile(elsewhere / "victim"), "keep");
  EXPECT_EQ(ReadFile(out / "standings.parts/notes.txt"), "the jury's");
}

// The parts' folder is the tool's own: a link or a file at its name is refused, nothing is
// written through it, and the page that would name the parts is not written.
// The parts come out one at a time, in the order of their files, and a part that cannot be
// written stops the page there.
TEST(StandingsPage, HandsOutItsPartsInTurnAndStopsAtOneNotWritten) {
  std::vector<ContestantResults> contestants;
  for (int i = 0; i < 60; ++i) contestants.push_back(Contestant("c" + std::to_string(i), i % 10));
  const Standings standings = OneTask("T", contestants);
  const MadePage all = MadeWithParts(standings);
  std::vector<std::string> kinds;
  for (const StandingsFile& part : all.parts)
    kinds.push_back(part.name.substr(0, part.name.find('-')) +
                    part.name.substr(part.name.rfind('-')));
  EXPECT_EQ(kinds,
            (std::vector<std::string>{"matrix-1.js", "sheets-1.js", "sheets-2.js", "sheets-3.js"}));

  int handed = 0;
  const std::optional<StandingsPage> stopped =
      MakeStandingsPage(standings, [&handed](const StandingsFile&) { return ++handed < 2; });
  EXPECT_FALSE(stopped);
  EXPECT_EQ(handed, 2);
}

TEST(StandingsFiles, RefuseAPartsFolderThatIsNotADirectory) {
  struct Case {
    const char* what;
    const char* said;
  };
  const Case cases[] = {{"link", "a link"}, {"file", "not a directory"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir out;
    TempDir elsewhere;
    if (std::string(c.what) == "link") {
      fs::create_symlink(elsewhere.Path(), out / "standings.parts");
    } else {
      WriteFile(out / "standings.parts", "a file");
    }
    const Written written = Write(out.Path(), OneTask("T", {Contestant("ann", 9)}));
    EXPECT_FALSE(written.files);
    EXPECT_EQ(written.said, "contest: cannot write the page's parts into " +
                                (out / "standings.parts") + ": it is " + c.said +
                                "; remove it, and the tool makes the folder anew\n");
    EXPECT_EQ(Names(elsewhere.Path()), std::vector<std::string>{});
    EXPECT_EQ(Names(out.Path()), (std::vector<std::string>{"standings.csv", "standings.parts"}));
  }
}

}  // namespace
}  // namespace contest
