// The text reader under random files and random sequences of its operations. Each input runs
// the same operations three times: on the file as given, on the bytes before its first 0x1A,
// and on a plain model of the reader's rules that works on the whole content in memory. All
// three must agree, token locations included: the end-of-file mark hides everything after it,
// and no block boundary, line end or token limit may change a result.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz/fuzz_files.h"
#include "testlib/decimal.h"
#include "testlib/integer_token.h"
#include "testlib/io_error.h"
#include "testlib/text_reader.h"

namespace {

using testlib::Extended;

enum class Operation {
  kReadInteger,
  kReadReal,
  kReadText,
  kSkipLine,
  kAtEnd,
  kAtLineEnd,
  kSeekEnd,
  kSeekLineEnd,
  kTakeIoResult,
  kReopen,
  kClose,
  kReadLineIntegers,
  kReadIntegerGroups,
  kMaxValue = kReadIntegerGroups,
};

struct Step {
  Operation operation;
  std::size_t capacity;  // for kReadText; the most groups for kReadIntegerGroups
};

// Groups of three, in a range that no value leaves, so that no read ends the process.
constexpr std::size_t kGroupValues = 3;
constexpr std::int32_t kGroupLo = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kGroupHi = std::numeric_limits<std::int32_t>::max();

void AddGroup(std::string& groups, const std::int32_t (&group)[kGroupValues]) {
  for (const std::int32_t value : group) groups += " " + std::to_string(value);
  groups += ";";
}

std::string Shown(const Extended& value) {
  char text[64];
  std::snprintf(text, sizeof text, "%d/%04x/%016llx", value.negative, value.exponent,
                static_cast<unsigned long long>(value.significand));
  return text;
}

std::string Shown(bool answer) {
  return answer ? "true" : "false";
}

// The results of one run, one entry per operation.
using Trace = std::vector<std::string>;

// The reader itself on a file. Locations are kept apart, since they name the file.
Trace RunReader(const std::string& path, const std::vector<Step>& steps, Trace& locations) {
  testlib::TakeIoResult();
  testlib::TextFile file;
  testlib::OpenRead(file, path);
  if (testlib::TakeIoResult() != 0) fuzz::Fail("cannot open " + path);
  Trace trace;
  for (const Step& step : steps) {
    switch (step.operation) {
      case Operation::kReadInteger:
        trace.push_back("integer " + std::to_string(testlib::ReadInteger(file)));
        break;
      case Operation::kReadReal:
        trace.push_back("real " + Shown(testlib::ReadReal(file)));
        break;
      case Operation::kReadText:
        trace.push_back("text " + std::string(testlib::ReadText(file, step.capacity).View()));
        break;
      case Operation::kSkipLine:
        testlib::SkipLine(file);
        trace.push_back("skip");
        break;
      case Operation::kAtEnd:
        trace.push_back("AtEnd " + Shown(testlib::AtEnd(file)));
        break;
      case Operation::kAtLineEnd:
        trace.push_back("AtLineEnd " + Shown(testlib::AtLineEnd(file)));
        break;
      case Operation::kSeekEnd:
        trace.push_back("SeekEnd " + Shown(testlib::SeekEnd(file)));
        break;
      case Operation::kSeekLineEnd:
        trace.push_back("SeekLineEnd " + Shown(testlib::SeekLineEnd(file)));
        break;
      case Operation::kTakeIoResult:
        trace.push_back("error " + std::to_string(testlib::TakeIoResult()));
        break;
      case Operation::kReopen:
        testlib::OpenRead(file, path);
        trace.push_back("reopen");
        break;
      case Operation::kReadLineIntegers: {
        // Its end test ends the process on a pending error, so it runs only on an open file
        // with none pending, and the values stop at the first error.
        std::string line = "line";
        if (file.IsOpen() && !testlib::IoErrorPending()) {
          const bool whole = testlib::ReadLineIntegers(file, [&](std::int32_t value) {
            line += " " + std::to_string(value);
            return !testlib::IoErrorPending();
          });
          line += whole ? " end" : " stopped";
        }
        trace.push_back(line);
        break;
      }
      case Operation::kReadIntegerGroups: {
        // Groups stop at the drawn count or at the first error.
        std::string groups = "groups";
        std::size_t left = step.capacity;
        testlib::ReadIntegerGroups<kGroupValues>(file, kGroupLo, kGroupHi,
                                                 [&](const std::int32_t(&group)[kGroupValues]) {
                                                   AddGroup(groups, group);
                                                   return --left != 0 && !testlib::IoErrorPending();
                                                 });
        trace.push_back(groups);
        break;
      }
      case Operation::kClose:
        testlib::CloseText(file);
        trace.push_back("close");
        break;
    }
    // The name differs between the two files; line and column must not.
    locations.push_back(testlib::TokenLocation(file).substr(file.Name().size()));
  }
  testlib::TakeIoResult();
  return trace;
}

// The reader's rules stated plainly over the content before the first 0x1A, held whole.
class ModelReader {
 public:
  explicit ModelReader(std::string_view content) : content_(content) {}

