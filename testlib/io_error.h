// The process-wide pending I/O error. A failing file operation stores its number here; reading
// operations do nothing while one is pending, so one error can hold up every file until taken.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace testlib {

// Error numbers the harness itself produces; failed opens, reads and writes carry the host's
// number mapped by the host layer.
inline constexpr std::uint16_t kErrorNotOpen = 103;
inline constexpr std::uint16_t kErrorNotOpenForReading = 104;
inline constexpr std::uint16_t kErrorBadNumber = 106;
inline constexpr std::uint16_t kErrorRange = 201;
inline constexpr std::uint16_t kErrorRealTooLarge = 205;
inline constexpr std::uint16_t kErrorOverflow = 215;

// Records `code` as the pending error, replacing any earlier one. `location` says where it
// arose, for the run-time error line should the error reach CheckIo.
void RaiseIoError(std::uint16_t code, std::string_view location);

// The pending error number, 0 when none; only the functions of this file touch it. It is inline
// state because every token read tests it, and a call per test would cost more than the test.
inline std::uint16_t pending_io_error = 0;

inline bool IoErrorPending() {
  return pending_io_error != 0;
}

// Returns the pending error number and clears it; 0 when none is pending.
inline std::uint16_t TakeIoResult() {
  std::uint16_t code = pending_io_error;
  pending_io_error = 0;
  return code;
}

// The pending error with the place it arose.
struct IoFailure {
  std::uint16_t code = 0;
  std::string location;
};

// Returns the pending error with its location and clears it; code 0 when none is pending.
IoFailure TakeIoFailure();

// Ends the run with the run-time error exit for the pending error.
[[noreturn]] void FailPendingIo();

// The fatal I/O check: a pending error ends the run with the run-time error exit.
inline void CheckIo() {
  if (pending_io_error != 0) FailPendingIo();
}

}  // namespace testlib
