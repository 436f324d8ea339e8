// Removing a directory tree that a contestant's program made: at any depth (one descriptor is
// open at a time, however deep the tree), through no link, and never outside the tree.
#pragma once

#include <string>

namespace contest {

// Removes `path` and everything below it; true when nothing is left. After a failure `why`
// names the first thing that could not be removed. No process may still write in the tree:
// a directory moved meanwhile is noticed and the removal stops there.
bool RemoveTree(const std::string& path, std::string& why);

}  // namespace contest