  // `locations` gets the line and column of the last token after each operation.
  Trace Run(const std::vector<Step>& steps, Trace& locations) {
    Trace trace;
    for (const Step& step : steps) {
      Apply(step, trace);
      locations.push_back(LineAndColumn(token_ ? *token_ : next_));
    }
    return trace;
  }

 private:
  void Apply(const Step& step, Trace& trace) {
    switch (step.operation) {
      case Operation::kReadInteger:
        trace.push_back("integer " + std::to_string(ReadInteger()));
        break;
      case Operation::kReadReal: {
        std::optional<std::string_view> token = Token(testlib::kRealTokenBytes);
        Extended value;
        if (token && !token->empty()) {
          std::optional<Extended> parsed = testlib::DecimalToReal(*token);
          if (parsed) {
            value = *parsed;
          } else {
            pending_ = testlib::kErrorBadNumber;
          }
        }
        trace.push_back("real " + Shown(value));
        break;
      }
      case Operation::kReadText: {
        std::string text;
        if (Ready()) {
          const std::size_t wanted = std::min<std::size_t>(step.capacity, 255);
          while (text.size() < wanted && !AtLineEndHere()) text.push_back(content_[next_++]);
        }
        trace.push_back("text " + text);
        break;
      }
      case Operation::kSkipLine:
        if (Ready()) {
          while (next_ < content_.size() && !IsLineEnd(content_[next_])) ++next_;
          if (next_ < content_.size()) {
            const char line_end = content_[next_++];
            if (line_end == '\r' && next_ < content_.size() && content_[next_] == '\n') ++next_;
          }
        }
        trace.push_back("skip");
        break;
      case Operation::kAtEnd:
        trace.push_back("AtEnd " + Shown(!Ready() || next_ == content_.size()));
        break;
      case Operation::kAtLineEnd:
        trace.push_back("AtLineEnd " + Shown(!Ready() || AtLineEndHere()));
        break;
      case Operation::kSeekEnd: {
        bool answer = true;
        if (Ready()) {
          SkipBlanks();
          answer = next_ == content_.size();
        }
        trace.push_back("SeekEnd " + Shown(answer));
        break;
      }
      case Operation::kSeekLineEnd: {
        bool answer = true;
        if (Ready()) {
          while (next_ < content_.size() && IsBlank(content_[next_]) &&
                 !IsLineEnd(content_[next_])) {
            ++next_;
          }
          answer = AtLineEndHere();
        }
        trace.push_back("SeekLineEnd " + Shown(answer));
        break;
      }
      case Operation::kTakeIoResult:
        trace.push_back("error " + std::to_string(pending_));
        pending_ = 0;
        break;
      case Operation::kReopen:
        open_ = true;
        next_ = 0;
        token_.reset();
        trace.push_back("reopen");
        break;
      case Operation::kReadLineIntegers: {
        std::string line = "line";
        if (open_ && pending_ == 0) {
          bool whole = true;
          while (!AtLineEndHere()) {
            line += " " + std::to_string(ReadInteger());
            if (pending_ != 0) {
              whole = false;
              break;
            }
          }
          line += whole ? " end" : " stopped";
        }
        trace.push_back(line);
        break;
      }
      case Operation::kReadIntegerGroups: {
        std::string groups = "groups";
        std::size_t left = step.capacity;
        std::int32_t group[kGroupValues];
        do {
          for (std::int32_t& value : group) value = ReadInteger();
          AddGroup(groups, group);
        } while (--left != 0 && pending_ == 0);
        trace.push_back(groups);
        break;
      }
      case Operation::kClose:
        if (!open_) pending_ = testlib::kErrorNotOpen;
        open_ = false;
        trace.push_back("close");
        break;
    }
  }

