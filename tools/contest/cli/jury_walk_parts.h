// What the walks of the checkers' reads share: the words of their findings, a count a test
// input begins with, and a line of values read up to the plain end-of-line test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/contest/cli/jury_read.h"
#include "tools/contest/cli/jury_walks.h"

namespace contest {

std::string Number(std::int64_t value);

// "1 answer line", "2 answer lines".
std::string Counted(std::int64_t count, const std::string& one, const std::string& many);

// "answer 3", "answers 3..5".
std::string Span(const std::string& one, const std::string& many, std::int64_t from,
                 std::int64_t to);

// "1..5 of CITY.be1": the valid numbers a test input's count gives.
std::string Valid(std::int32_t count, const std::string& input);

// "4, 5 and 7".
std::string List(const std::vector<std::int32_t>& values);

bool Fits16Bits(std::int32_t value);

// The words of a value, malformed or beyond 16 bits, that the checker stops on only `when`
// (behind a valid answer, which the dry run's empty output never is).
std::string StopsOn(const JuryValue& value, const std::string& when);

// The count a test input begins with, as the checkers that read one take it.
struct Count {
  bool found = false;
  bool usable = false;  // found, a number, and not a value the dry run reports
  std::int32_t value = 0;
  long line = 0;
};

Count ReadCount(JuryRead& input, std::int32_t most);

// A count below 1, with `what` the checker then does: true when it is one, and the walk has
// nothing more to say.
bool CountBelowOne(const Count& count, const std::string& input, const std::string& what,
                   Findings& found);

// A value of a line read up to the plain end-of-line test, and the line it came from: 0 when
// the read found the end of the file and took 0.
struct LineValue {
  std::int32_t value;
  long line;
};

// The values of line 1 as the set checkers read them: while the plain end-of-line test is
// false, so a blank before the line end reads on past it. False when a value is one the
// checker stops on: the dry run reports those.
bool ReadSetLine(JuryRead& file, std::vector<LineValue>& values);

bool ReadsOnPastLine1(const std::vector<LineValue>& values);

// What a read past the end of line 1 took: "5 and 6 of line 2", "5, 6 and 7 of lines 2..3"
// or "0 at the end of the file".
std::string ReadOn(const std::vector<LineValue>& values);

// A finding for the first line after the last one a checker reads that still holds a value.
void UnreadLines(JuryRead& file, const std::string& name, const std::string& why, Findings& found);

// The walks of the checkers whose expected outputs list values.
void WalkCityset(const TestFiles& files, Findings& found);
void WalkCityord(const TestFiles& files, Findings& found);
void WalkSite(const TestFiles& files, Findings& found);
void WalkQuantity(const TestFiles& files, Findings& found);

}  // namespace contest
