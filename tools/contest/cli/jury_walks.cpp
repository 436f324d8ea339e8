#include "tools/contest/cli/jury_walks.h"

#include <cstdint>
#include <set>

#include "checkers/common/jury_limits.h"
#include "checkers/common/value_lines.h"
#include "tools/contest/cli/jury_lines.h"
#include "tools/contest/cli/jury_read.h"

namespace contest {

namespace {

using checkers::kLargestQuantity;
using checkers::kMaxListedValue;

std::string Number(std::int64_t value) {
  return std::to_string(value);
}

// "1..5 of CITY.be1": the valid numbers a test input's count gives.
std::string Valid(std::int32_t count, const std::string& input) {
  return "1.." + Number(count) + " of " + input;
}

bool Fits16Bits(std::int32_t value) {
  return value >= INT16_MIN && value <= INT16_MAX;
}

// "1 answer line", "2 answer lines".
std::string Counted(std::int64_t count, const std::string& one, const std::string& many) {
  return Number(count) + " " + (count == 1 ? one : many);
}

// "answer 3", "answers 3..5".
std::string Span(const std::string& one, const std::string& many, std::int64_t from,
                 std::int64_t to) {
  return from == to ? one + " " + Number(from) : many + " " + Number(from) + ".." + Number(to);
}

std::string List(const std::vector<std::int32_t>& values) {
  std::string list;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) list += i + 1 == values.size() ? " and " : ", ";
    list += Number(values[i]);
  }
  return list;
}

// The count a test input begins with, as the checkers that read one take it.
struct Count {
  bool found = false;
  bool usable = false;  // found, a number, and not a value the dry run reports
  std::int32_t value = 0;
  long line = 0;
};

Count ReadCount(JuryRead& input, std::int32_t most) {
  const JuryValue read = input.Integer();
  Count count;
  count.found = read.found;
  count.usable = read.found && !read.malformed && read.value <= most;
  count.value = read.value;
  count.line = input.TokenLine();
  return count;
}

// A value of a line read up to the plain end-of-line test, and the line it came from: 0 when
// the read found the end of the file and took 0.
struct LineValue {
  std::int32_t value;
  long line;
};

// The values of line 1 as the set checkers read them: while the plain end-of-line test is
// false, so a blank before the line end reads on past it. Empty when a value is one the
// checker stops on: the dry run reports those.
bool ReadSetLine(JuryRead& file, std::vector<LineValue>& values) {
  while (!file.AtLineEnd()) {
    const JuryValue read = file.Integer();
    if (read.malformed || read.value < 0 || read.value > kMaxListedValue) return false;
    values.push_back({read.value, read.found ? file.TokenLine() : 0});
  }
  return true;
}

bool ReadsOnPastLine1(const std::vector<LineValue>& values) {
  for (const LineValue& v : values) {
    if (v.line != 1) return true;
  }
  return false;
}

// What a read past the end of line 1 took: "`5 6` of line 2" or "0 at the end of the file".
std::string ReadOn(const std::vector<LineValue>& values) {
  std::vector<std::int32_t> later;
  long line = 0;
  bool end = false;
  for (const LineValue& v : values) {
    if (v.line == 0) end = true;
    if (v.line <= 1) continue;
    later.push_back(v.value);
    line = v.line;
  }
  std::string text;
  if (!later.empty()) text = List(later) + " of line " + Number(line);
  if (end) text += std::string(text.empty() ? "" : ", and ") + "0 at the end of the file";
  return text;
}

// Lines after the last one a checker reads that still hold values.
void UnreadLines(JuryRead& file, const std::string& name, const std::string& why, Findings& found) {
  if (file.SeekEnd()) return;
  file.Integer();
  found.push_back({name, file.TokenLine(), "this line and those after it are never read: " + why});
}