  // ":line:column" of a content offset: every CR and every LF not right after a CR ends a line.
  std::string LineAndColumn(std::size_t offset) const {
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < offset; ++i) {
      if (content_[i] == '\r' || (content_[i] == '\n' && (i == 0 || content_[i - 1] != '\r'))) {
        ++line;
      }
      if (IsLineEnd(content_[i])) line_start = i + 1;
    }
    return ":" + std::to_string(line) + ":" + std::to_string(offset - line_start + 1);
  }

  static bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 0x20; }
  static bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

  // Reading waits while an error is pending; a closed file raises 104.
  bool Ready() {
    if (pending_ != 0) return false;
    if (open_) return true;
    pending_ = testlib::kErrorNotOpenForReading;
    return false;
  }

  bool AtLineEndHere() const { return next_ == content_.size() || IsLineEnd(content_[next_]); }

  void SkipBlanks() {
    while (next_ < content_.size() && IsBlank(content_[next_])) ++next_;
  }

  std::int32_t ReadInteger() {
    std::optional<std::string_view> token = Token(testlib::kIntegerTokenBytes);
    if (!token || token->empty()) return 0;
    std::optional<std::int32_t> parsed = testlib::ParseIntegerToken(*token);
    if (parsed) return *parsed;
    pending_ = testlib::kErrorBadNumber;
    return 0;
  }

  // Empty when not ready; an empty token at the end of the content.
  std::optional<std::string_view> Token(std::size_t limit) {
    if (!Ready()) return std::nullopt;
    SkipBlanks();
    const std::size_t start = next_;
    token_ = start;
    while (next_ < content_.size() && next_ - start < limit && !IsBlank(content_[next_])) ++next_;
    return content_.substr(start, next_ - start);
  }

  std::string_view content_;
  std::size_t next_ = 0;
  std::optional<std::size_t> token_;  // where the last token began, none since opening
  bool open_ = true;
  std::uint16_t pending_ = 0;
};

void Compare(const Trace& expected, const Trace& actual, const std::string& what) {
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (expected[i] != actual[i]) {
      fuzz::Fail(what + ": operation " + std::to_string(i) + " gave \"" + actual[i] +
                 "\" instead of \"" + expected[i] + "\"");
    }
  }
}

// Filler put in front of the drawn bytes so that they straddle a block boundary.
constexpr char kFillerBytes[] = {' ', '\r', '\n', '7', 'x'};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  std::string content;
  // One input in sixteen puts its bytes at a block boundary: the filler makes it slow.
  if (input.ConsumeIntegralInRange(0, 15) == 0) {
    const char filler = input.PickValueInArray(kFillerBytes);
    const std::size_t blocks = input.ConsumeIntegralInRange<std::size_t>(1, 2);
    const std::size_t short_of_boundary = input.ConsumeIntegralInRange<std::size_t>(0, 300);
    content.assign(blocks * testlib::kReadBlockSize - short_of_boundary, filler);
  }
  std::vector<Step> steps(input.ConsumeIntegralInRange<std::size_t>(0, 64));
  for (Step& step : steps) {
    step.operation = input.ConsumeEnum<Operation>();
    step.capacity = input.ConsumeIntegralInRange<std::size_t>(1, 255);
  }
  content += input.ConsumeRemainingBytesAsString();
  const std::string visible = content.substr(0, content.find('\x1A'));

  static const std::string whole_path = fuzz::ScratchPath("whole.txt");
  static const std::string visible_path = fuzz::ScratchPath("visible.txt");
  fuzz::WriteFile(whole_path, content);
  fuzz::WriteFile(visible_path, visible);

  Trace whole_locations;
  Trace visible_locations;
  const Trace whole = RunReader(whole_path, steps, whole_locations);
  const Trace before_mark = RunReader(visible_path, steps, visible_locations);
  Trace model_locations;
  const Trace model = ModelReader(visible).Run(steps, model_locations);
  Compare(model, whole, "the reader against the model");
  Compare(model_locations, whole_locations, "locations against the model");
  Compare(before_mark, whole, "the reader against itself on the bytes before 0x1A");
  Compare(visible_locations, whole_locations, "locations against those before 0x1A");
  return 0;
}
