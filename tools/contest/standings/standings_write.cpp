// Writing the standings. Each file is replaced atomically (written under a temporary name
// beside it and renamed), the page's parts before the page, and the part files of other runs
// are removed only once the page that names the new ones is in place: a page open in a browser
// meanwhile finds its parts, or says that they are gone. The parts' folder is the tool's own: made
// when missing, refused when anything but a directory holds its name (a link among them), and
// cleaned only of the names a part file has, a link among them removed as the link it is.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>

#include "tools/contest/files/error_words.h"
#include "tools/contest/files/file_paths.h"
#include "tools/contest/files/file_write.h"
#include "tools/contest/standings/page_parts.h"
#include "tools/contest/standings/standings.h"
#include "tools/process/descriptor.h"

namespace contest {

namespace {

// Says `text` on standard error as the tool's; false.
bool Say(const std::string& text) {
  std::cerr << "contest: " << text << "\n";
  return false;
}

// The parts' folder, made when missing: false, after saying why, when its name holds anything
// but a directory.
bool PreparePartsFolder(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0777) == 0) return true;
  if (errno != EEXIST) return Say(ErrorText("cannot make " + folder, errno));
  struct stat status;
  if (::lstat(folder.c_str(), &status) != 0) return Say(ErrorText("cannot read " + folder, errno));
  if (S_ISDIR(status.st_mode)) return true;
  return Say("cannot write the page's parts into " + folder + ": it is " +
             (S_ISLNK(status.st_mode) ? "a link" : "not a directory") +
             "; remove it, and the tool makes the folder anew");
}

bool Replace(const std::string& path, const std::string& bytes) {
  const std::uint16_t error = ReplaceFile(path, bytes);
  return error == 0 || Say("cannot write " + path + ": " + ErrorWords(error));
}

// The names in the folder open at `dir` that a part file of another run than `run` has.
std::vector<std::string> OtherRunsParts(int dir, const std::string& run) {
  std::vector<std::string> names;
  DIR* listing = ::fdopendir(::dup(dir));
  if (listing == nullptr) return names;
  while (const dirent* entry = ::readdir(listing)) {
    std::string owner;
    if (IsPartFileName(entry->d_name, owner) && owner != run) names.emplace_back(entry->d_name);
  }
  ::closedir(listing);
  return names;
}

// Removes the part files of other runs; what cannot be removed is said and left, since the page
// never names it.
void RemoveOtherRuns(const std::string& folder, const std::string& run) {
  const process::Descriptor dir(
      ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!dir.is_open()) {
    Say(ErrorText("cannot clean " + folder, errno));
    return;
  }
  for (const std::string& name : OtherRunsParts(dir.get(), run)) {
    if (::unlinkat(dir.get(), name.c_str(), 0) != 0 && errno != ENOENT) {
      Say(ErrorText("cannot remove the earlier " + InDirectory(folder, name), errno));
    }
  }
}

}  // namespace

std::optional<std::vector<std::string>> WriteStandingsFiles(const std::string& output_dir,
                                                            const Standings& standings) {
  const std::string folder = InDirectory(output_dir, std::string(kPagePartsFolder));
  std::vector<std::string> written;
  auto write = [&](const std::string& name, const std::string& bytes) {
    written.push_back(InDirectory(output_dir, name));
    return Replace(written.back(), bytes);
  };
  if (!write("standings.csv", StandingsCsv(standings)) || !PreparePartsFolder(folder)) {
    return std::nullopt;
  }
  const std::optional<StandingsPage> page =
      MakeStandingsPage(standings, [&folder](const StandingsFile& part) {
        return Replace(InDirectory(folder, part.name), part.bytes);
      });
  if (!page) return std::nullopt;
  if (!write("standings.html", page->html) || !write("tests.csv", TestsCsv(standings)) ||
      !write("results.json", ResultsJson(standings))) {
    return std::nullopt;
  }
  RemoveOtherRuns(folder, page->run);
  return written;
}

}  // namespace contest
