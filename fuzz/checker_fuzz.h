// A checker's CheckTest under random contestant outputs against fixed jury files. Each checker
// gives its jury fixtures and, for each, the verdicts its message table allows; the first byte
// of an input picks the fixture and the rest is the contestant's output.
#pragma once

#include <string>
#include <vector>

#include "fuzz/message_shape.h"
#include "testlib/driver.h"

namespace fuzz {

// Message texts as the message tables give them, shared by several checkers.
inline constexpr char kCorrect[] = "HELYES";
inline constexpr char kFormat[] = "HIBA: Output form\xE1tum hiba";
inline constexpr char kNoVerdict[] = "";

// "HIBA: A helyes eredmény E és nem R": the jury's value E and any other reported value R.
Shape WrongResult(std::int32_t expected);

// One combination of verdicts: for each of questions 1..3 the shapes its message may take.
// A question without shapes must keep an empty message. Points must be 1 exactly when the
// message is "HELYES", 0 otherwise.
struct VerdictForm {
  std::vector<Shape> questions[3];
};

struct JuryFixture {
  std::string test_input;
  std::string test_answer;
  std::vector<VerdictForm> forms;  // the verdicts must match one of them
};

// Defined once per checker, in checkers/NAME/fuzz.cpp: the checker's CheckTest and its fixtures.
extern const testlib::CheckFunction kCheckerUnderTest;
std::vector<JuryFixture> CheckerFixtures();

}  // namespace fuzz