void WalkAnswers(const TestFiles& files, Findings& found) {
  JuryRead input(files.directory + files.input);
  input.SkipLine();
  const Count count = ReadCount(input, checkers::kMaxAnswers);
  if (!count.found) {
    found.push_back({files.input, 0,
                     "holds no answer count after its first line, so the count reads as 0 and "
                     "the checker compares nothing: every output earns the point"});
  }
  if (!count.usable) return;
  const std::string counted =
      files.input + " line " + Number(count.line) + " counts " + Number(count.value) + " answers";
  JuryRead answer(files.directory + files.answer);
  for (std::int32_t n = 1; n <= count.value; ++n) {
    if (answer.AtEnd()) {
      found.push_back({files.answer, 0,
                       "holds " + Counted(n - 1, "answer line", "answer lines") + " where " +
                           counted + ": the checker reads " +
                           Span("answer", "answers", n, count.value) +
                           " as empty, so a correct answer fails there"});
      return;
    }
    const std::string compared = answer.Text(checkers::kComparedAnswerBytes);
    if (!answer.SeekLineEnd()) {
      found.push_back({files.answer, n,
                       "the checker compares the first " + Number(checkers::kComparedAnswerBytes) +
                           " bytes of an answer, " + Quoted(compared) +
                           ", so a correct answer of the whole line fails"});
    } else if (!compared.empty() && (static_cast<unsigned char>(compared.front()) <= ' ' ||
                                     static_cast<unsigned char>(compared.back()) <= ' ')) {
      found.push_back({files.answer, n,
                       "the checker compares a blank as a byte of the answer, " + Quoted(compared) +
                           ", so a correct answer without it fails"});
    }
    answer.SkipLine();
  }
  UnreadLines(answer, files.answer, counted, found);
}

void WalkMaxroute(const TestFiles& files, Findings& found) {
  JuryRead input(files.directory + files.input);
  const Count count = ReadCount(input, checkers::kMaxRouteCities);
  input.SkipLine();
  if (!count.usable) return;
  const std::string counted =
      "line " + Number(count.line) + " counts " + Counted(count.value, "city", "cities");
  for (std::int32_t k = 1; k <= count.value; ++k) {
    const JuryValue a = input.Integer();
    if (!a.found) {
      found.push_back({files.input, 0,
                       "holds " + Counted(k - 1, "city line", "city lines") + " where " + counted +
                           ": the checker reads " + Span("city", "cities", k, count.value) +
                           " as 0 0 0"});
      return;
    }
    const long line = input.TokenLine();
    input.Integer();
    const JuryValue score = input.Integer();
    const long score_line = input.TokenLine();
    if (!score.found) {
      found.push_back({files.input, line,
                       "the file ends within city " + Number(k) +
                           "'s three values: the checker reads the missing ones as 0"});
    } else if (score_line != line) {
      found.push_back({files.input, line,
                       "holds fewer than city " + Number(k) +
                           "'s three values, so the checker takes the rest from line " +
                           Number(score_line) + " and skips what follows there"});
    }
    input.SkipLine();
  }
  UnreadLines(input, files.input, counted, found);

  JuryRead answer(files.directory + files.answer);
  if (!answer.Integer().found) {
    found.push_back({files.answer, 0, "holds no best total, so the checker reads it as 0"});
  }
}

void WalkCityset(const TestFiles& files, Findings& found) {
  JuryRead input(files.directory + files.input);
  const Count count = ReadCount(input, kMaxListedValue);
  if (!count.usable) return;
  JuryRead answer(files.directory + files.answer);
  std::vector<LineValue> set;
  if (!ReadSetLine(answer, set)) return;
  answer.SkipLine();
  const JuryValue result = answer.Integer();
  const long result_line = answer.TokenLine();
  if (ReadsOnPastLine1(set)) {
    found.push_back(
        {files.answer, 1,
         "a blank stands before the line end, so the checker reads on past it: it takes " +
             ReadOn(set) + " into the set, and the expected result " +
             (result.found ? Number(result.value) + " from line " + Number(result_line)
                           : std::string("as 0, from the end of the file"))});
  } else if (!result.found) {
    found.push_back({files.answer, 0,
                     "holds no expected result after the set line, so the checker reads it "
                     "as 0"});
  }
  for (const LineValue& city : set) {
    if (city.line != 1 || (city.value >= 1 && city.value <= count.value)) continue;
    found.push_back({files.answer, 1,
                     "city " + Number(city.value) + " is outside " +
                         Valid(count.value, files.input) + ", so the checker never compares it"});
  }
}

