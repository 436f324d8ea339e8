#include "tools/contest/lab/spread_parallel.h"

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "tools/contest/files/file_paths.h"
#include "tools/contest/files/file_write.h"

namespace contest {

namespace {

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
  return fields;
}

bool ParseSeq(const std::string& text, std::size_t& seq) {
  if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  seq = std::stoul(text);
  return seq > 0;
}

// A job log line: Seq Host Starttime JobRuntime Send Receive Exitval Signal Command.
bool ParseLogLine(const std::string& line, ParallelEvent& event) {
  const std::vector<std::string> fields = Fields(line);
  if (fields.size() < 8 || !ParseSeq(fields[0], event.seq)) return false;
  event.kind = ParallelEvent::Kind::kEnded;
  event.host = fields[1];
  event.exit_value = std::atoi(fields[6].c_str());
  event.signal = std::atoi(fields[7].c_str());
  return true;
}

// An output line: started SEQ HOST.
bool ParseStartLine(const std::string& line, ParallelEvent& event) {
  const std::string said = "started ";
  const std::size_t blank = line.find(' ', said.size());
  if (line.compare(0, said.size(), said) != 0 || blank == std::string::npos ||
      !ParseSeq(line.substr(said.size(), blank - said.size()), event.seq)) {
    return false;
  }
  event.kind = ParallelEvent::Kind::kStarted;
  event.host = line.substr(blank + 1);
  return true;
}

}  // namespace

std::vector<std::string> LineTail::NewLines() {
  std::vector<std::string> lines;
  std::ifstream file(path_, std::ios::binary);
  if (!file) return lines;
  file.seekg(static_cast<std::streamoff>(offset_));
  std::string chunk((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  offset_ += chunk.size();
  partial_ += chunk;
  for (std::size_t end = partial_.find('\n'); end != std::string::npos; end = partial_.find('\n')) {
    lines.push_back(partial_.substr(0, end));
    partial_.erase(0, end + 1);
  }
  return lines;
}

SpreadParallel::SpreadParallel(std::vector<std::string> command, std::string work_dir,
                               std::string dir, std::vector<std::string> jobs)
    : command_(std::move(command)),
      work_dir_(std::move(work_dir)),
      dir_(std::move(dir)),
      jobs_(std::move(jobs)),
      output_(InDirectory(dir_, "parallel.out")),
      log_(InDirectory(dir_, "jobs.log")) {}

SpreadParallel::~SpreadParallel() {
  if (thread_.joinable()) thread_.join();
  if (pidfd_.load() >= 0) ::close(pidfd_.load());
}

bool SpreadParallel::Start(std::string& why) {
  std::string list;
  for (const std::string& job : jobs_) list += job + "\n";
  const std::string input = InDirectory(dir_, "jobs");
  if (const int error = WriteNewFile(input, list, 0644); error != 0) {
    why = ErrorText(input, error);
    return false;
  }
  process::Launch launch;
  launch.argv = command_;
  launch.search_path = true;
  launch.input_file = input;
  launch.output = process::Sink::kFile;
  launch.output_file = InDirectory(dir_, "parallel.out");
  launch.errors = process::Sink::kFile;
  launch.errors_file = InDirectory(dir_, "parallel.errors");
  launch.work_dir = work_dir_;
  launch.on_started = [this](pid_t pid) {
    pidfd_.store(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  };
  thread_ = std::thread([this, launch] {
    result_ = process::RunProcess(launch);
    ended_.store(true);
  });
  return true;
}

std::vector<ParallelEvent> SpreadParallel::Poll() {
  std::vector<ParallelEvent> events;
  ParallelEvent event;
  for (const std::string& line : output_.NewLines()) {
    if (ParseStartLine(line, event)) events.push_back(event);
  }
  for (const std::string& line : log_.NewLines()) {
    if (ParseLogLine(line, event)) events.push_back(event);
  }
  return events;
}

void SpreadParallel::Stop() {
  const int pidfd = pidfd_.load();
  if (pidfd < 0 || ended_.load()) return;
  // The first stops new jobs; the second kills the running ones.
  ::syscall(SYS_pidfd_send_signal, pidfd, SIGTERM, nullptr, 0);
  ::usleep(200000);
  ::syscall(SYS_pidfd_send_signal, pidfd, SIGTERM, nullptr, 0);
}

const process::Result& SpreadParallel::Wait() {
  if (thread_.joinable()) thread_.join();
  return result_;
}

std::string SpreadParallel::ErrorsTail() const {
  std::ifstream file(InDirectory(dir_, "parallel.errors"), std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  std::string tail;
  for (std::size_t i = lines.size() > 5 ? lines.size() - 5 : 0; i < lines.size(); ++i) {
    tail += lines[i] + "\n";
  }
  return tail;
}

}  // namespace contest
