#include "testlib/io_error.h"

#include <string>

#include "testlib/runtime_error.h"

namespace testlib {

namespace {

// Where the pending error arose, for the run-time error line.
std::string pending_location;

}  // namespace

void RaiseIoError(std::uint16_t code, std::string_view location) {
  pending_io_error = code;
  pending_location.assign(location);
}

IoFailure TakeIoFailure() {
  IoFailure failure{TakeIoResult(), {}};
  if (failure.code != 0) failure.location.swap(pending_location);
  return failure;
}

void FailPendingIo() {
  RunTimeError(pending_io_error, pending_location);
}

}  // namespace testlib
