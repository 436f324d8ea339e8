#include "bench/bench_tests.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <system_error>

namespace bench {

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kRouteCities = 1000;
constexpr int kRouteGroups = 10;  // cities k and k + 10 share A and B
constexpr std::int64_t kAnswers = 300;
constexpr std::int64_t kSmallBoxes = 10;
constexpr int kSlots = 3;
constexpr std::int32_t kBestSlotValue = 32767;

constexpr std::string_view kOneQuestionGrade =
    "  1\r\n"
    " 1.1 HELYES\r\n"
    " 5.00000000000000E+0000 \r\n";
constexpr std::string_view kTwoQuestionGrade =
    "  1\r\n"
    "  1\r\n"
    " 1.1 HELYES\r\n"
    " 1.2 HELYES\r\n"
    " 5.00000000000000E+0000 \r\n";

// Writes through a buffer of its own: the large files are hundreds of millions of tokens.
class OutputFile {
 public:
  explicit OutputFile(const fs::path& path) : path_(path), file_(std::fopen(path.c_str(), "wb")) {
    if (file_ == nullptr) Fail();
    buffer_.reserve(kBufferBytes + 64);
  }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() {
    if (file_ != nullptr) std::fclose(file_);
  }

  OutputFile& operator<<(std::string_view text) {
    buffer_.append(text);
    if (buffer_.size() >= kBufferBytes) Flush();
    return *this;
  }
  OutputFile& operator<<(std::int64_t number) {
    char digits[24];
    char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    return *this << std::string_view(digits, static_cast<std::size_t>(end - digits));
  }

  void Close() {
    Flush();
    std::FILE* file = file_;
    file_ = nullptr;
    if (std::fclose(file) != 0) Fail();
  }

 private:
  static constexpr std::size_t kBufferBytes = 1 << 20;

  void Flush() {
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) Fail();
    buffer_.clear();
  }
  [[noreturn]] void Fail() const {
    throw std::runtime_error("cannot write " + path_.string() + ": " +
                             std::error_code(errno, std::generic_category()).message());
  }

  fs::path path_;
  std::FILE* file_;
  std::string buffer_;
};

void WriteFile(const fs::path& path, std::string_view bytes) {
  OutputFile file(path);
  file << bytes;
  file.Close();
}

// The runner's record of a run of 91 ticks (five seconds) with status 0, little endian.
void WriteTimeRecord(const fs::path& path) {
  WriteFile(path, std::string_view("\x5B\0\0\0\0\0\0\0", 8));
}

// One test with a time limit of ten seconds, worth one point per question.
std::string ContestDescription(const BenchTest& test) {
  std::string text =
      "1\r\n" + test.task + "\r\n10\r\n1\r\n" + std::to_string(test.questions) + "\r\n";
  for (int q = 0; q < test.questions; ++q) text += "1\r\n";
  return text;
}

fs::path Input(const BenchTest& test) {
  return test.contest_dir / (test.task + ".be1");
}
fs::path JuryAnswer(const BenchTest& test) {
  return test.contest_dir / (test.task + ".ki1");
}
fs::path Output(const BenchTest& test) {
  return test.work_dir / (test.task + ".ki1");
}

// Slot values below the best one except at two boxes per slot: the jury names the first, the
// contestant the second, so the choices differ and the totals agree.
void WriteBoxes(const BenchTest& test, std::mt19937_64& random) {
  const std::int64_t count = test.count;
  std::int64_t jury_box[kSlots];
  std::int64_t contestant_box[kSlots];
  for (int slot = 0; slot < kSlots; ++slot) {
    jury_box[slot] = 1 + slot * (count / 4);
    contestant_box[slot] = count - slot;
  }
  std::uniform_int_distribution<std::int32_t> value(-32768, kBestSlotValue - 1);
  OutputFile input(Input(test));
  input << count << "\r\n";
  for (std::int64_t box = 1; box <= count; ++box) {
    for (int slot = 0; slot < kSlots; ++slot) {
      bool best = box == jury_box[slot] || box == contestant_box[slot];
      if (slot > 0) input << " ";
      input << std::int64_t{best ? kBestSlotValue : value(random)};
    }
    input << "\r\n";
  }
  input.Close();

  OutputFile jury(JuryAnswer(test));
  OutputFile contestant(Output(test));
  for (int slot = 0; slot < kSlots; ++slot) {
    std::string_view separator = slot + 1 < kSlots ? " " : "\r\n";
    jury << jury_box[slot] << separator;
    contestant << contestant_box[slot] << separator;
  }
  jury.Close();
  contestant.Close();
}

