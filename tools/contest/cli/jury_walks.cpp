/*
 * Walks the jury files for the answers, boxes, cover and maxroute checkers and maps a checker's
 * name to its walk. Except in cover, a walk here first takes a count from the test input, ends
 * early when that is below 1 or unusable, and then holds the files against it. Reads and line
 * skips both consume the file, so adding, dropping or reordering one shifts the values that
 * follow.
 */
#include "tools/contest/cli/jury_walks.h"

#include <set>

#include "checkers/common/jury_limits.h"
#include "tools/contest/cli/jury_lines.h"
#include "tools/contest/cli/jury_walk_parts.h"

namespace contest {

namespace {

void WalkAnswers(const TestFiles& files, Findings& found) {
  JuryRead input(files.directory + files.input);
  // Passes the first line unread, so that a number in its text is not taken for the count.
  input.SkipLine();
  const Count count = ReadCount(input, checkers::kMaxAnswers);
  // A count that was not found has value 0 but is not usable, so CountBelowOne adds nothing and
  // the usable test below ends the walk: one finding, not two.
  if (!count.found) {
    found.push_back({files.input, 0,
                     "holds no answer count after its first line, so the count reads as 0 and "
                     "the checker compares nothing: every output earns the point"});
  }
  if (CountBelowOne(count, files.input,
                    "the checker compares nothing: every output earns the point", found))
    return;
  if (!count.usable) return;
  const std::string counted =
      files.input + " line " + Number(count.line) + " counts " + Number(count.value) + " answers";
  JuryRead answer(files.directory + files.answer);
  // One SkipLine ends each turn, so answer n stands on line n and n serves as the line of its
  // findings.
  for (std::int32_t n = 1; n <= count.value; ++n) {
    // With a count of 3 and two lines this holds at n = 3: the finding says that 2 answer lines
    // are there and that answer 3 reads as empty.
    if (answer.AtEnd()) {
      found.push_back({files.answer, 0,
                       "holds " + Counted(n - 1, "answer line", "answer lines") + " where " +
                           counted + ": the checker reads " +
                           Span("answer", "answers", n, count.value) +
                           " as empty, so a correct answer fails there"});
      return;
    }
    const std::string compared = answer.Text(checkers::kComparedAnswerBytes);
    // Text took at most the compared bytes, so what is left of the line decides here: "MAYBE NOT"
    // leaves "NOT", while "ABCDE  " leaves blanks, which SeekLineEnd passes. The test for an empty
    // text has to come before the one for blanks, whose front() and back() need a byte. The casts
    // there keep a byte such as 0xE9 from turning negative and counting as a blank.
    if (!answer.SeekLineEnd()) {
      found.push_back({files.answer, n,
                       "the checker compares the first " + Number(checkers::kComparedAnswerBytes) +
                           " bytes of an answer, " + Quoted(compared) +
                           ", so a correct answer of the whole line fails"});
    } else if (compared.empty()) {
      found.push_back({files.answer, n,
                       "the line is empty, so the checker takes an empty answer as the correct "
                       "one here"});
    } else if (static_cast<unsigned char>(compared.front()) <= ' ' ||
               static_cast<unsigned char>(compared.back()) <= ' ') {
      found.push_back({files.answer, n,
                       "the checker compares a blank as a byte of the answer, " + Quoted(compared) +
                           ", so a correct answer without it fails"});
    }
    answer.SkipLine();
  }
  UnreadLines(answer, files.answer, counted, found);
}

// Whether the checker stores a city of these values rather than stopping on one of them.
bool Storable(const JuryValue& a, const JuryValue& b, const JuryValue& score) {
  // A value that was not found is 0 and passes, so a city cut off by the end of the file is
  // storable and gets its own finding in WalkMaxroute.
  const auto within = [](const JuryValue& value, std::int32_t most) {
    return !value.malformed && value.value >= 0 && value.value <= most;
  };
  return within(a, checkers::kMaxCoordinate) && within(b, checkers::kMaxCoordinate) &&
         within(score, checkers::kMaxScore);
}

void WalkMaxroute(const TestFiles& files, Findings& found) {
  JuryRead input(files.directory + files.input);
  const Count count = ReadCount(input, checkers::kMaxRouteCities);
  input.SkipLine();
  if (CountBelowOne(
          count, files.input,
          "every route city is invalid: only an empty route earns question 2, with a best "
          "total of 0",
          found))
    return;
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
    const JuryValue b = input.Integer();
    const JuryValue score = input.Integer();
    const long score_line = input.TokenLine();
    if (!Storable(a, b, score)) return;  // the dry run reports it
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

void WalkBoxes(const TestFiles& files, Findings& found) {
  JuryRead input(files.directory + files.input);
  // INT32_MAX lets through whatever number was read, so a count is unusable here just when it is
  // absent or malformed.
  const Count count = ReadCount(input, INT32_MAX);
  input.SkipLine();
  if (CountBelowOne(count, files.input, "every chosen box is invalid: no output earns the point",
                    found))
    return;
  if (!count.usable) return;
  JuryRead answer(files.directory + files.answer);
  int boxes = 0;
  // Box numbers already reported: "3 3 1" with 2 boxes gives one finding for box 3, not two.
  std::set<std::int32_t> outside;
  for (; boxes < 3; ++boxes) {
    const JuryValue box = answer.Integer();
    if (box.malformed) return;
    if (!box.found) break;
    if ((box.value < 1 || box.value > count.value) && outside.insert(box.value).second) {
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
  // The bound is formed in 64 bits, since three times a large count overflows 32. Slot values are
  // counted by token, not by line, so their layout over lines does not matter.
  for (std::int64_t value = 0; value < std::int64_t{3} * count.value; ++value) {
    const JuryValue slot = input.Integer();
    if (!slot.found) {
      found.push_back({files.input, 0,
                       "holds " + Number(value) + " slot values where " + counted +
                           ", 3 each: the checker reads the missing ones as 0"});
      return;
    }
    // The walk ends at the first such value, because the checker gets no further either.
    if (slot.malformed || !Fits16Bits(slot.value)) {
      found.push_back({files.input, input.TokenLine(),
                       StopsOn(slot, "whenever a contestant names valid boxes")});
      return;
    }
  }
  UnreadLines(input, files.input, counted, found);
}

// One interval of the jury's pair: two values, then the rest of the line skipped.
struct Interval {
  JuryValue start;
  JuryValue end;
};

// False means a malformed value and ends the caller's walk. A start that is not found still gives
// true, so an empty file gets a finding for the first interval and one for the second.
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
  // The || keeps the file's order: the second interval is read after the first succeeded. Without
  // a second end there is no span to judge, and ReadInterval has already reported why.
  if (!ReadInterval(answer, files.answer, "first", first, found) ||
      !ReadInterval(answer, files.answer, "second", second, found) || !second.end.found) {
    return;
  }
  // The span runs from the first start to the second end: "5 1" and "3 9" give 9 - 5 = 4. It is
  // widened first, since the difference of two 32-bit values may not fit 32 bits.
  const std::string span = Number(std::int64_t{second.end.value} - first.start.value);
  if (first.start.value > first.end.value || second.start.value > second.end.value) {
    found.push_back({files.answer, 0,
                     "the jury's own pair is no pair of intervals (a start lies above its end), "
                     "yet the checker takes its span, " +
                         span + ", as the one to reach"});
  } else if (first.end.value < second.start.value) {
    // Intervals that touch share a point, so the test is strict: 3 < 5 is reported for "1 3" and
    // "5 9", while "1 3" and "3 9" pass.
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

// The name has to match exactly, in lower case. The pointer leads into a constant table and stays
// valid for the whole run.
const CheckerWalk* WalkOf(std::string_view checker) {
  for (const CheckerWalk& walk : kWalks) {
    if (walk.checker == checker) return &walk;
  }
  return nullptr;
}

}  // namespace contest
