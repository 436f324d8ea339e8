/*
 * Computes SHA-256 digests, in small hex digits, together with the number of bytes hashed. Texts
 * in memory and opened files both pass through one hashing class, files a chunk at a time, so
 * their size does not matter to memory. A path is opened without following a link and then handled
 * like any opened file.
 */
#include "tools/contest/files/file_digest.h"

#include "tools/contest/files/file_paths.h"

namespace contest {

namespace {

constexpr std::string_view kHexDigits = "0123456789abcdef";

}  // namespace

Sha256::Sha256() {
  sha256_init(&context_);
}

void Sha256::Add(std::string_view bytes) {
  sha256_update(&context_, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
}

void Sha256::AddText(std::string_view text) {
  Add(text);
  // The length is given because a view made from the literal alone would stop at the zero. With
  // the zeros, `ab` and `c` hash differently from `a` and `bc`.
  Add(std::string_view("\0", 1));
}

std::string Sha256::Hex() {
  std::uint8_t digest[SHA256_DIGEST_SIZE];
  // Nettle also starts the context anew here, so a second call would not give the same digest.
  sha256_digest(&context_, sizeof digest, digest);
  std::string hex;
  for (std::uint8_t byte : digest) {
    // The high half goes first: byte 0xba becomes `ba`.
    hex += kHexDigits[byte >> 4];
    hex += kHexDigits[byte & 15];
  }
  return hex;
}

bool IsSha256Hex(std::string_view text) {
  return text.size() == kSha256HexDigits && text.find_first_not_of(kHexDigits) == std::string::npos;
}

FileDigest DigestOfBytes(std::string_view bytes) {
  Sha256 sha;
  sha.Add(bytes);
  return {bytes.size(), sha.Hex()};
}

std::optional<FileDigest> DigestOfOpened(const UntrustedFile& file, const std::string& path,
                                         std::string& why) {
  Sha256 sha;
  FileDigest digest;
  int error = 0;
  const ReadEnd end = ReadUntrusted(
      file, UINT64_MAX,
      [&](std::string_view chunk) {
        sha.Add(chunk);
        // Counted from the chunks, not taken from the file's status, so size and hash describe the
        // same bytes even if the file shrank.
        digest.size += chunk.size();
        return true;
      },
      error);
  if (end == ReadEnd::kNotPlain) {
    why = path + ": not a plain file";
    return std::nullopt;
  }
  // The cap shuts out kTooLarge and the callback never stops, so what is left is kFailed, with
  // `error` set.
  if (end != ReadEnd::kRead) {
    why = ErrorText(path, error);
    return std::nullopt;
  }
  digest.sha256 = sha.Hex();
  return digest;
}

std::optional<FileDigest> DigestOfFile(const std::string& path, std::string& why) {
  return DigestOfOpened(OpenUntrusted(path), path, why);
}

std::string DigestText(const FileDigest& digest) {
  return std::to_string(digest.size) + " " + digest.sha256;
}

}  // namespace contest
