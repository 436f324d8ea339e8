/*
 * Turns a MadeRecord into text and back, and compares two lists of items. Writing escapes each
 * free text so that it fills one line; ParseMadeRecord cuts the bytes at line ends, hands each
 * line between the first and the end line to ParseLine, and that hands items to ParseItem. A
 * record is returned only from the end line, so whatever stops short of it yields nothing but a
 * reason.
 */
#include "tools/contest/files/made_record.h"

#include <algorithm>

#include "tools/contest/files/decimal.h"
#include "tools/contest/files/line_text.h"

namespace contest {

namespace {

constexpr std::string_view kFirstLine = "contest made record 1";
constexpr std::string_view kAbsent = "absent ";

std::string ItemLine(std::string_view key, const MadeItem& item) {
  std::string line(key);
  line += ' ';
  line += item.digest ? DigestText(*item.digest) + " " : std::string(kAbsent);
  return line + EscapedLine(item.name);
}

// "SIZE SHA256 NAME" or "absent NAME".
std::optional<MadeItem> ParseItem(std::string_view rest) {
  MadeItem item;
  if (rest.substr(0, kAbsent.size()) != kAbsent) {
    // For "3 ", 64 digits and " X", blank is 1, the digits start at 2, the second blank is at 66
    // and the name at 67.
    const std::size_t blank = rest.find(' ');
    if (blank == std::string_view::npos) return std::nullopt;
    const std::optional<std::uint64_t> size = ParseDecimal(rest.substr(0, blank));
    const std::string_view sha = rest.substr(blank + 1, kSha256HexDigits);
    // The length is tested before the index, since substr gives fewer digits when the text runs
    // out.
    if (!size || !IsSha256Hex(sha) || rest.size() <= blank + 1 + sha.size() ||
        rest[blank + 1 + sha.size()] != ' ') {
      return std::nullopt;
    }
    item.digest = FileDigest{*size, std::string(sha)};
    rest.remove_prefix(blank + 2 + sha.size());
  } else {
    rest.remove_prefix(kAbsent.size());
  }
  // All that is left is the name, so it may hold blanks itself.
  std::optional<std::string> name = UnescapedLine(rest);
  if (!name || name->empty()) return std::nullopt;
  item.name = std::move(*name);
  return item;
}

// One line after the first into `record`; false when it is no such line.
bool ParseLine(std::string_view line, MadeRecord& record) {
  const std::size_t blank = line.find(' ');
  if (blank == std::string_view::npos) return false;
  const std::string_view key = line.substr(0, blank);
  const std::string_view rest = line.substr(blank + 1);
  if (key == "from" || key == "made") {
    std::optional<MadeItem> item = ParseItem(rest);
    if (!item) return false;
    (key == "from" ? record.from : record.made).push_back(std::move(*item));
    return true;
  }
  std::optional<std::string> text = UnescapedLine(rest);
  if (!text) return false;
  // A field already filled marks its line as seen: a second workdir line falls through to the
  // false at the end.
  if (key == "workdir" && record.work_dir.empty() && !text->empty()) {
    record.work_dir = std::move(*text);
    return true;
  }
  if (key == "note" && record.note.empty()) {
    record.note = std::move(*text);
    return true;
  }
  return false;
}

}  // namespace

std::string MadeRecordBytes(const MadeRecord& record) {
  std::vector<std::string> lines = {"workdir " + EscapedLine(record.work_dir)};
  for (const MadeItem& item : record.from) lines.push_back(ItemLine("from", item));
  for (const MadeItem& item : record.made) lines.push_back(ItemLine("made", item));
  if (!record.note.empty()) lines.push_back("note " + EscapedLine(record.note));
  std::string bytes = std::string(kFirstLine) + "\n";
  for (const std::string& line : lines) bytes += line + "\n";
  // The first line is not in the list and so not in the count: a workdir, two from lines, one made
  // line and a note give "end 5".
  return bytes + "end " + std::to_string(lines.size()) + "\n";
}

std::optional<MadeRecord> ParseMadeRecord(std::string_view bytes, std::string& why) {
  MadeRecord record;
  std::size_t count = 0;
  for (bool first = true; !bytes.empty(); first = false) {
    const std::size_t end = bytes.find('\n');
    // A last line without its line end is not read, even if it says "end 2"; the record then
    // counts as cut short.
    if (end == std::string_view::npos) break;
    const std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end + 1);
    if (first) {
      if (line != kFirstLine) {
        why = "it is no made record";
        return std::nullopt;
      }
      continue;
    }
    if (line.substr(0, 4) == "end ") {
      const std::optional<std::uint64_t> said = ParseDecimal(line.substr(4));
      // The end line must give the right count, be the last thing in the bytes and follow a
      // workdir line.
      if (!said || *said != count || !bytes.empty() || record.work_dir.empty()) {
        why = "its end line does not close it";
        return std::nullopt;
      }
      return record;
    }
    ++count;
    if (!ParseLine(line, record)) {
      why = "line " + std::to_string(count + 1) + " is no line of a made record";
      return std::nullopt;
    }
  }
  why = "it is cut short (no end line)";
  return std::nullopt;
}

// Gives the first item of that name, as a pointer into the caller's list, good only while that
// list lives and is not changed.
const MadeItem* FindItem(const MadeItems& items, std::string_view name) {
  auto found = std::find_if(items.begin(), items.end(),
                            [&](const MadeItem& item) { return item.name == name; });
  return found == items.end() ? nullptr : &*found;
}

std::vector<std::string> ItemChanges(const MadeItems& recorded, const MadeItems& now) {
  std::vector<std::string> changes;
  for (const MadeItem& was : recorded) {
    const MadeItem* is = FindItem(now, was.name);
    // An item missing from the new list is gone even if it was recorded as absent; one listed as
    // absent in both is no change.
    if (is == nullptr || (was.digest && !is->digest)) {
      changes.push_back(was.name + " is gone");
    } else if (!was.digest && is->digest) {
      changes.push_back(was.name + " is new");
    } else if (was.digest != is->digest) {
      changes.push_back(was.name + " changed");
    }
  }
  // Items in both lists were dealt with above, so only names never recorded are added here.
  for (const MadeItem& is : now) {
    if (FindItem(recorded, is.name) == nullptr) changes.push_back(is.name + " is new");
  }
  return changes;
}

}  // namespace contest
