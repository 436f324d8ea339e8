// Where the tool keeps its made records (made_record.h): in the contest directory, which only
// the jury writes, so that nothing a contestant does in a working directory can make a stale
// or forged result look up to date, and every command that names the contest directory finds
// them, whatever output directory it writes into:
//
//   CONTEST_DIR/.contest-records/KEY/NAME
//
// KEY is the first 32 hex digits of the SHA-256 of the working directory's absolute path, links
// resolved, and NAME the record's (TASK.run, TASK.grade). A record names its working directory,
// and one that names another is none of this one's.
#pragma once

#include <optional>
#include <string>

#include "tools/contest/files/made_record.h"

namespace contest {

inline constexpr const char* kRecordStoreName = ".contest-records";

// The path a record of `work_dir` binds: absolute, links resolved, no trailing slash.
std::string RecordedWorkDir(const std::string& work_dir);

class RecordStore {
 public:
  explicit RecordStore(std::string contest_dir) : contest_dir_(std::move(contest_dir)) {}

  // The record `name` of `work_dir`; empty when there is none, or what is there is no record
  // of this working directory.
  std::optional<MadeRecord> Read(const std::string& work_dir, const std::string& name) const;

  // Puts `record` in place whole; false, with `why`, when it cannot be written.
  bool Write(const std::string& work_dir, const std::string& name, const MadeRecord& record,
             std::string& why) const;

  // Removes the record, so that the result it vouched for is vouched for no more; false, with
  // `why`, when it stays.
  bool Remove(const std::string& work_dir, const std::string& name, std::string& why) const;

  // Where the record is kept.
  std::string Path(const std::string& work_dir, const std::string& name) const;

 private:
  std::string contest_dir_;
};

}  // namespace contest