void WalkCityord(const TestFiles& files, Findings& found) {
  JuryRead input(files.directory + files.input);
  const Count count = ReadCount(input, checkers::kMaxOrderCities);
  if (!count.usable || count.value < 1) return;
  const std::string cities = Number(count.value) + " cities of " + files.input;
  JuryRead answer(files.directory + files.answer);
  if (answer.Integer().malformed) return;
  for (;;) {
    long first_line = 0;
    long last_line = 0;
    std::int32_t on_first_line = 0;
    std::vector<std::int32_t> outside;
    for (std::int32_t k = 1; k <= count.value; ++k) {
      const JuryValue city = answer.Integer();
      if (!city.found) {
        found.push_back(
            {files.answer, first_line,
             k == 1 ? "holds no accepted sequence after the expected result, so the checker "
                      "reads one of zeros, which no answer matches"
                    : "holds " + Number(k - 1) + " of the " + cities +
                          "; the checker reads the rest as 0, so no answer matches it"});
        return;
      }
      const long line = answer.TokenLine();
      if (city.malformed || !Fits16Bits(city.value)) {
        found.push_back({files.answer, line,
                         std::string(city.malformed ? "holds a value that is no number"
                                                    : "holds a value beyond 16 bits") +
                             ": the checker stops on it with run-time error " +
                             (city.malformed ? "106" : "201") +
                             " once it reads this far, behind a valid answer that no earlier "
                             "sequence matches"});
        return;
      }
      if (k == 1) first_line = line;
      if (line == first_line) ++on_first_line;
      last_line = line;
      if (city.value < 1 || city.value > count.value) outside.push_back(city.value);
    }
    if (last_line != first_line) {
      found.push_back({files.answer, first_line,
                       "holds " + Number(on_first_line) + " of the " + cities +
                           ", so the checker reads on into line " + Number(last_line) +
                           " for the rest of the sequence and skips what follows there"});
    }
    if (!outside.empty()) {
      found.push_back({files.answer, first_line,
                       "city " + List(outside) + " is outside " + Valid(count.value, files.input) +
                           ", so no answer matches this sequence"});
    }
    if (last_line == first_line && !answer.SeekLineEnd()) {
      found.push_back({files.answer, last_line,
                       "holds more than the " + cities + ": the checker takes the first " +
                           Number(count.value) + " and skips the rest of the line"});
    }
    answer.SkipLine();
    if (answer.SeekEnd()) return;
  }
}

void WalkSite(const TestFiles& files, Findings& found) {
  JuryRead input(files.directory + files.input);
  const Count count = ReadCount(input, kMaxListedValue);
  if (!count.usable) return;
  JuryRead answer(files.directory + files.answer);
  const JuryValue result = answer.Integer();
  if (result.malformed) return;
  if (!result.found) {
    found.push_back({files.answer, 0,
                     "is empty: the checker reads the expected result as 0 and accepts no city"});
    return;
  }
  const long result_line = answer.TokenLine();
  if (!answer.SeekLineEnd()) {
    found.push_back({files.answer, result_line,
                     "the checker takes " + Number(result.value) +
                         " as the expected result and skips the rest of the line: the "
                         "acceptable cities follow one to a line"});
  }
  answer.SkipLine();
  int acceptable = 0;
  while (!answer.AtEnd()) {
    const JuryValue city = answer.Integer();
    if (city.malformed || city.value < 0 || city.value > kMaxListedValue) return;
    const long line = answer.TokenLine();
    if (city.found && !answer.SeekLineEnd()) {
      found.push_back({files.answer, line,
                       "the checker takes " + Number(city.value) +
                           " as this line's acceptable city and skips the rest of the line: "
                           "one city to a line"});
    }
    if (city.found && (city.value < 1 || city.value > count.value)) {
      found.push_back({files.answer, line,
                       "city " + Number(city.value) + " is outside " +
                           Valid(count.value, files.input) + ", so no contestant can choose it"});
    } else if (city.found) {
      ++acceptable;
    }
    answer.SkipLine();
  }
  if (acceptable == 0 && count.value >= 1) {
    found.push_back({files.answer, 0,
                     "lists no acceptable city in " + Valid(count.value, files.input) +
                         ", so every chosen city fails"});
  }
}

void WalkBoxes(const TestFiles& files, Findings& found) {
  JuryRead input(files.directory + files.input);
  const Count count = ReadCount(input, INT32_MAX);
  input.SkipLine();
  if (!count.usable) return;
  JuryRead answer(files.directory + files.answer);
  int boxes = 0;
  for (; boxes < 3; ++boxes) {
    const JuryValue box = answer.Integer();
    if (box.malformed) return;
    if (!box.found) break;
    if (box.value < 1 || box.value > count.value) {
      found.push_back({files.answer, answer.TokenLine(),
                       "box " + Number(box.value) + " is outside " +
                           Valid(count.value, files.input) +
                           ", so it adds nothing to the expected total"});
    }
  }
  if (boxes < 3) {
    found.push_back({files.answer, 0,
                     "holds " + Number(boxes) +
                         " of the 3 boxes: the checker reads the missing ones as 0, which add "
                         "nothing to the expected total"});
  }
  const std::string counted =
      "line " + Number(count.line) + " counts " + Counted(count.value, "box", "boxes");
  for (std::int64_t value = 0; value < std::int64_t{3} * count.value; ++value) {
    const JuryValue slot = input.Integer();
    if (!slot.found) {
      found.push_back({files.input, 0,
                       "holds " + Number(value) + " slot values where " + counted +
                           ", 3 each: the checker reads the missing ones as 0"});
      return;
    }
    if (slot.malformed || !Fits16Bits(slot.value)) {
      found.push_back({files.input, input.TokenLine(),
                       std::string(slot.malformed ? "holds a value that is no number"
                                                  : "holds a value beyond 16 bits") +
                           ": the checker stops on it with run-time error " +
                           (slot.malformed ? "106" : "201") +
                           " whenever a contestant names valid boxes"});
      return;
    }
  }
  UnreadLines(input, files.input, counted, found);
}

