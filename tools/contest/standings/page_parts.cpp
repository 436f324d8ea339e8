#include "tools/contest/standings/page_parts.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace contest {

namespace {

constexpr std::size_t kRunDigits = 16;

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string TemplateLiteral(std::string_view text) {
  std::string literal = "`";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' || c == '`' || (c == '$' && i + 1 < text.size() && text[i + 1] == '{')) {
      literal += '\\';
    }
    if (c == '\r') {
      literal += "\\r";  // a template literal reads a bare CR as LF
      continue;
    }
    literal += c;
  }
  return literal + "`";
}

}  // namespace

std::string PartFileName(std::string_view kind, std::string_view run, std::size_t number) {
  return std::string(kind) + "-" + std::string(run) + "-" + std::to_string(number) + ".js";
}

bool IsPartFileName(std::string_view name, std::string& run) {
  // The temporary file of a write is the final name followed by ".tmp-" and six characters.
  if (const std::size_t tmp = name.rfind(".js.tmp-");
      tmp != std::string_view::npos && name.size() == tmp + 14) {
    name = name.substr(0, tmp + 3);
  }
  std::string_view rest;
  for (std::string_view kind : {kMatrixPart, kSheetsPart}) {
    if (name.size() > kind.size() && name.starts_with(kind) && name[kind.size()] == '-') {
      rest = name.substr(kind.size() + 1);
    }
  }
  if (rest.size() < kRunDigits + 1 || rest[kRunDigits] != '-' || !rest.ends_with(".js")) {
    return false;
  }
  if (!std::all_of(rest.begin(), rest.begin() + kRunDigits, IsHex)) return false;
  if (!AllDigits(rest.substr(kRunDigits + 1, rest.size() - kRunDigits - 4))) return false;
  run = std::string(rest.substr(0, kRunDigits));
  return true;
}

std::string RunIdOf(const std::vector<std::vector<std::string>>& parts) {
  // FNV-1a, with a mark after each fragment and another after each part.
  std::uint64_t hash = 0xcbf29ce484222325u;
  auto add = [&hash](unsigned char byte) { hash = (hash ^ byte) * 0x100000001b3u; };
  for (const std::vector<std::string>& part : parts) {
    for (const std::string& fragment : part) {
      for (char c : fragment) add(static_cast<unsigned char>(c));
      add(0);
    }
    add(1);
  }
  char id[kRunDigits + 1];
  std::snprintf(id, sizeof id, "%016llx", static_cast<unsigned long long>(hash));
  return id;
}

std::string PartScript(std::string_view kind, std::string_view run, std::size_t number,
                       const std::vector<std::string>& fragments) {
  std::string script = "standingsPart(\"" + std::string(run) + "\", \"" + std::string(kind) +
                       "\", " + std::to_string(number) + ", [";
  for (std::size_t i = 0; i < fragments.size(); ++i) {
    script += (i == 0 ? "" : ",\n") + TemplateLiteral(fragments[i]);
  }
  return script + "]);\n";
}

}  // namespace contest
