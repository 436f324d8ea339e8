/*
 * Puts numbers, ranges and lists into the words of findings, and takes counts and value lines from
 * a JuryRead. The readers keep the line beside the value, so a finding can name where a value
 * really came from. Reading moves the file on, so the order of calls has to follow the checker's
 * own reads. Findings are appended to the caller's vector.
 */
#include "tools/contest/cli/jury_walk_parts.h"

#include <algorithm>

#include "checkers/common/value_lines.h"

namespace contest {

using checkers::kMaxListedValue;

std::string Number(std::int64_t value) {
  return std::to_string(value);
}

std::string Valid(std::int32_t count, const std::string& input) {
  return "1.." + Number(count) + " of " + input;
}

bool Fits16Bits(std::int32_t value) {
  return value >= INT16_MIN && value <= INT16_MAX;
}

std::string StopsOn(const JuryValue& value, const std::string& when) {
  return std::string(value.malformed ? "holds a value that is no number"
                                     : "holds a value beyond 16 bits") +
         ": the checker stops on it with run-time error " + (value.malformed ? "106" : "201") +
         " " + when;
}

std::string Counted(std::int64_t count, const std::string& one, const std::string& many) {
  return Number(count) + " " + (count == 1 ? one : many);
}

std::string Span(const std::string& one, const std::string& many, std::int64_t from,
                 std::int64_t to) {
  return from == to ? one + " " + Number(from) : many + " " + Number(from) + ".." + Number(to);
}

std::string List(const std::vector<std::int32_t>& values) {
  std::string list;
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Three values give "4, 5 and 7": the last separator is " and ", so two values have no comma.
    if (i > 0) list += i + 1 == values.size() ? " and " : ", ";
    list += Number(values[i]);
  }
  return list;
}

Count ReadCount(JuryRead& input, std::int32_t most) {
  const JuryValue read = input.Integer();
  Count count;
  count.found = read.found;
  count.usable = read.found && !read.malformed && read.value <= most;
  count.value = read.value;
  // Asked before any other read, which would move TokenLine on to its own token.
  count.line = input.TokenLine();
  return count;
}

bool CountBelowOne(const Count& count, const std::string& input, const std::string& what,
                   Findings& found) {
  // An unusable count also gives false, so the caller still has to test usable afterwards.
  if (!count.usable || count.value >= 1) return false;
  found.push_back({input, count.line, "counts " + Number(count.value) + ", so " + what});
  return true;
}

bool ReadSetLine(JuryRead& file, std::vector<LineValue>& values) {
  while (!file.AtLineEnd()) {
    const JuryValue read = file.Integer();
    if (read.malformed || read.value < 0 || read.value > kMaxListedValue) return false;
    values.push_back({read.value, read.found ? file.TokenLine() : 0});
  }
  return true;
}

bool ReadsOnPastLine1(const std::vector<LineValue>& values) {
  return std::ranges::any_of(values, [](const LineValue& v) { return v.line != 1; });
}

std::string ReadOn(const std::vector<LineValue>& values) {
  std::vector<std::int32_t> later;
  long first = 0;
  long last = 0;
  bool end = false;
  for (const LineValue& v : values) {
    if (v.line == 0) end = true;
    if (v.line <= 1) continue;
    later.push_back(v.value);
    if (first == 0) first = v.line;
    last = v.line;
  }
  std::string text;
  if (!later.empty()) {
    text = List(later) + (first == last ? " of line " + Number(first)
                                        : " of lines " + Number(first) + ".." + Number(last));
  }
  if (end) text += std::string(text.empty() ? "" : ", and ") + "0 at the end of the file";
  return text;
}

void UnreadLines(JuryRead& file, const std::string& name, const std::string& why, Findings& found) {
  if (file.SeekEnd()) return;
  // The value is dropped; the read is made so that TokenLine gives the line of the token SeekEnd
  // stopped at.
  file.Integer();
  found.push_back({name, file.TokenLine(), "this line and those after it are never read: " + why});
}

}  // namespace contest