void WalkQuantity(const TestFiles& files, Findings& found) {
  JuryRead answer(files.directory + files.answer);
  std::vector<LineValue> values;
  if (!ReadSetLine(answer, values)) return;
  std::set<std::int32_t> on_line;
  for (const LineValue& v : values) {
    if (v.line == 1) on_line.insert(v.value);
  }
  std::vector<std::int32_t> read_on;
  for (const LineValue& v : values) {
    if (v.line != 1 && v.value <= kLargestQuantity && !on_line.contains(v.value)) {
      read_on.push_back(v.value);
    }
  }
  if (!read_on.empty()) {
    found.push_back({files.answer, 1,
                     "a blank stands before the line end, so the checker reads on past it and "
                     "takes " +
                         ReadOn(values) + " into the set: a correct answer without " +
                         List(read_on) + " fails"});
  }
  for (const std::int32_t value : on_line) {
    if (value <= kLargestQuantity) continue;
    found.push_back({files.answer, 1,
                     Number(value) + " is above " + Number(kLargestQuantity) +
                         ", the largest quantity, so the checker never compares it"});
  }
  answer.SkipLine();
  UnreadLines(answer, files.answer, "the checker reads the expected quantities of line 1 only",
              found);
}

// One interval of the jury's pair: two values, then the rest of the line skipped.
struct Interval {
  JuryValue start;
  JuryValue end;
};

bool ReadInterval(JuryRead& answer, const std::string& name, const char* which, Interval& interval,
                  Findings& found) {
  interval.start = answer.Integer();
  const long line = answer.TokenLine();
  interval.end = answer.Integer();
  const long end_line = answer.TokenLine();
  if (interval.start.malformed || interval.end.malformed) return false;
  if (!interval.start.found) {
    found.push_back(
        {name, 0, std::string("holds no ") + which + " interval: the checker reads it as 0 0"});
    return true;
  }
  if (!interval.end.found || end_line != line) {
    found.push_back(
        {name, line,
         std::string("holds one value of the ") + which +
             " interval, so the checker takes its end from " +
             (interval.end.found ? "line " + Number(end_line) + ", skipping the rest there"
                                 : std::string("the end of the file, as 0"))});
  } else if (!answer.SeekLineEnd()) {
    found.push_back({name, line,
                     std::string("the checker reads two values of the ") + which +
                         " interval and skips the rest of the line"});
  }
  answer.SkipLine();
  return true;
}

void WalkCover(const TestFiles& files, Findings& found) {
  JuryRead answer(files.directory + files.answer);
  Interval first;
  Interval second;
  if (!ReadInterval(answer, files.answer, "first", first, found) ||
      !ReadInterval(answer, files.answer, "second", second, found) || !second.end.found) {
    return;
  }
  const std::string span = Number(std::int64_t{second.end.value} - first.start.value);
  if (first.start.value > first.end.value || second.start.value > second.end.value) {
    found.push_back({files.answer, 0,
                     "the jury's own pair is no pair of intervals (a start lies above its end), "
                     "yet the checker takes its span, " +
                         span + ", as the one to reach"});
  } else if (first.end.value < second.start.value) {
    found.push_back({files.answer, 0,
                     "the jury's own intervals have no common point, yet the checker takes their "
                     "span, " +
                         span + ", as the one to reach"});
  }
}

constexpr CheckerWalk kWalks[] = {
    {"answers", WalkAnswers, true},    {"boxes", WalkBoxes, true},
    {"cityord", WalkCityord, true},    {"cityset", WalkCityset, true},
    {"cover", WalkCover, false},       {"maxroute", WalkMaxroute, true},
    {"quantity", WalkQuantity, false}, {"site", WalkSite, true},
};

}  // namespace

const CheckerWalk* WalkOf(std::string_view checker) {
  for (const CheckerWalk& walk : kWalks) {
    if (walk.checker == checker) return &walk;
  }
  return nullptr;
}

}  // namespace contest
