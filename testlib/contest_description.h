// The contest description verseny.dat, read entry by entry. One reader serves the checkers,
// which end the run where it fails, and the jury's tool, which reports the failure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "testlib/real6.h"
#include "testlib/results.h"
#include "testlib/short_text.h"
#include "testlib/text_reader.h"

namespace testlib {

inline constexpr std::string_view kContestDescriptionName = "verseny.dat";

// One entry as the file gives it.
struct ContestEntry {
  ShortText<255> name;  // the name line as written
  Real6 time_limit;
  std::int16_t tests = 0;
  std::int16_t questions = 0;
  // [question][test], both from 1; the entry's 1..questions x 1..tests are filled.
  std::int16_t max_points[kMaxQuestions + 1][kMaxTests + 1] = {};
};

// Where the reading stopped. `code` and `location` are those of the run-time error line a
// checker writes there; a file that cannot be opened is no run-time error for a checker, so it
// is told apart.
struct DescriptionFailure {
  enum class Kind { kOpen, kRead };
  Kind kind = Kind::kRead;
  std::uint16_t code = 0;
  std::string location;
  // The points line being read, if the failure came in one: a points line with too few
  // numbers fails only on a later line, so the place alone misleads.
  struct PointsLine {
    std::int32_t entry = 0;  // from 1
    std::string entry_name;
    std::int16_t entry_tests = 0;
    std::int32_t question = 0;  // from 1
  };
  std::optional<PointsLine> points_line = std::nullopt;
};

// Receives the entries in file order, each once it has been read whole and within the limits
// of the result tables.
class ContestEntrySink {
 public:
  virtual void Take(const ContestEntry& entry) = 0;

 protected:
  ~ContestEntrySink() = default;
};

// Opens `path` through `file`, reads the entry count and every entry, handing each to `sink`,
// and closes the file. The first failure ends the reading and is returned, with the file closed
// and no I/O error left pending.
std::optional<DescriptionFailure> ReadContestDescription(TextFile& file, std::string_view path,
                                                         ContestEntrySink& sink);

}  // namespace testlib
