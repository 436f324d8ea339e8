// The exports of a graded contest whose contestants end in every way: the per-test CSV and the
// JSON file, read back and held to the standings and to the documented schema.
#include <filesystem>
#include <map>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tools/contest/standings/every_ending_contest.h"
#include "tools/contest/test_support.h"
#include "tools/process/process.h"

namespace contest {
namespace {

using fixtures::ReadFile;
using fixtures::RunTool;
using fixtures::TempDir;
using fixtures::WriteFile;
using nlohmann::json;

// The schema check's exit code and what it printed.
std::pair<int, std::string> CheckSchema(const std::string& results) {
  const std::string source = std::string(CONTEST_EXAMPLES_DIR) + "/..";
  process::Launch launch;
  launch.argv = {source + "/tools/contest/standings/check-results-schema",
                 source + "/docs/results.schema.json", results};
  launch.search_path = true;
  launch.timeout = std::chrono::seconds(60);
  process::Result result = process::RunProcess(launch);
  return {result.end == process::Result::End::kExited ? result.exit_code : -1, result.output};
}

class Exports : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<std::string> dirs =
        fixtures::WriteEveryEndingContest(contest_.Path(), work_.Path());
    std::vector<std::string> arguments = {"grade", "--title", "Spring", contest_.Path()};
    arguments.insert(arguments.end(), dirs.begin(), dirs.end());
    arguments.insert(arguments.end(), {"--output", out_.Path()});
    ASSERT_EQ(RunTool(arguments).exit_code, 1);
    results_ = json::parse(ReadFile(out_ / "results.json"));
  }

  TempDir contest_;
  TempDir work_;
  TempDir out_;
  json results_;
};

TEST_F(Exports, TheJsonFileHoldsItsSchema) {
  const auto [status, said] = CheckSchema(out_ / "results.json");
  EXPECT_EQ(status, 0) << said;
  // The check can fail: a field missing, one of a wrong type, an outcome not in the list.
  json missing = results_;
  missing["contestants"][0].erase("place");
  json wrong = results_;
  wrong["contestants"][0]["tasks"][0]["tests"][0]["run"]["cpu_ms"] = "12";
  json unknown = results_;
  unknown["contestants"][0]["tasks"][0]["tests"][0]["outcome"] = "fine";
  for (const json& broken : {missing, wrong, unknown}) {
    WriteFile(out_ / "broken.json", broken.dump());
    EXPECT_EQ(CheckSchema(out_ / "broken.json").first, 1);
  }
}

