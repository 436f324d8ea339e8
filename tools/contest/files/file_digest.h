// Content hashes: SHA-256 (Debian's nettle) of bytes and of files, as every record of what a
// result was made from names them. A file on the contestant's side is read as file_read.h
// reads it: no link followed, a plain file only.
#pragma once

#include <nettle/sha2.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tools/contest/files/file_read.h"

namespace contest {

struct FileDigest {
  std::uint64_t size = 0;
  std::string sha256;  // 64 small hex digits

  bool operator==(const FileDigest&) const = default;
};

class Sha256 {
 public:
  Sha256();
  void Add(std::string_view bytes);
  // `text` and a zero byte after it, so that two texts added in a row cannot be taken for
  // another two.
  void AddText(std::string_view text);
  std::string Hex();  // once, at the end

 private:
  sha256_ctx context_;
};

inline constexpr std::size_t kSha256HexDigits = 2 * SHA256_DIGEST_SIZE;

// Whether `text` is a SHA-256 as Sha256::Hex writes one.
bool IsSha256Hex(std::string_view text);

FileDigest DigestOfBytes(std::string_view bytes);

// The digest of an open file up to the size it had when opened; empty, with `why` naming
// `path`, when it is no plain file or cannot be read.
std::optional<FileDigest> DigestOfOpened(const UntrustedFile& file, const std::string& path,
                                         std::string& why);

// The digest of a plain file on the contestant's side, read without following a link.
std::optional<FileDigest> DigestOfFile(const std::string& path, std::string& why);

// "SIZE SHA256", as records write a digest.
std::string DigestText(const FileDigest& digest);

}  // namespace contest
