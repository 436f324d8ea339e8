// The fixed texts that the checkers write and the jury's tool reads back: the messages the
// harness records on question 1 of a test instead of a checker's judgement, the message of a
// right answer, and the start of the run-time error line. One definition for the writers and
// the readers, so the two cannot drift apart.
#pragma once

#include <string_view>

namespace testlib {

// The contestant's program TASK.exe is missing: recorded on test 1, and no test is judged.
inline constexpr std::string_view kMissingProgramMessage = "HIBA: nincs EXE \xE1llom\xE1ny!";

// The contestant's faults that the harness finds before the checker would run.
inline constexpr std::string_view kTimeLimitMessage = "HIBA: Id\xF5limit t\xFAll\xE9p\xE9s";
inline constexpr std::string_view kNoOutputMessage = "HIBA: Nincs output \xE1llom\xE1ny";

// A file of the runner or the jury missing; each such message begins with kTestErrorPrefix.
inline constexpr std::string_view kTestErrorPrefix = "TEST ERROR";
inline constexpr std::string_view kNoTimeRecordMessage = "TEST ERROR: Time file not found";
inline constexpr std::string_view kNoTestInputMessage = "TEST ERROR: Test input not found";
inline constexpr std::string_view kNoTestOutputMessage = "TEST ERROR: Test output not found";
static_assert(kNoTimeRecordMessage.starts_with(kTestErrorPrefix) &&
              kNoTestInputMessage.starts_with(kTestErrorPrefix) &&
              kNoTestOutputMessage.starts_with(kTestErrorPrefix));

// What every checker records, with its point, for a question answered right.
inline constexpr std::string_view kCorrectMessage = "HELYES";

// The run-time error line is this, the error number, " at ", the place and ".".
inline constexpr std::string_view kRunTimeErrorStart = "Runtime error ";

}  // namespace testlib
