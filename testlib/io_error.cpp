#include "testlib/io_error.h"

#include <string>

#include "testlib/runtime_error.h"

namespace testlib {

namespace {

struct PendingError {
  std::uint16_t code = 0;
  std::string location;
};

PendingError pending;

}  // namespace

void RaiseIoError(std::uint16_t code, std::string_view location) {
  pending.code = code;
  pending.location.assign(location);
}

bool IoErrorPending() { return pending.code != 0; }

std::uint16_t TakeIoResult() {
  std::uint16_t code = pending.code;
  pending.code = 0;
  return code;
}

void CheckIo() {
  if (pending.code != 0) RunTimeError(pending.code, pending.location);
}

}  // namespace testlib
