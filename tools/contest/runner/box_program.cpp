#include "tools/contest/runner/box_program.h"

#include "tools/contest/files/file_copy.h"
#include "tools/contest/files/file_write.h"

namespace contest {

BoxProgram::BoxProgram(const SandboxSlot& slot, const std::string& from) {
  const std::string to = slot.ProgramPath();
  RemoveIfPresent(to);  // a copy the slot's last task left, should its removal have failed
  // Readable and runnable by the slot's user, writable by nobody.
  CopyResult copied = CopyUntrustedFile(from, to, kProgramCap, 0555);
  if (copied.copied) {
    path_ = to;
  } else if (copied.too_large) {
    failure_ = from.substr(from.rfind('/') + 1) + " is larger than " +
               std::to_string(kProgramCapMiB) + " MiB";
  } else {
    failure_ = copied.why;
  }
}

BoxProgram::~BoxProgram() {
  if (!path_.empty()) RemoveIfPresent(path_);
}

}  // namespace contest
