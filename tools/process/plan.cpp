/*
 * Prepares, before the child starts, all that its start will need: the paths to try, the argument
 * and environment arrays, and the open files. MakePlan fills the plan from a Launch, first the
 * program's image and then the descriptors, and stops at the first error. The plan owns the
 * strings and descriptors, while the pointer arrays and plain descriptor numbers beside them only
 * refer to these, so the owners must stay unchanged while those are in use.
 */
#include "tools/process/plan.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

extern char** environ;

namespace process {

namespace {

// The null-terminated array that exec expects. Changing or resizing `strings` afterwards can leave
// its pointers dangling, so call this only once the strings are final.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

std::vector<std::string> Environment(const Launch& launch) {
  // A given environment replaces this process's entirely, even when it is empty.
  if (launch.environment) return *launch.environment;
  std::vector<std::string> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    environment.emplace_back(*variable);
  }
  return environment;
}

// False, with errno set, when the file or the pipe cannot be had.
bool Open(Sink sink, const std::string& path, Stream& stream) {
  if (sink == Sink::kCapture) return stream.pipe.Open();
  if (sink == Sink::kFile || sink == Sink::kNull) {
    const char* name = sink == Sink::kNull ? "/dev/null" : path.c_str();
    // An existing file is emptied. With O_NOFOLLOW the open fails if the last part of the path is
    // a symbolic link, so a link planted there is not written through.
    stream.file.Reset(::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
    return stream.file.is_open();
  }
  return true;
}

// An inherited sink opened nothing, so this gives -1, which tells the child to keep the file it
// already has.
int ChildEnd(Sink sink, const Stream& stream) {
  return sink == Sink::kCapture ? stream.pipe.write.get() : stream.file.get();
}

// As exec along PATH looks: this process's PATH, or "/bin:/usr/bin" when it has none; an
// empty directory in it is the working directory.
std::vector<std::string> Executables(const std::string& program, bool search_path) {
  if (!search_path || program.find('/') != std::string::npos) return {program};
  const char* path = std::getenv("PATH");
  std::string_view directories = path != nullptr ? path : "/bin:/usr/bin";
  std::vector<std::string> executables;
  // With PATH "/a::/b" the program x gives "/a/x", "x" and "/b/x". The last entry has no colon
  // after it and ends the loop.
  for (;;) {
    const std::size_t colon = directories.find(':');
    const std::string_view directory = directories.substr(0, colon);
    executables.push_back(directory.empty() ? program : std::string(directory) + '/' + program);
    if (colon == std::string_view::npos) return executables;
    directories.remove_prefix(colon + 1);
  }
}

// What exec gets: the program, its arguments and environment; and the core it is pinned to.
std::optional<StartError> PlanImage(const Launch& launch, Plan& plan) {
  plan.arguments = launch.argv;
  const std::string program =
      launch.program.empty() && !plan.arguments.empty() ? plan.arguments[0] : launch.program;
  if (program.empty()) return StartError{"exec", ENOENT};
  // Comes before the pointers are taken below, since adding an argument later could move the
  // strings.
  if (plan.arguments.empty()) plan.arguments.push_back(program);
  plan.executables = Executables(program, launch.search_path);
  plan.executable_paths = Pointers(plan.executables);
  plan.argv = Pointers(plan.arguments);
  plan.environment = Environment(launch);
  plan.envp = Pointers(plan.environment);
  if (launch.cpu) {
    plan.cpus.emplace();
    CPU_ZERO(&*plan.cpus);
    CPU_SET(*launch.cpu, &*plan.cpus);
  }
  return std::nullopt;
}

std::optional<StartError> OpenFiles(const Launch& launch, Plan& plan) {
  if (!launch.inherit_input) {
    const std::string& path = launch.input_file.empty() ? "/dev/null" : launch.input_file;
    plan.input.Reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!plan.input.is_open()) return StartError{"open", errno};
  }
  if (!Open(launch.output, launch.output_file, plan.output) ||
      !Open(launch.errors, launch.errors_file, plan.errors)) {
    return StartError{"open", errno};
  }
  plan.output_fd = ChildEnd(launch.output, plan.output);
  // With an inherited output, output_fd is -1, which would leave the errors on this process's own
  // error stream; naming standard output makes them follow the output.
  plan.errors_fd = launch.errors == Sink::kSameAsOutput
                       ? (launch.output == Sink::kInherit ? STDOUT_FILENO : plan.output_fd)
                       : ChildEnd(launch.errors, plan.errors);
  for (const std::string& cgroup : launch.cgroups) {
    // The descriptor is stored before it is checked, so cgroup_procs owns it, and cgroup_fds
    // repeats its number as the plain array the child reads.
    Descriptor& procs = plan.cgroup_procs.emplace_back(
        ::open((cgroup + "/cgroup.procs").c_str(), O_WRONLY | O_CLOEXEC));
    if (!procs.is_open()) return StartError{"cgroup", errno};
    plan.cgroup_fds.push_back(procs.get());
  }
  return std::nullopt;
}

}  // namespace

// For this process once the child has its own copies. While a write end stays open here, reading
// the pipe would never reach its end; the read ends are kept.
void Plan::CloseChildEnds() {
  input.Close();
  output.pipe.write.Close();
  output.file.Close();
  errors.pipe.write.Close();
  errors.file.Close();
  cgroup_procs.clear();
  cgroup_fds.clear();
}

std::optional<StartError> MakePlan(const Launch& launch, Plan& plan) {
  plan.launch = &launch;
  plan.parent = ::getpid();
  // The image comes first, so a launch without a program fails before any output file is created
  // or emptied.
  if (std::optional<StartError> error = PlanImage(launch, plan)) return error;
  return OpenFiles(launch, plan);
}

}  // namespace process
