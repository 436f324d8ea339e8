// The calibration that compares a host's speed with the jury machine's: a fixed piece of work,
// random reads and writes in a table of 4 MiB with some arithmetic, as a contestant's program
// does them, timed in CPU time as the runs are. The best of several rounds is taken: another
// program on the machine can only add to a round's time.
#pragma once

#include <cstdint>

namespace contest {

// The CPU time of the calibration's best round on this thread, in microseconds.
std::int64_t CalibrationMicroseconds();

// How far a host's speed may be from the jury machine's before its times are no fair measure
// against the other hosts': at most this much above 1 or below it (1 / 1.1 to 1.1).
inline constexpr double kSpeedTolerance = 0.10;

// The host's speed against the jury's machine: more than 1 is faster. In hundredths, as the
// jury reads it, so that a speed shown as 1.10 is never judged more than 10% off.
double SpeedRatio(std::int64_t jury_microseconds, std::int64_t host_microseconds);

// Whether that speed is within the tolerance, either way.
bool WithinTolerance(double speed);

}  // namespace contest
