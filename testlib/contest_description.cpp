/*
 * Reads the contest description and hands each finished entry to a sink, returning the first
 * failure as a value instead of ending the run. EntryReader follows the layout step by step; a
 * failing step fills failure_ and its false travels up to ReadAll, which adds the points-line
 * details. ReadContestDescription opens and closes the file around this and reports failures of
 * those steps too.
 */
#include "testlib/contest_description.h"

#include <string>

#include "testlib/io_error.h"

namespace testlib {

namespace {

// The statements of the layout, in order. Each answers false at the first failure, which it
// has recorded; the checks come in the order a checker makes them, so the first failure is the
// one that ends its run.
class EntryReader {
 public:
  explicit EntryReader(TextFile& file) : file_(file) {}

  bool ReadAll(ContestEntrySink& sink) {
    std::int16_t count = 0;
    if (!ReadShort(count) || !SkipLineChecked()) return false;
    for (std::int32_t k = 1; k <= count; ++k) {
      // A fresh entry each round keeps max_points zero outside the part this entry fills.
      ContestEntry entry;
      std::int32_t question = 0;
      if (!ReadEntry(entry, question)) {
        if (question != 0) {
          failure_->points_line = DescriptionFailure::PointsLine{k, std::string(entry.name.View()),
                                                                 entry.tests, question};
        }
        return false;
      }
      sink.Take(entry);
    }
    return true;
  }

  std::optional<DescriptionFailure>& failure() { return failure_; }

 private:
  bool Fail(std::uint16_t error) {
    // For values that were read but do not fit. An I/O error may still be pending here, which
    // ReadContestDescription clears after closing.
    failure_ = DescriptionFailure{DescriptionFailure::Kind::kRead, error, TokenLocation(file_)};
    return false;
  }

  // The fatal I/O check.
  bool Checked() {
    if (!IoErrorPending()) return true;
    IoFailure pending = TakeIoFailure();
    failure_ = DescriptionFailure{DescriptionFailure::Kind::kRead, pending.code,
                                  std::move(pending.location)};
    return false;
  }

  bool SkipLineChecked() {
    SkipLine(file_);
    return Checked();
  }

  // An integer narrowed to 16 bits.
  bool ReadShort(std::int16_t& value) {
    // An unreadable number comes back as 0 with an error pending, so it passes this range test and
    // is reported by the next Checked call.
    std::int32_t read = ReadInteger(file_);
    if (read < -32768 || read > 32767) return Fail(kErrorRange);
    value = static_cast<std::int16_t>(read);
    return true;
  }

  // `question` is the question whose points line is being read, 0 outside them.
  bool ReadEntry(ContestEntry& entry, std::int32_t& question) {
    entry.name = ReadText(file_, 255);
    if (!SkipLineChecked()) return false;
    std::optional<Real6> limit = ExtendedToReal6(ReadReal(file_));
    if (!limit) return Fail(kErrorRealTooLarge);
    entry.time_limit = *limit;
    if (!SkipLineChecked()) return false;
    if (!ReadShort(entry.tests) || !SkipLineChecked()) return false;
    if (!ReadShort(entry.questions) || !SkipLineChecked()) return false;
    for (std::int32_t q = 1; q <= entry.questions; ++q) {
      // Set before the first number is read, so that a failure anywhere in the line, its
      // SkipLineChecked included, is tied to this question.
      question = q;
      for (std::int32_t t = 1; t <= entry.tests; ++t) {
        std::int16_t points = 0;
        if (!ReadShort(points)) return false;
        // Must precede the write to max_points. It also precedes Checked, so past the table limits
        // a range error wins over a bad number.
        if (q > kMaxQuestions || t > kMaxTests) return Fail(kErrorRange);
        if (!Checked()) return false;
        entry.max_points[q][t] = points;
      }
      if (!SkipLineChecked()) return false;
    }
    question = 0;
    return true;
  }

  TextFile& file_;
  std::optional<DescriptionFailure> failure_;
};

}  // namespace

std::optional<DescriptionFailure> ReadContestDescription(TextFile& file, std::string_view path,
                                                         ContestEntrySink& sink) {
  OpenRead(file, path);
  if (IoErrorPending()) {
    IoFailure pending = TakeIoFailure();
    return DescriptionFailure{DescriptionFailure::Kind::kOpen, pending.code,
                              std::move(pending.location)};
  }
  EntryReader reader(file);
  if (!reader.ReadAll(sink)) {
    CloseText(file);
    // Drops whatever is still pending, from the reading or the close, since the first failure is
    // already held in the reader.
    TakeIoResult();
    return std::move(reader.failure());
  }
  CloseText(file);
  if (IoErrorPending()) {
    IoFailure pending = TakeIoFailure();
    return DescriptionFailure{DescriptionFailure::Kind::kRead, pending.code,
                              std::move(pending.location)};
  }
  return std::nullopt;
}

}  // namespace testlib
