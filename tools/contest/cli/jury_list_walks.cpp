// The walks of the checkers whose expected outputs list values: sets, sequences and sites.
#include <set>

#include "checkers/common/jury_limits.h"
#include "checkers/common/value_lines.h"
#include "tools/contest/cli/jury_walk_parts.h"

namespace contest {

using checkers::kLargestQuantity;
using checkers::kMaxListedValue;

void WalkCityset(const TestFiles& files, Findings& found) {
  JuryRead input(files.directory + files.input);
  const Count count = ReadCount(input, kMaxListedValue);
  if (CountBelowOne(count, files.input,
                    "every city of a set is invalid: only an empty set line earns question 1",
                    found))
    return;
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

namespace {

// An accepted sequence as the checker reads it: where it lies and the cities no answer holds.
struct Sequence {
  // Stays 0 until a first city is read, so a finding made before that names no line.
  long first_line = 0;
  long last_line = 0;
  std::int32_t on_first_line = 0;
  std::vector<std::int32_t> outside;
};

// Reads one accepted sequence of `count` cities; false, with its finding, when the file ends
// within it or the checker stops on one of its values.
bool ReadSequence(JuryRead& answer, const TestFiles& files, std::int32_t count, Sequence& sequence,
                  Findings& found) {
  const std::string cities = Number(count) + " cities of " + files.input;
  for (std::int32_t k = 1; k <= count; ++k) {
    const JuryValue city = answer.Integer();
    // With a count of 4 and only 1 2 left in the file, k is 3 here and the finding says 2 of the 4
    // cities, at the line where the sequence began.
    if (!city.found) {
      found.push_back({files.answer, sequence.first_line,
                       k == 1 ? "holds no accepted sequence after the expected result, so the "
                                "checker reads one of zeros, which no answer matches"
                              : "holds " + Number(k - 1) + " of the " + cities +
                                    "; the checker reads the rest as 0, so no answer matches it"});
      return false;
    }
    const long line = answer.TokenLine();
    // The checker gets no further than such a value, so the caller ends the whole walk. A value
    // that fits but lies outside 1 to count spoils this sequence alone, and is gathered below
    // while reading goes on.
    if (city.malformed || !Fits16Bits(city.value)) {
      found.push_back({files.answer, line,
                       StopsOn(city,
                               "once it reads this far, behind a valid answer that no "
                               "earlier sequence matches")});
      return false;
    }
    if (k == 1) sequence.first_line = line;
    if (line == sequence.first_line) ++sequence.on_first_line;
    sequence.last_line = line;
    if (city.value < 1 || city.value > count) sequence.outside.push_back(city.value);
  }
  return true;
}

void SequenceFindings(JuryRead& answer, const TestFiles& files, std::int32_t count,
                      const Sequence& sequence, Findings& found) {
  const std::string cities = Number(count) + " cities of " + files.input;
  if (sequence.last_line != sequence.first_line) {
    found.push_back({files.answer, sequence.first_line,
                     "holds " + Number(sequence.on_first_line) + " of the " + cities +
                         ", so the checker reads on into line " + Number(sequence.last_line) +
                         " for the rest of the sequence and skips what follows there"});
  } else if (!answer.SeekLineEnd()) {
    found.push_back({files.answer, sequence.last_line,
                     "holds more than the " + cities + ": the checker takes the first " +
                         Number(count) + " and skips the rest of the line"});
  }
  if (!sequence.outside.empty()) {
    found.push_back({files.answer, sequence.first_line,
                     "city " + List(sequence.outside) + " is outside " + Valid(count, files.input) +
                         ", so no answer matches this sequence"});
  }
}

}  // namespace

void WalkCityord(const TestFiles& files, Findings& found) {
  JuryRead input(files.directory + files.input);
  const Count count = ReadCount(input, checkers::kMaxOrderCities);
  if (CountBelowOne(
          count, files.input,
          "every sequence is empty and matches the first accepted one: every output earns "
          "question 2",
          found))
    return;
  // ReadSequence needs a count of at least 1: with 0 it would read no city and leave first_line at
  // 0.
  if (!count.usable || count.value < 1) return;
  JuryRead answer(files.directory + files.answer);
  // A missing result does not end the walk, as ReadSequence then reports the missing sequence. No
  // SkipLine follows, so cities after the result on its own line begin the first sequence.
  if (answer.Integer().malformed) return;
  // As the checker: a sequence, the rest of its line skipped, until only blanks are left.
  do {
    Sequence sequence;
    if (!ReadSequence(answer, files, count.value, sequence, found)) return;
    SequenceFindings(answer, files, count.value, sequence, found);
    answer.SkipLine();
  } while (!answer.SeekEnd());
}

// Takes the expected result from the answer file, then one acceptable city from each later line,
// and counts those within 1 to the input's count. A malformed value ends the walk with no finding.
void WalkSite(const TestFiles& files, Findings& found) {
  JuryRead input(files.directory + files.input);
  const Count count = ReadCount(input, kMaxListedValue);
  if (CountBelowOne(count, files.input, "every chosen city is invalid: question 1 earns nothing",
                    found))
    return;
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
    // Ending here also gives up the check for no acceptable city below, as the rest of the list
    // was not looked at.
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

}  // namespace contest
