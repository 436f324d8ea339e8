// The checkers' message bytes made readable. Their fixed texts mix two single-byte code pages:
// the DOS Central European one (CP852: 0x82, 0xA0, 0x90, 0x94 in most texts) and ISO-8859-2
// (0xE1, 0xE9, 0xF5, 0xFA in the format, missing-file and time-limit texts). Bytes 0x80..0xBF
// are taken from the first and 0xC0..0xFF from the second: that range holds every Hungarian letter
// of ISO-8859-2 and the lower half holds the DOS page's accented lower-case letters, so both kinds
// of text read right. The grade file keeps its bytes; this is for display only.
#pragma once

#include <string>
#include <string_view>

namespace contest {

std::string MessageToUtf8(std::string_view bytes);

// Valid UTF-8 as it is, with each byte that is not as U+FFFD: for names taken from the file
// system, whose encoding nobody promised.
std::string SanitizedUtf8(std::string_view bytes);

// <, >, &, " and ' as character references.
std::string HtmlEscaped(std::string_view text);

}  // namespace contest
