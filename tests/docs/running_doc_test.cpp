// docs/running.md against the runner itself: its tables of limits and of run.conf's keys list
// the rows of the runner's table of limits, with their defaults, what compilers get and how
// the sandbox holds a run to each; its lists of languages and its table of compile commands
// are the default compile map.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tools/contest/runner/run_config.h"
#include "tools/contest/runner/run_limits.h"

namespace contest {
namespace {

std::string RunningDoc() {
  std::ifstream in(RUNNING_DOC, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The doc with every run of blanks and line ends as one blank, for sentences that wrap.
std::string OnOneLine(const std::string& text) {
  std::string line;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\n';
    if (!blank || (!line.empty() && line.back() != ' ')) line += blank ? ' ' : c;
  }
  return line;
}

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? ""
                                    : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string Unquoted(const std::string& cell) {
  return cell.size() >= 2 && cell.front() == '`' && cell.back() == '`'
             ? cell.substr(1, cell.size() - 2)
             : cell;
}

// The rows of the table whose heading line is `heading`, by their first cell; empty when there
// is no such table.
std::map<std::string, std::vector<std::string>> Table(const std::string& doc,
                                                      const std::string& heading) {
  std::map<std::string, std::vector<std::string>> rows;
  std::istringstream lines(doc.substr(std::min(doc.find("\n" + heading + "\n"), doc.size())));
  std::string line;
  std::getline(lines, line);  // the end of the line before
  std::getline(lines, line);  // the heading
  std::getline(lines, line);  // the line under it
  while (std::getline(lines, line) && line.size() > 1 && line.front() == '|') {
    std::vector<std::string> cells;
    std::istringstream parts(line.substr(1, line.size() - 2));
    for (std::string cell; std::getline(parts, cell, '|');) cells.push_back(Trimmed(cell));
    rows[cells.front()] = cells;
  }
  return rows;
}

std::string Decimal(std::uint64_t millionths) {
  std::string text = std::to_string(millionths / 1000000);
  if (const std::uint64_t fraction = millionths % 1000000) {
    std::string digits = std::to_string(fraction + 1000000).substr(1);
    text += "." + digits.substr(0, digits.find_last_not_of('0') + 1);
  }
  return text;
}

std::string Bytes(std::uint64_t bytes) {
  return bytes % (1u << 30) == 0 ? std::to_string(bytes >> 30) + " GiB"
                                 : std::to_string(bytes >> 20) + " MiB";
}

// A default, in run.conf's units, as the table of limits words it.
std::string ShownDefault(const LimitRow& row) {
  switch (row.reading) {
    case Reading::kSize:
      return Bytes(row.fallback);
    case Reading::kCount:
      return std::to_string(row.fallback);
    case Reading::kSeconds:
      return "+ " + Decimal(row.fallback) + " s";
    case Reading::kFactor:
      return Decimal(row.fallback) + " x";
  }
  return {};
}

// What compilers get, in the sandbox's units, as the docs word it.
std::string ShownForCompilers(const LimitRow& row) {
  switch (row.reading) {
    case Reading::kSize:
      return Bytes(row.compiler);
    case Reading::kCount:
      return std::to_string(row.compiler);
    case Reading::kSeconds:
      return std::to_string(row.compiler) + " s";
    case Reading::kFactor:  // the wall clock's milliseconds
      return Decimal(row.compiler * 1000) + " s";
  }
  return {};
}

// How the sandbox holds a run to the row's limit, in the words of the table of limits.
std::vector<std::string> HowWords(const LimitRow& row) {
  switch (row.hold) {
    case Hold::kResource:
      return {"`" + std::string(row.resource.name) + "`"};
    case Hold::kBoxGroup:
      return {"control group", "`" + std::string(row.resource.name) + "`"};
    case Hold::kWallClock:
      return {"the runner kills the sandbox"};
    case Hold::kBoxDisk:
      return {"tmpfs of its own"};
  }
  return {};
}

TEST(RunningDoc, ListsEveryLimitWithItsDefaultAndHowItIsHeld) {
  const std::map<std::string, std::vector<std::string>> table =
      Table(RunningDoc(), "| limit | default | how |");
  std::set<std::string> named;
  for (const LimitRow& row : LimitRows()) {
    const std::string name(row.name);
    named.insert(name);
    auto found = table.find(name);
    ASSERT_NE(found, table.end()) << "docs/running.md has no limit " << name;
    ASSERT_EQ(found->second.size(), 3u) << name;
    const std::string& shown = found->second[1];
    if (!row.key.empty()) {
      EXPECT_NE(shown.find(ShownDefault(row)), std::string::npos) << name;
    }
    for (const std::string& words : HowWords(row)) {
      EXPECT_NE(found->second[2].find(words), std::string::npos) << name << ": " << words;
    }
  }
  for (const auto& [name, cells] : table) EXPECT_EQ(named.count(name), 1u) << name;
}

TEST(RunningDoc, SaysWhatCompilersGet) {
  const std::string doc = OnOneLine(RunningDoc());
  const std::size_t begin = doc.find("Compilers get more: ");
  ASSERT_NE(begin, std::string::npos);
  const std::string sentence = doc.substr(begin, doc.find(". ", begin) - begin);
  for (const LimitRow& row : LimitRows()) {
    if (row.key.empty()) continue;
    EXPECT_NE(sentence.find(ShownForCompilers(row)), std::string::npos)
        << row.name << ": " << ShownForCompilers(row) << " in " << sentence;
  }
}

TEST(RunningDoc, ListsEveryKeyOfRunConfWithItsDefault) {
  const std::map<std::string, std::vector<std::string>> table =
      Table(RunningDoc(), "| key | value | default |");
  std::set<std::string> keys;
  for (const LimitRow& row : LimitRows()) {
    if (row.key.empty()) continue;
    const std::string key = "`" + std::string(row.key) + "`";
    keys.insert(key);
    auto found = table.find(key);
    ASSERT_NE(found, table.end()) << "docs/running.md has no key " << key;
    ASSERT_EQ(found->second.size(), 3u) << key;
    EXPECT_EQ(ReadLimitValue(row.reading, Unquoted(found->second[2])), row.fallback) << key;
  }
  std::string compile_keys;
  for (const std::string& language : Languages()) {
    compile_keys += (compile_keys.empty() ? "`compile." : ", `compile.") + language + "`";
  }
  keys.insert(compile_keys);
  keys.insert("`io`");
  for (const auto& [key, cells] : table) EXPECT_EQ(keys.count(key), 1u) << key;
  EXPECT_EQ(table.count(compile_keys), 1u) << compile_keys;
  ASSERT_EQ(table.count("`io`"), 1u) << "docs/running.md has no key `io`";
  EXPECT_EQ(table.at("`io`")[2], "`stdin`");
  EXPECT_EQ(DefaultRunConfig().io, IoMode::kStandard);
}

TEST(RunningDoc, GivesEveryDefaultCompileCommand) {
  const std::map<std::string, std::vector<std::string>> table =
      Table(RunningDoc(), "| language | default command |");
  const std::map<std::string, std::string> compile = DefaultRunConfig().compile;
  EXPECT_EQ(table.size(), compile.size());
  for (const auto& [language, command] : compile) {
    auto found = table.find("`" + language + "`");
    ASSERT_NE(found, table.end()) << "docs/running.md has no language " << language;
    EXPECT_EQ(found->second[1].substr(0, command.size() + 2), "`" + command + "`") << language;
  }
}

TEST(RunningDoc, NamesTheLanguagesOfTheCompileMap) {
  const std::string doc = OnOneLine(RunningDoc());
  std::string sources;
  std::string suffixes;
  for (const std::string& language : Languages()) {
    sources += "`TASK." + language + "`, ";
    suffixes += (suffixes.empty() ? "TASK." : ", .") + language;
  }
  sources.resize(sources.size() - 2);
  sources.replace(sources.rfind(", "), 2, " and ");
  EXPECT_NE(doc.find("compiles every " + sources + " in each working directory"), std::string::npos)
      << sources;
  EXPECT_NE(doc.find("# " + suffixes + " into TASK.exe"), std::string::npos) << suffixes;
}

}  // namespace
}  // namespace contest
