/*
 * Turns a working directory and a record name into one file path, and reads, replaces or removes
 * the record there. Reading, writing and removing all go through Path, which hashes the resolved
 * directory, so two spellings of one directory meet at one file. Nothing is cached: the path is
 * worked out again on each call.
 */
#include "tools/contest/files/record_store.h"

#include <filesystem>
#include <system_error>

#include "tools/contest/files/error_words.h"
#include "tools/contest/files/file_paths.h"
#include "tools/contest/files/file_read.h"
#include "tools/contest/files/file_write.h"

namespace contest {

namespace {

namespace fs = std::filesystem;

// Far above a record of a task of twenty tests.
constexpr std::uint64_t kRecordCap = 1 << 20;
// Changing this length changes the keys, and records already stored would no longer be found.
constexpr std::size_t kKeyDigits = 32;

}  // namespace

std::string RecordedWorkDir(const std::string& work_dir) {
  std::error_code error;
  // The weak form resolves the part of the path that exists and tidies the rest by its text, so a
  // missing directory still gets a name.
  fs::path path = fs::weakly_canonical(fs::absolute(work_dir, error), error);
  if (error) path = fs::absolute(work_dir, error).lexically_normal();
  // "/w/anna/" and "/w/anna" would hash to different keys, so trailing slashes go; the size test
  // keeps "/" itself.
  std::string text = path.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

std::string RecordStore::Path(const std::string& work_dir, const std::string& name) const {
  Sha256 sha;
  sha.Add(RecordedWorkDir(work_dir));
  const std::string key = sha.Hex().substr(0, kKeyDigits);
  return InDirectory(InDirectory(InDirectory(contest_dir_, kRecordStoreName), key), name);
}

std::optional<MadeRecord> RecordStore::Read(const std::string& work_dir,
                                            const std::string& name) const {
  std::string bytes;
  int error = 0;
  if (ReadUntrustedFile(Path(work_dir, name), kRecordCap, bytes, error) != ReadEnd::kRead) {
    return std::nullopt;
  }
  std::string why;
  std::optional<MadeRecord> record = ParseMadeRecord(bytes, why);
  // A missing, oversized, malformed or foreign record gives the same empty result, so callers
  // cannot tell these apart.
  if (!record || record->work_dir != RecordedWorkDir(work_dir)) return std::nullopt;
  return record;
}

bool RecordStore::Write(const std::string& work_dir, const std::string& name,
                        const MadeRecord& record, std::string& why) const {
  const std::string path = Path(work_dir, name);
  std::error_code error;
  fs::create_directories(fs::path(path).parent_path(), error);
  if (error) {
    why = "cannot make the directory of " + path + ": " + error.message();
    return false;
  }
  if (const std::uint16_t failed = ReplaceFile(path, MadeRecordBytes(record))) {
    why = "cannot write " + path + ": " + ErrorWords(failed);
    return false;
  }
  return true;
}

bool RecordStore::Remove(const std::string& work_dir, const std::string& name,
                         std::string& why) const {
  return RemoveIfPresent(Path(work_dir, name), why);
}

}  // namespace contest
