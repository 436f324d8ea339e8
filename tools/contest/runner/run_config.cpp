/*
 * Turns the text of run.conf into compile commands, limits and io modes, laid over built-in
 * defaults. The reader goes line by line and gives up at the first fault, leaving its place and
 * reason in the RunConfigError. Keys go to the general values until a [TASK] line; that section
 * starts as a copy of them and takes the keys that follow. Limit values pass through
 * ReadLimitValue, which picks a parser by the kind of value the key's row asks for. The overload
 * for a contest reads the file first and then checks the section names against the tasks.
 */
#include "tools/contest/runner/run_config.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "testlib/file_names.h"
#include "tools/contest/files/decimal.h"
#include "tools/contest/files/file_paths.h"

namespace contest {

namespace {

// The result is a view into the caller's text and lives no longer than that. A carriage return is
// cut at the end only, where std::getline leaves it when lines end in CR LF.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// Digits with an optional K, M or G (powers of 1024).
std::optional<std::uint64_t> ParseBytes(std::string_view text) {
  std::uint64_t unit = 1;
  if (!text.empty()) {
    switch (text.back()) {
      case 'K':
        unit = 1ull << 10;
        break;
      case 'M':
        unit = 1ull << 20;
        break;
      case 'G':
        unit = 1ull << 30;
        break;
      default:
        break;
    }
    // An unknown last letter leaves the unit at 1 and stays in the text, where ParseDecimal
    // refuses it. So "512MB" is no size, while "2K" becomes "2" with unit 1024.
    if (unit != 1) text.remove_suffix(1);
  }
  // The twelve characters are counted after the unit is cut, and leading zeros count too.
  const std::optional<std::uint64_t> value = text.size() <= 12 ? ParseDecimal(text) : std::nullopt;
  if (!value || *value == 0) return std::nullopt;
  return *value * unit;
}

std::optional<int> ParseCount(std::string_view text) {
  std::optional<std::uint64_t> value = ParseBytes(text);
  // ParseBytes would read "4K" as 4096, so the last character must be a digit. An empty text has
  // already failed by then, which is why back() may be called.
  if (!value || text.back() < '0' || text.back() > '9' || *value > 100000) return std::nullopt;
  return static_cast<int>(*value);
}

// A decimal such as 0.5 or 2, at most six places.
std::optional<std::int64_t> ParseMicroseconds(std::string_view text) {
  // Without a point, find gives npos: the whole text is then the whole part and the fraction is
  // empty. One side may be empty, as in ".5" or "5.", but not both.
  std::size_t point = text.find('.');
  std::string_view whole = text.substr(0, point);
  std::string_view fraction = point == std::string_view::npos ? "" : text.substr(point + 1);
  if ((whole.empty() && fraction.empty()) || whole.size() > 6 || fraction.size() > 6) {
    return std::nullopt;
  }
  const auto zero = std::optional<std::uint64_t>(0);
  const std::optional<std::uint64_t> seconds = whole.empty() ? zero : ParseDecimal(whole);
  std::optional<std::uint64_t> micro = fraction.empty() ? zero : ParseDecimal(fraction);
  if (!seconds || !micro) return std::nullopt;
  // The fraction is scaled by the places written, not by its value. For "0.25" 25 is multiplied by
  // 10 four times to give 250000; for "0.05" 5 is too, giving 50000.
  for (std::size_t places = fraction.size(); places < 6; ++places) *micro *= 10;
  return static_cast<std::int64_t>(*seconds * 1000000 + *micro);
}

// What a key takes, as the complaint about a wrong value says.
std::string_view Takes(Reading reading) {
  switch (reading) {
    case Reading::kSize:
      return "a size such as 256M, 65536 or 1G";
    case Reading::kCount:
      return "a whole number from 1 to 100000";
    case Reading::kSeconds:
      return "seconds such as 1 or 0.25";
    case Reading::kFactor:
      return "a number from 1, such as 3 or 1.5";
  }
  return {};
}

// The returned pointer is used after the loop, so the rows must outlive the call to LimitRows().
const LimitRow* FindKey(std::string_view key) {
  for (const LimitRow& row : LimitRows()) {
    // Rows with an empty key cannot be set from run.conf. Without this test a line such as "= 3"
    // would match one of them.
    if (!row.key.empty() && row.key == key) return &row;
  }
  return nullptr;
}

// Returns the complaint, or empty when the key was taken.
std::string SetLimit(RunLimits& limits, std::string_view key, std::string_view value) {
  const LimitRow* row = FindKey(key);
  if (row == nullptr) return "unknown key " + std::string(key);
  // The value is read before anything is stored, so a complaint leaves the limits as they were.
  const std::optional<std::uint64_t> read = ReadLimitValue(row->reading, value);
  if (!read) return std::string(key) + " takes " + std::string(Takes(row->reading));
  limits[row->limit] = *read;
  return {};
}

// The io key's value; nothing when it is neither mode.
std::optional<IoMode> ParseIoMode(std::string_view text) {
  if (text == "stdin") return IoMode::kStandard;
  if (text == "files") return IoMode::kFiles;
  return std::nullopt;
}

}  // namespace

const RunLimits& RunConfig::LimitsOf(const std::string& task_key) const {
  // Sections are stored under upper-cased names, so the caller must pass the name in capitals; any
  // other form gets the general limits. The reference points into this RunConfig and must not
  // outlive it.
  auto found = task_limits.find(task_key);
  return found == task_limits.end() ? limits : found->second;
}

IoMode RunConfig::IoOf(const std::string& task_key) const {
  auto found = task_io.find(task_key);
  return found == task_io.end() ? io : found->second;
}

std::optional<std::uint64_t> ReadLimitValue(Reading reading, std::string_view text) {
  switch (reading) {
    case Reading::kSize:
      return ParseBytes(text);
    case Reading::kCount:
      if (const std::optional<int> count = ParseCount(text)) {
        return static_cast<std::uint64_t>(*count);
      }
      return std::nullopt;
    case Reading::kSeconds:
      if (const std::optional<std::int64_t> microseconds = ParseMicroseconds(text)) {
        return static_cast<std::uint64_t>(*microseconds);
      }
      return std::nullopt;
    case Reading::kFactor:
      // A factor is kept in millionths, read by the same parser as seconds: "1.5" gives 1500000.
      // "0.5" gives 500000, below 1000000, and is refused.
      if (const std::optional<std::int64_t> factor = ParseMicroseconds(text);
          factor && *factor >= 1000000) {
        return static_cast<std::uint64_t>(*factor);
      }
      return std::nullopt;
  }
  return std::nullopt;
}

RunConfig DefaultRunConfig() {
  RunConfig config;
  // The keys here decide which languages run.conf may name. To add a language, add its command
  // here.
  config.compile = {
      {"c", "gcc -std=gnu17 -O2 -pipe -o \"$PROGRAM\" \"$SOURCE\" -lm"},
      {"cpp", "g++ -std=gnu++17 -O2 -pipe -o \"$PROGRAM\" \"$SOURCE\""},
      {"pas", "fpc -O2 -v0 -o\"$PROGRAM\" \"$SOURCE\""},
      // An executable zip archive: a first line naming the interpreter, then the program as
      // __main__.py. The source is compiled once first, so that a syntax error is a build
      // error.
      {"py",
       "mkdir app && cp \"$SOURCE\" app/__main__.py && python3 -I -m py_compile app/__main__.py && "
       "rm -rf app/__pycache__ && python3 -I -m zipapp app -o \"$PROGRAM\" -p \"/usr/bin/python3 "
       "-I\""},
  };
  return config;
}

std::vector<std::string> Languages() {
  std::vector<std::string> languages;
  // Looping over a member of the returned temporary is sound because the loop's reference keeps
  // the whole RunConfig alive. The map's sorted keys give the order c, cpp, pas, py.
  for (const auto& [language, command] : DefaultRunConfig().compile) languages.push_back(language);
  return languages;
}

std::string LanguageList(std::string_view prefix, std::string_view conjunction) {
  const std::vector<std::string> languages = Languages();
  std::string list;
  for (std::size_t i = 0; i < languages.size(); ++i) {
    // The test i > 0 keeps the conjunction away from a list of one.
    if (i + 1 == languages.size() && i > 0) {
      list.append(" ").append(conjunction).append(" ");
    } else if (i > 0) {
      list += ", ";
    }
    list.append(prefix).append(languages[i]);
  }
  return list;
}

std::string RunConfigError::Text() const {
  return line > 0 ? path + ":" + std::to_string(line) + ": " + what : path + ": " + what;
}

std::optional<RunConfig> ReadRunConfig(const std::string& contest_dir, RunConfigError& error) {
  RunConfig config = DefaultRunConfig();
  error.path = InDirectory(contest_dir, kRunConfigName);
  std::ifstream in(error.path, std::ios::binary);
  if (!in) {
    // A missing file is normal and means the defaults. Other failures to open it are reported, so
    // that settings which cannot be read are not silently passed over.
    if (errno == ENOENT) return config;
    error.what = std::strerror(errno);
    return std::nullopt;
  }
  std::string line_text;
  // Null until the first [TASK] line. Both pointers lead into map entries, which stay in place
  // when later sections are added.
  RunLimits* section = nullptr;
  IoMode* section_io = nullptr;
  error.line = 0;
  while (std::getline(in, line_text)) {
    ++error.line;
    std::string_view line = Trimmed(line_text);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      if (line.back() != ']' || line.size() < 3) {
        error.what = "a section line is [TASK]";
        return std::nullopt;
      }
      // For "[boxes]" the size is 7, so the five characters after the bracket are taken and stored
      // as BOXES.
      const std::string key(testlib::UpperCased(Trimmed(line.substr(1, line.size() - 2))).View());
      // The copy holds the complete general values, since once a section has begun no later key
      // reaches config.limits. Because names are upper-cased, [A] and [a] meet here as duplicates.
      auto [entry, added] = config.task_limits.emplace(key, config.limits);
      if (!added) {
        error.what = "a second section for task " + key;
        return std::nullopt;
      }
      section = &entry->second;
      section_io = &config.task_io.emplace(key, config.io).first->second;
      config.section_lines[key] = error.line;
      continue;
    }
    // The first equals sign splits the line, so a command may hold more of them, as in
    // -std=gnu++17.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      error.what = "a line is KEY = VALUE, [TASK] or a # comment";
      return std::nullopt;
    }
    const std::string_view key = Trimmed(line.substr(0, equals));
    const std::string_view value = Trimmed(line.substr(equals + 1));
    if (key.substr(0, 8) == "compile.") {
      const std::string language(key.substr(8));
      if (section != nullptr) {
        error.what = "compile commands stand before the first [TASK] section";
        return std::nullopt;
      }
      // Unknown languages are refused here, so the assignment below replaces a command and does
      // not add a language.
      if (config.compile.count(language) == 0) {
        error.what = "no language " + language + " (" + LanguageList("", "or") + ")";
        return std::nullopt;
      }
      if (value.empty()) {
        error.what = std::string(key) + " needs a command";
        return std::nullopt;
      }
      // The value is a view into line_text, which the next std::getline overwrites, so it has to
      // be copied.
      config.compile[language] = std::string(value);
      continue;
    }
    if (key == "io") {
      const std::optional<IoMode> mode = ParseIoMode(value);
      if (!mode) {
        error.what = "io takes stdin or files";
        return std::nullopt;
      }
      *(section_io != nullptr ? section_io : &config.io) = *mode;
      continue;
    }
    std::string complaint = SetLimit(section != nullptr ? *section : config.limits, key, value);
    if (!complaint.empty()) {
      error.what = complaint;
      return std::nullopt;
    }
  }
  return config;
}

std::optional<RunConfig> ReadRunConfig(const ContestDescription& contest, RunConfigError& error) {
  std::optional<RunConfig> config = ReadRunConfig(contest.directory, error);
  if (!config) return std::nullopt;
  // Reading left the number of the last line here. From now on 0 means that no wrong section has
  // been found.
  error.line = 0;
  for (const auto& [task_key, line] : config->section_lines) {
    if (contest.Find(task_key) != nullptr || (error.line != 0 && error.line < line)) continue;
    error.line = line;
    error.what = "a section for task " + task_key + ", which verseny.dat does not have (its tasks:";
    for (const TaskEntry& task : contest.tasks) error.what += " " + task.name;
    error.what += ")";
  }
  if (error.line != 0) return std::nullopt;
  return config;
}

}  // namespace contest
