#include "tools/contest/grading/checker_identity.h"

#include <algorithm>
#include <fstream>
#include <string_view>
#include <vector>

#include "tools/contest/grading/checker_names.h"

namespace contest {

namespace {

constexpr std::string_view kMarker = "grading checker identity: ";
// Name, blank and version: far less than this.
constexpr std::size_t kIdentityBytes = 64;
constexpr std::size_t kChunkBytes = 1 << 20;
// No checker comes near this; a larger file is no checker, and is not read to its end.
constexpr std::size_t kLargestProgram = 256u << 20;

// "NAME VERSION" up to the zero byte that ends the identity.
std::optional<CheckerIdentity> ParseIdentity(std::string_view text) {
  std::size_t end = text.find('\0');
  if (end == std::string_view::npos) return std::nullopt;
  text = text.substr(0, end);
  std::size_t blank = text.find(' ');
  if (blank == std::string_view::npos || blank + 1 == text.size()) return std::nullopt;
  std::string_view name = text.substr(0, blank);
  if (std::find(kCheckerNames.begin(), kCheckerNames.end(), name) == kCheckerNames.end()) {
    return std::nullopt;
  }
  return CheckerIdentity{std::string(name), std::string(text.substr(blank + 1))};
}

}  // namespace

std::optional<CheckerIdentity> ReadCheckerIdentity(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  // A window that keeps the tail of the previous chunk, so a marker across two chunks is found.
  std::string window;
  std::vector<char> chunk(kChunkBytes);
  std::size_t read = 0;
  while (read < kLargestProgram) {
    file.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    const std::size_t got = static_cast<std::size_t>(file.gcount());
    if (got == 0) break;
    read += got;
    window.append(chunk.data(), got);
    for (std::size_t at = window.find(kMarker); at != std::string::npos;
         at = window.find(kMarker, at + 1)) {
      std::string_view rest = std::string_view(window).substr(at + kMarker.size());
      if (rest.size() < kIdentityBytes && file) break;  // its end is in the next chunk
      if (std::optional<CheckerIdentity> identity = ParseIdentity(rest.substr(0, kIdentityBytes))) {
        return identity;
      }
    }
    const std::size_t keep = kMarker.size() + kIdentityBytes;
    if (window.size() > keep) window.erase(0, window.size() - keep);
  }
  return std::nullopt;
}

}  // namespace contest