// Cities k and k + 10 share A and B, and the groups rise in both, so the route walks the groups
// in order and visits the cities of each group in random order, with numbers of 1 to 4 digits.
std::int64_t RouteCity(int group, std::mt19937_64& random) {
  std::uniform_int_distribution<std::int64_t> member(0, kRouteCities / kRouteGroups - 1);
  return member(random) * kRouteGroups + (group == 0 ? kRouteGroups : group);
}

template <typename Visit>
void WalkRoute(std::int64_t length, std::mt19937_64 random, Visit visit) {
  for (int group = 0; group < kRouteGroups; ++group) {
    std::int64_t visits = length / kRouteGroups + (group < length % kRouteGroups);
    for (std::int64_t n = 0; n < visits; ++n) visit(RouteCity(group, random));
  }
}

void WriteRoute(const BenchTest& test, std::mt19937_64& random) {
  std::uniform_int_distribution<std::int32_t> score_of(0, 200);
  std::vector<std::int64_t> scores(kRouteCities + 1);
  OutputFile input(Input(test));
  input << kRouteCities << "\r\n";
  for (std::int64_t city = 1; city <= kRouteCities; ++city) {
    std::int64_t group = city % kRouteGroups;
    scores[city] = score_of(random);
    input << group * 1000 << " " << group * 1000 + 500 << " " << scores[city] << "\r\n";
  }
  input.Close();

  // The route is walked twice from the same state: once for its total, which the contestant
  // writes first, and once to write it. Ten million scores of at most 200 stay within 32 bits.
  std::int64_t total = 0;
  WalkRoute(test.count, random, [&](std::int64_t city) { total += scores[city]; });
  OutputFile jury(JuryAnswer(test));
  jury << total << "\r\n";
  jury.Close();

  OutputFile contestant(Output(test));
  contestant << total << "\r\n";
  std::string_view separator;
  WalkRoute(test.count, random, [&](std::int64_t city) {
    contestant << separator << city;
    separator = " ";
  });
  contestant << "\r\n";
  contestant.Close();
}

// The jury lists some of 0..39 and two values above them, which are never compared; the
// contestant lists each expected quantity once and then random ones of them.
void WriteQuantities(const BenchTest& test, std::mt19937_64& random) {
  std::vector<std::int64_t> expected;
  std::bernoulli_distribution listed(0.6);
  for (std::int64_t quantity = 0; quantity <= 39; ++quantity) {
    if (listed(random)) expected.push_back(quantity);
  }
  OutputFile jury(JuryAnswer(test));
  for (std::int64_t quantity : expected) jury << quantity << " ";
  jury << "40 200\r\n";
  jury.Close();

  std::uniform_int_distribution<std::size_t> pick(0, expected.size() - 1);
  OutputFile contestant(Output(test));
  for (std::int64_t n = 0; n < test.count; ++n) {
    std::size_t index = n < static_cast<std::int64_t>(expected.size()) ? n : pick(random);
    if (n > 0) contestant << " ";
    contestant << expected[index];
  }
  contestant << "\r\n";
  contestant.Close();
  WriteFile(Input(test), "1\r\n");
}

