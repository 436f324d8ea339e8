/*
 * Joins names to directories, tells plain files from directories, and words system errors.
 */
#include "tools/contest/files/file_paths.h"

#include <sys/stat.h>

#include <cstring>

namespace contest {

std::string InDirectory(const std::string& dir, const std::string& name) {
  // An empty `dir` leaves the name as it is; adding a slash would make it a path from the root.
  return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

bool IsDirectory(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsPlainFile(const std::string& path) {
  struct stat info;
  // lstat looks at the link itself, so a link to a plain file is not one.
  return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string ErrorText(const std::string& what, int error) {
  return what + ": " + std::strerror(error);
}

}  // namespace contest
