// What a result was made from and what it made, as the tool records it for itself: the content
// hash of every file (or part of one) the result depends on, and of every file it left. A
// result is up to date while each of them is as recorded; the first that is not says why not.
//
// A text file, LF line ends:
//   contest made record 1
//   workdir PATH                   the working directory the result is in, absolute
//   from SIZE SHA256 NAME          what it was made from (or: from absent NAME)
//   made SIZE SHA256 NAME          what it made (or: made absent NAME)
//   note TEXT                      a word on the result (why a task was not graded); optional
//   end COUNT                      the number of lines between the first and this one
// A path's or text's backslashes and line ends are written as \\, \n and \r.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/contest/files/file_digest.h"

namespace contest {

struct MadeItem {
  std::string name;                  // a file, or a part of one, in the words a jury reads
  std::optional<FileDigest> digest;  // absent: there was no such file

  bool operator==(const MadeItem&) const = default;
};

using MadeItems = std::vector<MadeItem>;

struct MadeRecord {
  std::string work_dir;
  MadeItems from;
  MadeItems made;
  std::string note;

  bool operator==(const MadeRecord&) const = default;
};

std::string MadeRecordBytes(const MadeRecord& record);
// Empty, with `why`, when `bytes` are no whole record.
std::optional<MadeRecord> ParseMadeRecord(std::string_view bytes, std::string& why);

const MadeItem* FindItem(const MadeItems& items, std::string_view name);

// How `now` differs from `recorded`, item by item in the order recorded and then the new ones:
// "NAME changed", "NAME is gone", "NAME is new". Empty when they are alike.
std::vector<std::string> ItemChanges(const MadeItems& recorded, const MadeItems& now);

}  // namespace contest
