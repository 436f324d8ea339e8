/*
 * Builds a libseccomp filter that allows every call but those its rules match, and returns it as a
 * string of raw BPF instructions. The rules go in first, then the filter is exported to an
 * in-memory file and read back from there. A step that fails puts its name and the error text in
 * `why`, and the caller gets an empty optional, never a partial program.
 */
#include "tools/contest/runner/syscall_filter.h"

#include <sched.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "tools/process/descriptor.h"

namespace contest {

namespace {

// Refused by number alone, whatever the arguments. clone is not here because threads and ordinary
// children need it; AddRules looks at its flags instead.
constexpr int kRefusedCalls[] = {
    SCMP_SYS(unshare),
    SCMP_SYS(setns),
    SCMP_SYS(mount),
    SCMP_SYS(umount2),
    SCMP_SYS(pivot_root),
    SCMP_SYS(chroot),
    SCMP_SYS(fsopen),
    SCMP_SYS(fsconfig),
    SCMP_SYS(fsmount),
    SCMP_SYS(fspick),
    SCMP_SYS(move_mount),
    SCMP_SYS(open_tree),
    SCMP_SYS(mount_setattr),
    SCMP_SYS(io_uring_setup),
    SCMP_SYS(io_uring_enter),
    SCMP_SYS(io_uring_register),
    SCMP_SYS(keyctl),
    SCMP_SYS(add_key),
    SCMP_SYS(request_key),
    SCMP_SYS(bpf),
    SCMP_SYS(perf_event_open),
    SCMP_SYS(ptrace),
    SCMP_SYS(process_vm_readv),
    SCMP_SYS(process_vm_writev),
    SCMP_SYS(init_module),
    SCMP_SYS(finit_module),
    SCMP_SYS(delete_module),
    SCMP_SYS(kexec_load),
    SCMP_SYS(kexec_file_load),
    SCMP_SYS(userfaultfd),
};

// One rule is made for each flag. A single rule over all the bits together would match only a
// clone that asks for every one of these namespaces at once.
constexpr unsigned long kNamespaceFlags[] = {CLONE_NEWNS,    CLONE_NEWUSER, CLONE_NEWPID,
                                             CLONE_NEWNET,   CLONE_NEWUTS,  CLONE_NEWIPC,
                                             CLONE_NEWCGROUP};

struct FilterDeleter {
  void operator()(void* filter) const { seccomp_release(filter); }
};
using Filter = std::unique_ptr<void, FilterDeleter>;

// seccomp's calls return -errno.
bool Failed(int result, const char* step, std::string& why) {
  if (result == 0) return false;
  why = std::string("the system call filter: ") + step + ": " + std::strerror(-result);
  return true;
}

// Stops at the first rule that cannot be added, so true means that the filter holds them all.
bool AddRules(scmp_filter_ctx filter, ChildProcesses children, std::string& why) {
  for (int call : kRefusedCalls) {
    if (Failed(seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), call, 0), "rule", why)) {
      return false;
    }
  }
  // clone's flags are its first argument on the architectures this builds for.
  for (unsigned long flag : kNamespaceFlags) {
    // Matches when (flags & flag) == flag, whatever other bits are set: CLONE_NEWNET | SIGCHLD is
    // refused by the CLONE_NEWNET rule, while SIGCHLD alone passes all of them.
    if (Failed(seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(clone), 1,
                                SCMP_A0(SCMP_CMP_MASKED_EQ, flag, flag)),
               "clone rule", why)) {
      return false;
    }
  }
  if (Failed(seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0), "clone3 rule",
             why)) {
    return false;
  }
  if (children == ChildProcesses::kAllowed) return true;
  for (int call : {SCMP_SYS(fork), SCMP_SYS(vfork)}) {
    if (Failed(seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), call, 0), "fork rule", why)) {
      return false;
    }
  }
  // Here the masked value must be 0, so the rule matches a clone that lacks CLONE_THREAD. A C
  // library fork made through clone is refused this way, and a new thread, which has the bit, gets
  // through.
  return !Failed(seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(clone), 1,
                                  SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, 0)),
                 "thread rule", why);
}

}  // namespace

std::optional<std::string> CompileSyscallFilter(ChildProcesses children, std::string& why) {
  Filter filter(seccomp_init(SCMP_ACT_ALLOW));
  if (!filter) {
    why = "the system call filter: seccomp_init failed";
    return std::nullopt;
  }
  if (!AddRules(filter.get(), children, why)) return std::nullopt;
  // libseccomp writes the program to a descriptor only.
  const process::Descriptor memory(::memfd_create("contest-syscall-filter", MFD_CLOEXEC));
  const int fd = memory.get();
  if (!memory.is_open()) {
    why = std::string("the system call filter: memfd_create: ") + std::strerror(errno);
    return std::nullopt;
  }
  std::string program;
  bool read_back = !Failed(seccomp_export_bpf(filter.get(), fd), "export", why);
  if (read_back) {
    char buffer[4096];
    // Reads by offset, since the export leaves the descriptor's position at the end of the
    // program. With 5000 bytes the reads give 4096 at 0, 904 at 4096, then 0 at 5000, which ends
    // the loop; a negative count ends it too and is told apart below.
    ssize_t got = ::pread(fd, buffer, sizeof buffer, 0);
    for (off_t at = 0; got > 0; got = ::pread(fd, buffer, sizeof buffer, at)) {
      program.append(buffer, static_cast<std::size_t>(got));
      at += got;
    }
    if (got < 0) {
      why = std::string("the system call filter: read: ") + std::strerror(errno);
      read_back = false;
    }
  }
  if (!read_back) return std::nullopt;
  return program;
}

}  // namespace contest
