/*
 * Builds the text that says why a reference output lost points, and supplies the time record its
 * run left. ReferenceReason picks the message from the grade sheet, Shown turns it into UTF-8 and
 * adds the documented meaning in brackets, and RunEnding appends how the run finished. RunEnding
 * and ReferenceTimeRecord share OwnTimeRecord, which hands out bytes only once they have parsed as
 * a time record. Meaning and RunEnding return an empty string when they have nothing to add, so
 * callers join the parts without testing them.
 */
#include "tools/contest/cli/reference_reasons.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "tools/contest/files/file_read.h"
#include "tools/contest/runner/run_record.h"
#include "tools/contest/runner/time_record.h"
#include "tools/contest/standings/code_page.h"
#include "tools/contest/standings/message_meanings.h"

namespace contest {

namespace {

constexpr std::uint64_t kTimeRecordCap = 64;  // a record is eight bytes

// A file that cannot be read and one that does not parse both count as no record. The parsed
// numbers are dropped and the raw bytes returned, because ReferenceTimeRecord passes the bytes on
// and RunEnding can parse them again.
std::optional<std::string> OwnTimeRecord(const std::string& reference_dir, const TaskEntry& task,
                                         int test) {
  std::string bytes;
  int error = 0;
  std::int32_t ticks = 0;
  std::int32_t status = 0;
  if (ReadUntrustedFile(reference_dir + "/" + TestFileName(task, ".st", test), kTimeRecordCap,
                        bytes, error) != ReadEnd::kRead ||
      !ParseTimeRecord(bytes, ticks, status)) {
    return std::nullopt;
  }
  return bytes;
}

// The meaning a table of the docs gives the message, with what its numbers stood for; the
// harness's "Shown as" note is left out, since the report shows the letters already.
std::string Meaning(const std::string& message, std::string_view checker) {
  const std::optional<FoundMeaning> found = MeaningOf(message, checker);
  if (!found) return {};
  std::string meaning = found->row->meaning;
  // The search text begins with the full stop, so the erase takes that stop too; the pop_back
  // below serves rows without the note. Either way the closing bracket follows the last word
  // directly.
  const std::size_t shown = meaning.find(". Shown as ");
  if (shown != std::string::npos) meaning.erase(shown);
  if (!meaning.empty() && meaning.back() == '.') meaning.pop_back();
  static constexpr std::string_view kHoles[] = {"N", "M"};
  // Values are paired with the letters by position: "22" and "7" give "; N = 22, M = 7". Values
  // past the second have no letter and are not shown.
  for (std::size_t i = 0; i < found->values.size() && i < std::size(kHoles); ++i) {
    meaning += std::string(i == 0 ? "; " : ", ") + std::string(kHoles[i]) + " = " +
               MessageToUtf8(found->values[i]);
  }
  return " (" + meaning + ")";
}

// How the run of the test ended, from its run record or else its time record; empty when it
// ended normally or left neither.
std::string RunEnding(const std::string& reference_dir, const TaskEntry& task, int test) {
  std::vector<std::string> parts;
  if (const std::optional<RunRecord> run = ReadRunRecord(reference_dir, task, test)) {
    if (run->signalled) parts.push_back("ended by " + StatusText(SignalStatus(run->signal)));
    if (!run->signalled && run->exit_code != 0) {
      parts.push_back("ended with " + StatusText(ExitCodeStatus(run->exit_code)));
    }
    // Tested apart from the two endings above, so a run can report both, as in "ended by ...,
    // stopped at the ... limit".
    if (run->limit != RunRecord::Limit::kNone) {
      parts.push_back("stopped at the " + std::string(LimitWord(run->limit)) + " limit");
    }
  } else if (const std::optional<std::string> record = OwnTimeRecord(reference_dir, task, test)) {
    std::int32_t ticks = 0;
    std::int32_t status = 0;
    // The result needs no check, since OwnTimeRecord returns only bytes that ParseTimeRecord has
    // accepted.
    ParseTimeRecord(*record, ticks, status);
    const std::string text = RunText(ticks, status, task);
    if (text != StatusText(kStatusNormal)) parts.push_back(text);
  }
  std::string ending;
  for (const std::string& part : parts) ending += (ending.empty() ? "; the run: " : ", ") + part;
  return ending;
}

std::string Shown(const std::string& message, std::string_view checker) {
  return MessageToUtf8(message) + Meaning(message, checker);
}

}  // namespace

std::string ReferenceTimeRecord(const std::string& reference_dir, const TaskEntry& task, int test) {
  return OwnTimeRecord(reference_dir, task, test).value_or(TimeRecordBytes(0, kStatusNormal));
}

std::string ReferenceReason(const GradeSheet& sheet, int test, int question,
                            std::string_view checker, const std::string& reference_dir,
                            const TaskEntry& task) {
  const std::string& message = sheet.messages[question][test];
  std::string reason;
  if (!message.empty()) {
    reason = Shown(message, checker);
  } else if (question > 1 && !sheet.messages[1][test].empty()) {
    // Reached only for a later question without a message of its own while question 1 has one for
    // the same test.
    reason = "no message, since question 1 ended the judgement: " +
             Shown(sheet.messages[1][test], checker);
  } else {
    reason = "no message";
  }
  return reason + RunEnding(reference_dir, task, test);
}

}  // namespace contest
