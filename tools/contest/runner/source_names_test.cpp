/*
 * Runs a table of file names through JudgeSourceName and compares the whole verdict: the source,
 * the reason and the new name. A row is judged either with the tasks BOXES and Route or with no
 * tasks, since the task list decides whether the letters of a stem matter. The compile map is that
 * of DefaultRunConfig, so the suffixes named in the expected reasons depend on it.
 */
#include "tools/contest/runner/source_names.h"

#include <gtest/gtest.h>

namespace contest {
namespace {

// The key is the name in capitals, because JudgeSourceName looks a task up by its stem in
// capitals: Route gets ROUTE, so the stem ROUTE finds the task and then differs from its name.
TaskEntry Task(const std::string& name) {
  TaskEntry task;
  task.name = name;
  task.key = name;
  for (char& c : task.key) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return task;
}

TEST(JudgeSourceName, SourcesAndWhatLooksLikeOneButIsNotBuilt) {
  const std::vector<TaskEntry> tasks = {Task("BOXES"), Task("Route")};
  struct Case {
    const char* name;
    bool with_tasks;
    const char* task;  // of a source; null when it is none
    const char* not_built;
    const char* rename;
  };
  const Case cases[] = {
      {"BOXES.cpp", true, "BOXES", "", ""},
      {"Route.pas", true, "Route", "", ""},
      {"OTHER.c", true, "OTHER", "", ""},  // no task's: built all the same
      {"boxes.cpp", false, "boxes", "", ""},
      {"boxes.cpp", true, nullptr, "the task is BOXES, and file names are case-sensitive",
       "BOXES.cpp"},
      {"ROUTE.py", true, nullptr, "the task is Route, and file names are case-sensitive",
       "Route.py"},
      {"BOXES.CPP", false, nullptr, "the suffix is .cpp in small letters", "BOXES.cpp"},
      {"boxes.C", true, nullptr,
       "the task is BOXES, and file names are case-sensitive; the suffix is .c in small letters",
       "BOXES.c"},
      {"BOXES.cc", true, nullptr, "contest build compiles .c, .cpp, .pas and .py", "BOXES.cpp"},
      {"x.CXX", false, nullptr, "contest build compiles .c, .cpp, .pas and .py", "x.cpp"},
      {"Route.pp", true, nullptr, "contest build compiles .c, .cpp, .pas and .py", "Route.pas"},
      {"BOXES.ki1", true, nullptr, "", ""},
      {"BOXES.exe", true, nullptr, "", ""},
      {"BOXES", true, nullptr, "", ""},
      {".c", true, nullptr, "", ""},
  };
  for (const Case& c : cases) {
    const NameVerdict verdict = JudgeSourceName(c.name, DefaultRunConfig(),
                                                c.with_tasks ? tasks : std::vector<TaskEntry>());
    // Has to end the test on a mismatch: a source where none is expected would otherwise have its
    // task compared with a null pointer.
    ASSERT_EQ(verdict.source.has_value(), c.task != nullptr) << c.name;
    if (verdict.source) {
      EXPECT_EQ(verdict.source->task, c.task) << c.name;
    }
    EXPECT_EQ(verdict.not_built, c.not_built) << c.name;
    EXPECT_EQ(verdict.rename, c.rename) << c.name;
  }
}

}  // namespace
}  // namespace contest
