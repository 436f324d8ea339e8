// Where each pair of a working directory and a task stands: its run and its grade, each held to
// the record of what it was made from (run_made.h, grade_made.h), and the commands that bring
// the pairs that are out of date up to date. contest grade, contest standings and contest
// status all judge a pair here, so they never disagree.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/contest/files/description.h"
#include "tools/contest/files/record_store.h"
#include "tools/contest/grading/grade_made.h"
#include "tools/contest/grading/installation.h"
#include "tools/contest/runner/run_config.h"
#include "tools/contest/runner/run_made.h"

namespace contest {

// What every pair of a command is judged against, made once: the contest's record store, its
// run.conf, each task's checker and what grading reads of the contest directory.
class ContestBasis {
 public:
  // `io`: the way every program read and wrote, when the run said so (--io) rather than run.conf.
  ContestBasis(const ContestDescription& description, std::optional<IoMode> io);

  const RecordStore& store() const { return store_; }
  const InstalledProgram& Program(std::size_t task) const { return programs_[task]; }
  const MadeItems& Jury(std::size_t task) const { return jury_[task]; }

  RunState RunOf(std::size_t task, const std::string& work_dir) const;

 private:
  const ContestDescription& description_;
  RecordStore store_;
  std::optional<RunConfig> config_;  // empty when run.conf cannot be read: no run is up to date
  std::optional<IoMode> io_;
  std::vector<InstalledProgram> programs_;
  std::vector<MadeItems> jury_;
};

// The first of `why`, and how many more there are.
std::string FirstReason(const std::vector<std::string>& why);

// What brings a pair up to date: grading it again, or running it again and then grading.
enum class CatchUp { kNone, kGrade, kRun };

// The pairs out of date, by what brings them up to date and by task.
class OutOfDate {
 public:
  void Add(CatchUp step, const std::string& task, const std::string& work_dir);
  bool Empty() const { return pairs_.empty(); }
  // One command per step and task, naming its working directories: "contest grade --task T
  // --output OUT CONTEST W1 W2", each word quoted for a POSIX shell where it needs it.
  std::vector<std::string> Commands(const std::string& contest_dir,
                                    const std::optional<std::string>& output_dir) const;

 private:
  struct Pair {
    CatchUp step;
    std::string task;
    std::string work_dir;
  };
  std::vector<Pair> pairs_;
};

}  // namespace contest
