// Lines of a jury file as the report quotes them: split where the checkers' reader ends a line
// (CR, LF, or CR LF), up to the end-of-file mark 0x1A, which hides the rest of a file from
// every checker.
#pragma once

#include <map>
#include <set>
#include <string>

namespace contest {

struct JuryLines {
  std::map<long, std::string> quoted;  // the wanted lines that are there, as Quoted gives them
  long mark_line = 0;                  // the line of the first 0x1A; 0 when there is none
  bool text_after_mark = false;        // a byte other than a blank follows that mark
};

// The lines `wanted` (numbered from 1) of the file at `path`; links are followed.
JuryLines ReadJuryLines(const std::string& path, const std::set<long>& wanted);

// A line's bytes between backquotes, each byte that is not printable ASCII as \t or \xHH, and
// a long line cut, so that a blank at its end or a tab shows.
std::string Quoted(const std::string& line);

}  // namespace contest