void WriteAnswers(const BenchTest& test, std::mt19937_64& random) {
  WriteFile(Input(test), "300 answers\r\n" + std::to_string(test.count) + "\r\n");
  constexpr std::string_view kLetters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::uniform_int_distribution<std::size_t> length_of(1, 5);
  std::uniform_int_distribution<std::size_t> letter(0, kLetters.size() - 1);
  OutputFile jury(JuryAnswer(test));
  OutputFile contestant(Output(test));
  for (std::int64_t n = 0; n < test.count; ++n) {
    std::string answer;
    for (std::size_t length = length_of(random); answer.size() < length;) {
      answer += kLetters[letter(random)];
    }
    answer += "\r\n";
    jury << answer;
    contestant << answer;
  }
  jury.Close();
  contestant.Close();
}

// Ten at least: the boxes test names two different boxes for each of its three slots.
std::int64_t Scaled(std::int64_t count, double size_factor) {
  return std::max<std::int64_t>(kSmallBoxes,
                                std::llround(static_cast<double>(count) * size_factor));
}

}  // namespace

std::vector<BenchTest> DescribeTests(const fs::path& root, double size_factor) {
  struct Shape {
    const char* name;
    const char* checker;
    std::int64_t count;
    bool reads_input;
    bool integers_only;  // its answers and input hold nothing but integers
    int questions;
  };
  const Shape shapes[] = {
      {"boxes", "boxes", Scaled(kLargeCount, size_factor), true, true, 1},
      {"boxes-10", "boxes", kSmallBoxes, true, true, 1},
      {"maxroute", "maxroute", Scaled(kLargeCount, size_factor), true, true, 2},
      {"quantity", "quantity", Scaled(kLargeCount, size_factor), false, true, 1},
      {"answers", "answers", kAnswers, true, false, 1},
  };
  std::vector<BenchTest> tests;
  for (const Shape& shape : shapes) {
    BenchTest test;
    test.name = shape.name;
    test.checker = shape.checker;
    for (char c : test.checker) test.task += static_cast<char>(c - 'a' + 'A');
    test.count = shape.count;
    test.questions = shape.questions;
    test.contest_dir = root / test.name / "contest";
    test.work_dir = root / test.name / "work";
    test.read_files = {test.contest_dir / "verseny.dat", test.work_dir / (test.task + ".st1"),
                       Output(test), JuryAnswer(test)};
    if (shape.reads_input) test.read_files.push_back(Input(test));
    if (shape.integers_only) {
      test.integer_files.assign(test.read_files.begin() + 2, test.read_files.end());
    }
    test.expected_grade = shape.questions == 2 ? kTwoQuestionGrade : kOneQuestionGrade;
    tests.push_back(std::move(test));
  }
  return tests;
}

fs::path ReaderSumsFile(const BenchTest& test) {
  return test.contest_dir.parent_path() / "reader-sums";
}

void WriteTest(const BenchTest& test) {
  fs::remove_all(test.contest_dir.parent_path());
  fs::create_directories(test.contest_dir);
  fs::create_directories(test.work_dir);
  fs::create_symlink(fs::path(BENCH_CHECKERS_DIR) / test.checker / test.checker,
                     test.contest_dir / test.task);
  WriteFile(test.contest_dir / "verseny.dat", ContestDescription(test));
  WriteFile(test.work_dir / (test.task + ".exe"), "");
  WriteTimeRecord(test.work_dir / (test.task + ".st1"));

  // One seed per test, so each test's data stays the same whatever else is written.
  std::uint64_t seed = 14695981039346656037u;
  for (char c : test.name) seed = (seed ^ static_cast<unsigned char>(c)) * 1099511628211u;
  std::mt19937_64 random(seed);
  if (test.checker == "boxes") {
    WriteBoxes(test, random);
  } else if (test.checker == "maxroute") {
    WriteRoute(test, random);
  } else if (test.checker == "quantity") {
    WriteQuantities(test, random);
  } else {
    WriteAnswers(test, random);
  }
}

}  // namespace bench