// The JSON file says what the standings say, and every test's run and grade.
TEST_F(Exports, TheJsonFileHoldsEveryTestsRunAndGrade) {
  EXPECT_EQ(results_["title"], "Spring");
  EXPECT_EQ(results_["max_total"], 7);
  ASSERT_EQ(results_["tasks"].size(), 2u);
  EXPECT_EQ(results_["tasks"][1]["name"], "MAXROUTE");
  EXPECT_EQ(results_["tasks"][1]["checker"], "maxroute");
  EXPECT_EQ(results_["tasks"][1]["max_points"], json::parse("[[1, 1], [1, 1]]"));
  // The contestants in the order and with the places and totals of standings.csv.
  std::istringstream csv(ReadFile(out_ / "standings.csv"));
  std::string line;
  std::getline(csv, line);
  std::size_t row = 0;
  std::map<std::string, const json*> by_name;
  while (std::getline(csv, line)) {
    const json& contestant = results_["contestants"].at(row++);
    by_name[contestant["name"]] = &contestant;
    std::vector<std::string> cells;
    std::istringstream fields(line.substr(0, line.size() - 1));
    for (std::string cell; std::getline(fields, cell, ',');) cells.push_back(cell);
    ASSERT_EQ(cells.size(), 6u) << line;
    EXPECT_EQ(std::to_string(contestant["place"].get<int>()), cells[0]);
    EXPECT_EQ(contestant["name"], cells[1]);
    EXPECT_EQ(std::to_string(contestant["total"].get<int>()), cells[4]);
    EXPECT_EQ(contestant["complete"], cells[5] == "no");
  }
  EXPECT_EQ(row, results_["contestants"].size());

  struct Case {
    const char* name;
    const char* outcome;  // of ANSWERS test 1
    const char* run;      // its run record, as JSON
  };
  const Case cases[] = {
      {"right", "all-correct",
       R"({"cpu_ms":12,"wall_ms":40,"peak_memory_kib":1012,"exit_code":0,"signal":null,"limit":"none"})"},
      {"wall", "wall-clock-limit",
       R"({"cpu_ms":3,"wall_ms":18000,"peak_memory_kib":1003,"exit_code":null,"signal":9,"limit":"wall-clock"})"},
      {"crash", "crash",
       R"({"cpu_ms":2,"wall_ms":20,"peak_memory_kib":1002,"exit_code":null,"signal":11,"limit":"none"})"},
      {"runner", "runner-failure", "null"},
      {"broken", "compile-error", "null"},
  };
  for (const Case& c : cases) {
    const json& test = (*by_name.at(c.name))["tasks"][0]["tests"][0];
    EXPECT_EQ(test["outcome"], c.outcome) << c.name;
    EXPECT_EQ(test["run"], json::parse(c.run)) << c.name;
  }
  const json& blank = (*by_name.at("blank"))["tasks"][0]["tests"][0]["questions"][0];
  EXPECT_EQ(blank["message"], "HIBA: Az 1-edik v\u00e1lasz nem helyes");
  EXPECT_EQ(blank["meaning"],
            "answer N is the first that differs (the suffix is always `-edik`, whatever N)");
  EXPECT_EQ(blank["points"], 0);
  const json& ungraded = (*by_name.at("ungraded"))["tasks"][0];
  EXPECT_EQ(ungraded["graded"], false);
  EXPECT_EQ(ungraded["points"], nullptr);
  EXPECT_NE(ungraded["not_graded"].get<std::string>().find("cannot remove the earlier"),
            std::string::npos);
  EXPECT_NE((*by_name.at("broken"))["tasks"][0]["compile_log"], nullptr);
}

// A row per contestant, task, test and question, with the verdict, milliseconds and memory.
TEST_F(Exports, TheTestsCsvHoldsEveryTest) {
  const std::string csv = ReadFile(out_ / "tests.csv");
  EXPECT_EQ(csv.substr(0, csv.find('\n') + 1),
            "contestant,task,test,question,points,max,verdict,message,cpu ms,wall ms,memory "
            "KiB\r\n");
  for (const char* row : {
           "\r\nright,ANSWERS,1,1,1,1,correct,HELYES,12,40,1012\r\n",
           "\r\nwall,ANSWERS,1,1,0,1,wall-clock-limit,HIBA: Id\u0151limit "
           "t\u00fall\u00e9p\u00e9s,3,"
           "18000,1003\r\n",
           "\r\nmemory,ANSWERS,1,1,0,1,memory-limit,HIBA: Nincs output \u00e1llom\u00e1ny,150,170,"
           "1150\r\n",
           "\r\npartly,MAXROUTE,1,2,0,1,wrong,HIBA: \u00c9rv\u00e9nytelen l\u00e9p\u00e9s: 1 "
           "1,12,40,"
           "1012\r\n",
           "\r\npartly,MAXROUTE,1,1,1,1,correct,HELYES,12,40,1012\r\n",
           "\r\nrunner,ANSWERS,1,1,0,1,runner-failure,HIBA: Nincs output \u00e1llom\u00e1ny,,,\r\n",
           "\r\nabsent,MAXROUTE,2,2,0,1,no-program,,,,\r\n",
       }) {
    EXPECT_NE(csv.find(row), std::string::npos) << row << "\n" << csv;
  }
  EXPECT_NE(csv.find("\r\nungraded,ANSWERS,,,,,not graded,cannot remove the earlier"),
            std::string::npos);
  // 16 contestants: 3 ANSWERS rows and 4 MAXROUTE rows each, one for the task not graded.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1 + 15 * 7 + 1 + 4);
}

}  // namespace
}  // namespace contest
