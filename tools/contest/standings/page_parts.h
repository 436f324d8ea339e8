// The parts of the standings page that it loads when the jury opens them: the matrix and the
// contestants' sheets, as script files in a folder beside the page. A part file hands its
// fragments of HTML to the page together with the id of the run that wrote it, and the page
// shows only the parts of its own run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace contest {

// The folder beside the page that holds its parts.
inline constexpr std::string_view kPagePartsFolder = "standings.parts";

// What a part holds: the matrix's rows of a run of contestants, or their sheets.
inline constexpr std::string_view kMatrixPart = "matrix";
inline constexpr std::string_view kSheetsPart = "sheets";

// KIND-RUN-NUMBER.js
std::string PartFileName(std::string_view kind, std::string_view run, std::size_t number);

// True for the name of a part file of any run, or of its temporary file while it is written;
// `run` is then the run it belongs to.
bool IsPartFileName(std::string_view name, std::string& run);

// The run's id, 16 hexadecimal digits: a hash of every fragment of every part, so that the same
// standings written again give the same files, and other standings files of other names. Taken
// a part at a time, so that the parts need not all be held at once.
class RunId {
 public:
  void AddPart(const std::vector<std::string>& fragments);
  std::string Text() const;

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325u;  // FNV-1a
};

// The script of a part file: standingsPart("RUN", "KIND", NUMBER, [`FRAGMENT`, ...]); each
// fragment a template literal with its backslashes, backquotes, "${" and carriage returns
// escaped, so that it is the fragment's bytes and nothing else.
std::string PartScript(std::string_view kind, std::string_view run, std::size_t number,
                       const std::vector<std::string>& fragments);

// The page's script that loads its parts when the jury opens them (by a button, by a link to a
// sheet, or all of them to be printed) and shows each only when it came from the file of its
// name with the id `run`; it also gives each sheet its print button. The page holds the places
// the parts go into: the matrix's tables (#overview) and one element per part of sheets
// (#sheets-N).
std::string PartsLoaderScript(std::string_view run, std::size_t sheets_per_part,
                              std::size_t sheet_parts, std::size_t matrix_parts,
                              std::size_t contestants);

}  // namespace contest
