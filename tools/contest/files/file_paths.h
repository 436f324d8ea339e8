// Paths in a directory, what kind of file a path names, and the words for a failure on one.
#pragma once

#include <string>

namespace contest {

// `name` in `dir`, whether or not `dir` ends with a slash.
std::string InDirectory(const std::string& dir, const std::string& name);

// Whether `path` is a plain file, not following a link.
bool IsPlainFile(const std::string& path);

bool IsDirectory(const std::string& path);  // following links: the jury names it

// "WHAT: " and the system's words for `error`, an errno.
std::string ErrorText(const std::string& what, int error);

}  // namespace contest
