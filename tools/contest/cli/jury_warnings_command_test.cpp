// `contest check` on jury files that a checker reads other than they seem to mean: each
// warning with its file, line and what the checker does, held against the real checker by
// grading an answer that is correct by the jury's file as the reference, and the reasons the
// reference gives when it earns less than the maximum.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <span>

#include <gtest/gtest.h>

#include "tools/contest/runner/run_record.h"
#include "tools/contest/runner/time_record.h"
#include "tools/contest/test_support.h"

namespace contest {
namespace {

namespace fs = std::filesystem;
using fixtures::CheckerPath;
using fixtures::RunTool;
using fixtures::TempDir;
using fixtures::ToolRun;
using fixtures::WriteFile;

// The whole end of a report that has neither warnings nor problems. ExpectedEnd also puts it after
// warnings, since a warning alone leaves the verdict clean and the exit code 0. It speaks of
// reference outputs, so it fits runs made with --reference; a run without one ends in a shorter
// sentence.
constexpr const char* kCleanWithReference =
    "Clean: every task has its checker, every jury file is present and every dry run and "
    "reference output passed.\n";

// One test of one task, graded by the real checker, with an answer that is correct by what the
// jury's file seems to mean as the reference.
struct JuryCase {
  // Lower-case letters, as CheckerPath takes the name. Upper turns it into the task name, which
  // also prefixes the names of the test's files.
  const char* checker;
  // CheckCase writes this many questions into verseny.dat, worth one point each. The tables use 2
  // for cityord, cityset, maxroute and site, and 1 for answers, boxes, cover and quantity.
  int questions;
  // The file texts are written as they stand, so their line ends, blanks and bytes such as 0x1A
  // are part of the case. They are C strings, so a zero byte would end the text early.
  const char* input;     // TASK.be1
  const char* answer;    // TASK.ki1
  // Laid out as a contestant writes it, which is not the jury's layout for every task: for site
  // the chosen city comes before the result, while the jury's file begins with the result, and for
  // maxroute a route follows the total.
  const char* correct;   // the reference's TASK.ki1
  // A line of warnings or problems has to end in a line feed, because Lines counts those and
  // Indented cuts at them. The order is that of the report, and an empty text means that the
  // section is left out. The indent and the heading are not part of the text; ExpectedEnd adds
  // them.
  const char* warnings;  // the report's warnings, a line each
  // Also decides the exit code that ExpectReports expects: 0 when this is empty, 1 otherwise.
  const char* problems;  // the reference's problems, a line each; empty when it earns all
};

std::string Upper(std::string name) {
  // Moves a letter by the distance from 'a' to 'A', so "boxes" becomes "BOXES". This holds for
  // lower-case ASCII letters alone; a digit, a hyphen or a capital would come out as some other
  // character, so a checker name with one needs another conversion here.
  for (char& c : name) c = static_cast<char>(c - 'a' + 'A');
  return name;
}

int Lines(const std::string& text) {
  // Counts line feeds rather than lines: "a\nb\n" gives 2, an empty text 0, and a last line
  // without its line feed is not counted.
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

std::string Indented(const std::string& lines) {
  std::string indented;
  // For "a\nb\n" the first turn has at = 0 and end = 2 and copies "a\n", the second has at = 2 and
  // end = 4 and copies "b\n". Then at equals the size and the loop ends. An empty text gives an
  // empty result, without a lone indent.
  for (std::size_t at = 0; at < lines.size();) {
    // One past the line feed, so that the copied piece keeps it. The text must end in a line feed:
    // find would otherwise return npos, the + 1 would wrap to 0, and the loop would not get past
    // the last line.
    const std::size_t end = lines.find('\n', at) + 1;
    indented += "  " + lines.substr(at, end - at);
    at = end;
  }
  return indented;
}

// What the report says after its tables, for a case.
std::string ExpectedEnd(const JuryCase& c) {
  // Builds the end in the order of the report: the warnings, then either the clean sentence or the
  // problems. The two fields are independent of each other, so a case may have both, one or
  // neither.
  std::string end;
  if (*c.warnings != '\0') {
    // The heading's number and its singular or plural come from the case's own text, so adding a
    // warning line to a case needs no second change.
    const int n = Lines(c.warnings);
    // Indented already ends in a line feed, so the one added after it leaves an empty line between
    // the warnings and what follows. The problems below are the last section and get no such line.
    end += std::to_string(n) + (n == 1 ? " warning" : " warnings") +
           ", of jury files a checker reads other than they seem to mean:\n" +
           Indented(c.warnings) + "\n";
  }
  // Taken with or without warnings before it: a jury file may hold a trap that the reference does
  // not fall into, and the report then warns and still ends clean.
  if (*c.problems == '\0') return end + kCleanWithReference;
  const int n = Lines(c.problems);
  return end + std::to_string(n) + (n == 1 ? " problem:\n" : " problems:\n") + Indented(c.problems);
}

// The report after its tables of tasks, limits and the sandbox.
std::string ReportEnd(const std::string& out) {
  // The parts before this point list tasks, limits and the sandbox, which the cases do not set out
  // to test. The comparison starts after them, so a change there leaves the expected texts alone.
  const std::size_t sandbox = out.find("The sandbox: ");
  // Without the sandbox paragraph the whole output is returned, so the comparison that then fails
  // shows all that the tool printed, such as a report that broke off early.
  if (sandbox == std::string::npos) return out;
  // The search for the empty line starts at the sandbox paragraph, so empty lines between the
  // earlier tables do not count. The + 2 steps over both line feeds, and the result begins with
  // the first character of the next section. The paragraph has to be followed by an empty line.
  return out.substr(out.find("\n\n", sandbox) + 2);
}

// Sets up one contest directory and one reference directory per call, so no file of one case can
// reach another and the order of the cases does not matter. Both directories are locals; the
// caller gets the exit code and the output by value and nothing that depends on the directories.
ToolRun CheckCase(const JuryCase& c) {
  TempDir contest;
  TempDir reference;
  const std::string task = Upper(c.checker);
  // One line of points per question: one question gives "1", two give "1\r\n1". The number of
  // these lines equals the question count written just before them, as both come from c.questions,
  // and the last line end is added when the file is written.
  std::string points = "1";
  for (int q = 2; q <= c.questions; ++q) points += "\r\n1";
  WriteFile(contest / "verseny.dat", "1\r\n" + task + "\r\n5\r\n1\r\n" +
                                         std::to_string(c.questions) + "\r\n" + points + "\r\n");
  WriteFile(contest / (task + ".be1"), c.input);
  WriteFile(contest / (task + ".ki1"), c.answer);
  // The checker is linked under the bare task name, so the real program makes the dry run and
  // grades the reference. That is what holds the warnings to its behaviour: if a warning told
  // something the checker does not do, the problems of the same case would not fit.
  fs::create_symlink(CheckerPath(c.checker), contest / task);
  // The same file name as the jury's own answer file, but in the other directory, so the two
  // outputs of a case are kept apart by their directories alone.
  WriteFile(reference / (task + ".ki1"), c.correct);
  return RunTool({"check", contest.Path(), "--reference", reference.Path()});
}

// Checks the exit code and the full end of the report, so a surplus warning fails a case just as
// an absent one does. EXPECT rather than ASSERT lets the later cases run after a mismatch. The
// message gives the checker and the jury's answer text, which tell cases of one checker apart.
void ExpectReports(std::span<const JuryCase> cases) {
  for (const JuryCase& c : cases) {
    const ToolRun run = CheckCase(c);
    // Warnings leave the exit code alone: a case with a warning and no problem expects 0, and one
    // problem is enough for 1.
    EXPECT_EQ(run.exit_code, *c.problems == '\0' ? 0 : 1) << c.checker << " " << c.answer;
    EXPECT_EQ(ReportEnd(run.out), ExpectedEnd(c)) << c.checker << " " << c.answer;
  }
}

// Every warning with the exact bytes of its line; the reference, graded by the checker, shows
// what the warning says: a correct answer fails, or passes where the file seems to say more.
// A checker that stops on the jury's data behind a valid answer, which the dry run's empty
// output never reaches, is warned of too.
TEST(JuryWarnings, EachCheckersTraps) {
  // Read a case from the jury's files to its warning, and from there to its problem. In the first,
  // the input counts 2 answers and the second is `MAYBE NOT`; the checker compares its first five
  // bytes, `MAYBE`, with the whole line the reference gives, and so question 1 earns 0. An empty
  // last field marks a trap that costs this reference nothing, such as a third answer line where 2
  // are counted.
  const JuryCase cases[] = {
      {"answers", 1, "two answers\r\n2\r\n", "yes\r\nMAYBE NOT\r\n", "yes\r\nMAYBE NOT\r\n",
       "ANSWERS test 1: ANSWERS.ki1 line 2 `MAYBE NOT`: the checker compares the first 5 bytes of "
       "an answer, `MAYBE`, so a correct answer of the whole line fails\n",
       "ANSWERS test 1 question 1: the reference earns 0 of 1: HIBA: Az 2-edik v\u00e1lasz nem "
       "helyes (answer N is the first that differs (the suffix is always `-edik`, whatever N); N = "
       "2)\n"},
      {"answers", 1, "two answers\r\n2\r\n", "yes \r\n\tno\r\n", "yes\r\nno\r\n",
       "ANSWERS test 1: ANSWERS.ki1 line 1 `yes `: the checker compares a blank as a byte of the "
       "answer, `yes `, so a correct answer without it fails\n"
       "ANSWERS test 1: ANSWERS.ki1 line 2 `\\tno`: the checker compares a blank as a byte of the "
       "answer, `\\tno`, so a correct answer without it fails\n",
       "ANSWERS test 1 question 1: the reference earns 0 of 1: HIBA: Az 1-edik v\u00e1lasz nem "
       "helyes (answer N is the first that differs (the suffix is always `-edik`, whatever N); N = "
       "1)\n"},
      {"answers", 1, "three answers\r\n3\r\n", "A\r\nB\r\n", "A\r\nB\r\nC\r\n",
       "ANSWERS test 1: ANSWERS.ki1: holds 2 answer lines where ANSWERS.be1 line 2 counts 3 "
       "answers: the checker reads answer 3 as empty, so a correct answer fails there\n",
       "ANSWERS test 1 question 1: the reference earns 0 of 1: HIBA: Az 3-edik v\u00e1lasz nem "
       "helyes (answer N is the first that differs (the suffix is always `-edik`, whatever N); N = "
       "3)\n"},
      {"answers", 1, "two answers\r\n2\r\n", "A\r\nB\r\nC\r\n", "A\r\nB\r\n",
       "ANSWERS test 1: ANSWERS.ki1 line 3 `C`: this line and those after it are never read: "
       "ANSWERS.be1 line 2 counts 2 answers\n",
       ""},
      {"answers", 1, "no count\r\n", "A\r\n", "A\r\n",
       "ANSWERS test 1: ANSWERS.be1: holds no answer count after its first line, so the count "
       "reads as 0 and the checker compares nothing: every output earns the point\n",
       ""},
      {"quantity", 1, "3\r\n3 5 8\r\n", "3 5 8 \r\n", "3 5 8\r\n",
       "QUANTITY test 1: QUANTITY.ki1 line 1 `3 5 8 `: a blank stands before the line end, so the "
       "checker reads on past it and takes 0 at the end of the file into the set: a correct answer "
       "without 0 fails\n",
       "QUANTITY test 1 question 1: the reference earns 0 of 1: HIBA: A  0 mennyis\u00e9g "
       "hib\u00e1s! (N is the smallest quantity in one set but not in the other; two blanks follow "
       "the `A`; N = 0)\n"},
      {"quantity", 1, "3\r\n", "3 5 \r\n8 9\r\n", "3 5\r\n",
       "QUANTITY test 1: QUANTITY.ki1 line 1 `3 5 `: a blank stands before the line end, so the "
       "checker reads on past it and takes 8 and 9 of line 2 into the set: a correct answer "
       "without 8 and 9 fails\n",
       "QUANTITY test 1 question 1: the reference earns 0 of 1: HIBA: A  8 mennyis\u00e9g "
       "hib\u00e1s! (N is the smallest quantity in one set but not in the other; two blanks follow "
       "the `A`; N = 8)\n"},
      {"quantity", 1, "3\r\n", "3 40\r\n", "3\r\n",
       "QUANTITY test 1: QUANTITY.ki1 line 1 `3 40`: 40 is above 39, the largest quantity, so the "
       "checker never compares it\n",
       ""},
      {"quantity", 1, "3\r\n", "3 5\r\n8\r\n", "3 5 8\r\n",
       "QUANTITY test 1: QUANTITY.ki1 line 2 `8`: this line and those after it are never read: the "
       "checker reads the expected quantities of line 1 only\n",
       "QUANTITY test 1 question 1: the reference earns 0 of 1: HIBA: A  8 mennyis\u00e9g "
       "hib\u00e1s! (N is the smallest quantity in one set but not in the other; two blanks follow "
       "the `A`; N = 8)\n"},
      {"quantity", 1, "3\r\n",
       "3 5\x1a"
       "8\r\n",
       "3 5 8\r\n",
       "QUANTITY test 1: QUANTITY.ki1 line 1 `3 5\\x1A`: the byte 0x1A here ends the file for the "
       "checker: nothing after it is read\n",
       "QUANTITY test 1 question 1: the reference earns 0 of 1: HIBA: A  8 mennyis\u00e9g "
       "hib\u00e1s! (N is the smallest quantity in one set but not in the other; two blanks follow "
       "the `A`; N = 8)\n"},
      {"cityset", 2, "5\r\n", "2 4 \r\n3\r\n", "2 4\r\n3\r\n",
       "CITYSET test 1: CITYSET.ki1 line 1 `2 4 `: a blank stands before the line end, so the "
       "checker reads on past it: it takes 3 of line 2 into the set, and the expected result as 0, "
       "from the end of the file\n",
       "CITYSET test 1 question 1: the reference earns 0 of 1: HIBA: A  3 v\u00e1ros hib\u00e1s! "
       "(city N is the smallest city on which the sets differ; two blanks follow the `A`; N = 3)\n"
       "CITYSET test 1 question 2: the reference earns 0 of 1: HIBA: A helyes eredm\u00e9ny 0 "
       "\u00e9s nem 3 (the result M is not the jury's N; N = 0, M = 3)\n"},
      {"cityset", 2, "5\r\n", "2 4\r\n", "2 4\r\n7\r\n",
       "CITYSET test 1: CITYSET.ki1: holds no expected result after the set line, so the checker "
       "reads it as 0\n",
       "CITYSET test 1 question 2: the reference earns 0 of 1: HIBA: A helyes eredm\u00e9ny 0 "
       "\u00e9s nem 7 (the result M is not the jury's N; N = 0, M = 7)\n"},
      {"cityset", 2, "5\r\n", "2 9\r\n7\r\n", "2\r\n7\r\n",
       "CITYSET test 1: CITYSET.ki1 line 1 `2 9`: city 9 is outside 1..5 of CITYSET.be1, so the "
       "checker never compares it\n",
       ""},
      {"cityord", 2, "3\r\n", "12\r\n1 2\r\n3 2 1\r\n", "12\r\n3 2 1\r\n",
       "CITYORD test 1: CITYORD.ki1 line 2 `1 2`: holds 2 of the 3 cities of CITYORD.be1, so the "
       "checker reads on into line 3 for the rest of the sequence and skips what follows there\n",
       "CITYORD test 1 question 2: the reference earns 0 of 1: HIBA: Hib\u00e1s a megold\u00e1s "
       "(the sequence matches no accepted sequence)\n"},
      {"cityord", 2, "3\r\n", "12\r\n1 2 3 3\r\n", "12\r\n1 2 3\r\n",
       "CITYORD test 1: CITYORD.ki1 line 2 `1 2 3 3`: holds more than the 3 cities of CITYORD.be1: "
       "the checker takes the first 3 and skips the rest of the line\n",
       ""},
      {"cityord", 2, "3\r\n", "12\r\n1 2 4\r\n3 2 1\r\n", "12\r\n3 2 1\r\n",
       "CITYORD test 1: CITYORD.ki1 line 2 `1 2 4`: city 4 is outside 1..3 of CITYORD.be1, so no "
       "answer matches this sequence\n",
       ""},
      {"cityord", 2, "2\r\n", "5\r\n1 2\r\n2 x\r\n", "5\r\n2 1\r\n",
       "CITYORD test 1: CITYORD.ki1 line 3 `2 x`: holds a value that is no number: the checker "
       "stops on it with run-time error 106 once it reads this far, behind a valid answer that no "
       "earlier sequence matches\n",
       "CITYORD reference: run-time error 106 in CITYORD.ki1 at line 3, column 3: malformed number "
       "`x`\n"},
      {"cityord", 2, "3\r\n", "12\r\n", "12\r\n1 2 3\r\n",
       "CITYORD test 1: CITYORD.ki1: holds no accepted sequence after the expected result, so the "
       "checker reads one of zeros, which no answer matches\n",
       "CITYORD test 1 question 2: the reference earns 0 of 1: HIBA: Hib\u00e1s a megold\u00e1s "
       "(the sequence matches no accepted sequence)\n"},
      {"site", 2, "4\r\n", "30\r\n2 4\r\n", "4\r\n30\r\n",
       "SITE test 1: SITE.ki1 line 2 `2 4`: the checker takes 2 as this line's acceptable city and "
       "skips the rest of the line: one city to a line\n",
       "SITE test 1 question 1: the reference earns 0 of 1: HIBA: A telephely nem helyes: 4 (city "
       "N is valid but not acceptable; N = 4)\n"},
      {"site", 2, "4\r\n", "30 2\r\n4\r\n", "2\r\n30\r\n",
       "SITE test 1: SITE.ki1 line 1 `30 2`: the checker takes 30 as the expected result and skips "
       "the rest of the line: the acceptable cities follow one to a line\n",
       "SITE test 1 question 1: the reference earns 0 of 1: HIBA: A telephely nem helyes: 2 (city "
       "N is valid but not acceptable; N = 2)\n"},
      {"site", 2, "4\r\n", "30\r\n2\r\n9\r\n", "2\r\n30\r\n",
       "SITE test 1: SITE.ki1 line 3 `9`: city 9 is outside 1..4 of SITE.be1, so no contestant can "
       "choose it\n",
       ""},
      {"site", 2, "4\r\n", "30\r\n", "2\r\n30\r\n",
       "SITE test 1: SITE.ki1: lists no acceptable city in 1..4 of SITE.be1, so every chosen city "
       "fails\n",
       "SITE test 1 question 1: the reference earns 0 of 1: HIBA: A telephely nem helyes: 2 (city "
       "N is valid but not acceptable; N = 2)\n"},
      {"boxes", 1, "2\r\n1 2 3\r\n4 5 6\r\n", "2 1\r\n", "2 1 2\r\n",
       "BOXES test 1: BOXES.ki1: holds 2 of the 3 boxes: the checker reads the missing ones as 0, "
       "which add nothing to the expected total\n",
       "BOXES test 1 question 1: the reference earns 0 of 1: HIBA: Nem helyes megold\u00e1s! "
       "(valid boxes whose total differs from the jury's)\n"},
      {"boxes", 1, "2\r\n1 2 3\r\n4 5 6\r\n", "2 1 3\r\n", "2 1 2\r\n",
       "BOXES test 1: BOXES.ki1 line 1 `2 1 3`: box 3 is outside 1..2 of BOXES.be1, so it adds "
       "nothing to the expected total\n",
       "BOXES test 1 question 1: the reference earns 0 of 1: HIBA: Nem helyes megold\u00e1s! "
       "(valid boxes whose total differs from the jury's)\n"},
      {"boxes", 1, "3\r\n1 2 3\r\n4 5 6\r\n", "1 2 3\r\n", "1 2 3\r\n",
       "BOXES test 1: BOXES.be1: holds 6 slot values where line 1 counts 3 boxes, 3 each: the "
       "checker reads the missing ones as 0\n",
       ""},
      {"boxes", 1, "2\r\n1 2 3\r\n4 x 6\r\n", "1 1 1\r\n", "1 1 1\r\n",
       "BOXES test 1: BOXES.be1 line 3 `4 x 6`: holds a value that is no number: the checker stops "
       "on it with run-time error 106 whenever a contestant names valid boxes\n",
       "BOXES reference: run-time error 106 in BOXES.be1 at line 3, column 3: malformed number "
       "`x`\n"},
      {"boxes", 1, "1\r\n1 2 3\r\n4 5 6\r\n", "1 1 1\r\n", "1 1 1\r\n",
       "BOXES test 1: BOXES.be1 line 3 `4 5 6`: this line and those after it are never read: line "
       "1 counts 1 box\n",
       ""},
      {"maxroute", 2, "2\r\n1 1\r\n2 2 7\r\n", "12\r\n", "12\r\n1 2\r\n",
       "MAXROUTE test 1: MAXROUTE.be1 line 2 `1 1`: holds fewer than city 1's three values, so the "
       "checker takes the rest from line 3 and skips what follows there\n"
       "MAXROUTE test 1: MAXROUTE.be1: holds 1 city line where line 1 counts 2 cities: the checker "
       "reads city 2 as 0 0 0\n",
       "MAXROUTE test 1 question 2: the reference earns 0 of 1: HIBA: \u00c9rv\u00e9nytelen "
       "l\u00e9p\u00e9s: 0 0 (the step to the city with A = N and B = M decreases A or B; N = 0, M "
       "= 0)\n"},
      {"maxroute", 2, "2\r\n1 1 5\r\n2 2 7\r\n", "\r\n", "12\r\n1 2\r\n",
       "MAXROUTE test 1: MAXROUTE.ki1: holds no best total, so the checker reads it as 0\n",
       "MAXROUTE test 1 question 1: the reference earns 0 of 1: HIBA: A helyes eredm\u00e9ny 0 "
       "\u00e9s nem 12 (the claimed total M is not the best total N; N = 0, M = 12)\n"
       "MAXROUTE test 1 question 2: the reference earns 0 of 1: HIBA: A pontsz\u00e1m nem "
       "maxim\u00e1lis: 12 (the route is valid, but its total N (counted exactly, beyond 32 bits "
       "too) is not the best total; N = 12)\n"},
      {"maxroute", 2, "1\r\n1 1 5\r\n2 2 7\r\n", "5\r\n", "5\r\n1\r\n",
       "MAXROUTE test 1: MAXROUTE.be1 line 3 `2 2 7`: this line and those after it are never read: "
       "line 1 counts 1 city\n",
       ""},
      {"cover", 1, "x\r\n", "1\r\n5 3 9\r\n", "1 5\r\n3 9\r\n",
       "COVER test 1: COVER.ki1 line 1 `1`: holds one value of the first interval, so the checker "
       "takes its end from line 2, skipping the rest there\n"
       "COVER test 1: COVER.ki1: holds no second interval: the checker reads it as 0 0\n",
       "COVER test 1 question 1: the reference earns 0 of 1: HIBA: Nem maxim\u00e1lis "
       "lefed\u00e9s! (a proper pair whose span differs from the jury's (also one beyond 32 "
       "bits))\n"},
      {"cover", 1, "x\r\n", "1 5 3 9\r\n", "1 5\r\n3 9\r\n",
       "COVER test 1: COVER.ki1 line 1 `1 5 3 9`: the checker reads two values of the first "
       "interval and skips the rest of the line\n"
       "COVER test 1: COVER.ki1: holds no second interval: the checker reads it as 0 0\n",
       "COVER test 1 question 1: the reference earns 0 of 1: HIBA: Nem maxim\u00e1lis "
       "lefed\u00e9s! (a proper pair whose span differs from the jury's (also one beyond 32 "
       "bits))\n"},
      {"cover", 1, "x\r\n", "5 1\r\n3 9\r\n", "1 5\r\n3 9\r\n",
       "COVER test 1: COVER.ki1: the jury's own pair is no pair of intervals (a start lies above "
       "its end), yet the checker takes its span, 4, as the one to reach\n",
       "COVER test 1 question 1: the reference earns 0 of 1: HIBA: Nem maxim\u00e1lis "
       "lefed\u00e9s! (a proper pair whose span differs from the jury's (also one beyond 32 "
       "bits))\n"},
      {"cityord", 2, "3\r\n", "12\r\n1 2 3\r\n3 2\r\n", "12\r\n3 2 1\r\n",
       "CITYORD test 1: CITYORD.ki1 line 3 `3 2`: holds 2 of the 3 cities of CITYORD.be1; the "
       "checker reads the rest as 0, so no answer matches it\n",
       "CITYORD test 1 question 2: the reference earns 0 of 1: HIBA: Hib\u00e1s a megold\u00e1s "
       "(the sequence matches no accepted sequence)\n"},
      {"cityord", 2, "2\r\n", "5\r\n1 2\r\n2 40000\r\n", "5\r\n2 1\r\n",
       "CITYORD test 1: CITYORD.ki1 line 3 `2 40000`: holds a value beyond 16 bits: the checker "
       "stops on it with run-time error 201 once it reads this far, behind a valid answer that no "
       "earlier sequence matches\n",
       "CITYORD reference: run-time error 201 in CITYORD.ki1 at line 3, column 3: value out of "
       "range `40000`\n"},
      {"site", 2, "4\r\n", "", "2\r\n30\r\n",
       "SITE test 1: SITE.ki1: is empty: the checker reads the expected result as 0 and accepts no "
       "city\n",
       "SITE test 1 question 1: the reference earns 0 of 1: HIBA: A telephely nem helyes: 2 (city "
       "N is valid but not acceptable; N = 2)\n"
       "SITE test 1 question 2: the reference earns 0 of 1: HIBA: A helyes eredm\u00e9ny 0 \u00e9s "
       "nem 30 (the result M is not the jury's N; N = 0, M = 30)\n"},
      {"boxes", 1, "2\r\n1 2 3\r\n4 5 40000\r\n", "1 1 1\r\n", "1 1 1\r\n",
       "BOXES test 1: BOXES.be1 line 3 `4 5 40000`: holds a value beyond 16 bits: the checker "
       "stops on it with run-time error 201 whenever a contestant names valid boxes\n",
       "BOXES reference: run-time error 201 in BOXES.be1 at line 3, column 5: value out of range "
       "`40000`\n"},
      {"maxroute", 2, "2\r\n1 1 5\r\n2 2", "12\r\n", "12\r\n1 2\r\n",
       "MAXROUTE test 1: MAXROUTE.be1 line 3 `2 2`: the file ends within city 2's three values: "
       "the checker reads the missing ones as 0\n",
       "MAXROUTE test 1 question 2: the reference earns 0 of 1: HIBA: A pontsz\u00e1m nem "
       "maxim\u00e1lis: 5 (the route is valid, but its total N (counted exactly, beyond 32 bits "
       "too) is not the best total; N = 5)\n"},
      {"cover", 1, "x\r\n", "1 3\r\n5 9\r\n", "1 5\r\n3 9\r\n",
       "COVER test 1: COVER.ki1: the jury's own intervals have no common point, yet the checker "
       "takes their span, 8, as the one to reach\n",
       ""},
      {"cover", 1, "x\r\n", "1 5\r\n3", "1 5\r\n3 9\r\n",
       "COVER test 1: COVER.ki1 line 2 `3`: holds one value of the second interval, so the checker "
       "takes its end from the end of the file, as 0\n",
       "COVER test 1 question 1: the reference earns 0 of 1: HIBA: Nem maxim\u00e1lis "
       "lefed\u00e9s! (a proper pair whose span differs from the jury's (also one beyond 32 "
       "bits))\n"},
      {"answers", 1, "two answers\r\n2\r\n", "A\r\r\nB\r\r\n", "A\r\nB\r\n",
       "ANSWERS test 1: ANSWERS.ki1 line 2 ``: the line is empty, so the checker takes an empty "
       "answer as the correct one here\n"
       "ANSWERS test 1: ANSWERS.ki1 line 3 `B`: this line and those after it are never read: "
       "ANSWERS.be1 line 2 counts 2 answers\n",
       "ANSWERS test 1 question 1: the reference earns 0 of 1: HIBA: Az 2-edik v\u00e1lasz nem "
       "helyes (answer N is the first that differs (the suffix is always `-edik`, whatever N); N = "
       "2)\n"},
      {"answers", 1, "no answers\r\n0\r\n", "A\r\n", "B\r\n",
       "ANSWERS test 1: ANSWERS.be1 line 2 `0`: counts 0, so the checker compares nothing: every "
       "output earns the point\n",
       ""},
      {"maxroute", 2, "0\r\n1 1 5\r\n", "5\r\n", "5\r\n1\r\n",
       "MAXROUTE test 1: MAXROUTE.be1 line 1 `0`: counts 0, so every route city is invalid: only "
       "an empty route earns question 2, with a best total of 0\n",
       "MAXROUTE test 1 question 2: the reference earns 0 of 1: HIBA: \u00c9rv\u00e9nytelen "
       "v\u00e1ros sorsz\u00e1m: 1 (route city N is not one of the cities of the test input; N = "
       "1)\n"},
      {"cityset", 2, "0\r\n", "1\r\n3\r\n", "1\r\n3\r\n",
       "CITYSET test 1: CITYSET.be1 line 1 `0`: counts 0, so every city of a set is invalid: only "
       "an empty set line earns question 1\n",
       "CITYSET test 1 question 1: the reference earns 0 of 1: HIBA: \u00c9rv\u00e9nytelen "
       "v\u00e1ros sorsz\u00e1m: 1 (city N of the set line is not one of 1..N; N = 1)\n"
       "CITYSET test 1 question 2: the reference earns 0 of 1: no message, since question 1 ended "
       "the judgement: HIBA: \u00c9rv\u00e9nytelen v\u00e1ros sorsz\u00e1m: 1 (city N of the set "
       "line is not one of 1..N; N = 1)\n"},
      {"cityord", 2, "0\r\n", "12\r\n1 2 3\r\n", "12\r\n3 2 1\r\n",
       "CITYORD test 1: CITYORD.be1 line 1 `0`: counts 0, so every sequence is empty and matches "
       "the first accepted one: every output earns question 2\n",
       ""},
      {"site", 2, "-1\r\n", "30\r\n2\r\n", "2\r\n30\r\n",
       "SITE test 1: SITE.be1 line 1 `-1`: counts -1, so every chosen city is invalid: question 1 "
       "earns nothing\n",
       "SITE test 1 question 1: the reference earns 0 of 1: HIBA: \u00c9rv\u00e9nytelen "
       "v\u00e1ros-sorsz\u00e1m 2 (city N is not one of 1..N (no colon before the number); N = "
       "2)\n"},
      {"boxes", 1, "0\r\n1 2 3\r\n", "1 1 1\r\n", "1 1 1\r\n",
       "BOXES test 1: BOXES.be1 line 1 `0`: counts 0, so every chosen box is invalid: no output "
       "earns the point\n",
       "BOXES test 1 question 1: the reference earns 0 of 1: HIBA: \u00c9rv\u00e9nytelen "
       "l\u00e1dasorsz\u00e1m: 1 (box N, the first of the three outside 1..N, as the contestant "
       "wrote it; N = 1)\n"},
      {"boxes", 1, "2\r\n1 2 3\r\n4 5 6\r\n", "3 3 1\r\n", "2 2 1\r\n",
       "BOXES test 1: BOXES.ki1 line 1 `3 3 1`: box 3 is outside 1..2 of BOXES.be1, so it adds "
       "nothing to the expected total\n",
       "BOXES test 1 question 1: the reference earns 0 of 1: HIBA: Nem helyes megold\u00e1s! "
       "(valid boxes whose total differs from the jury's)\n"},
      {"answers", 1, "two answers\r\n2\r\n", "ig\xe9n \r\nnem\r\n", "ig\xe9n\r\nnem\r\n",
       "ANSWERS test 1: ANSWERS.ki1 line 1 `ig\\xE9n `: the checker compares a blank as a byte of "
       "the answer, `ig\\xE9n `, so a correct answer without it fails\n",
       "ANSWERS test 1 question 1: the reference earns 0 of 1: HIBA: Az 1-edik v\u00e1lasz nem "
       "helyes (answer N is the first that differs (the suffix is always `-edik`, whatever N); N = "
       "1)\n"},
      {"answers", 1, "one answer\r\n1\r\n",
       "ABCDExxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
       "xxxxxxxxxxxxxxxxxxxxxxxx\r\n",
       "ABCDExxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
       "xxxxxxxxxxxxxxxxxxxxxxxx\r\n",
       "ANSWERS test 1: ANSWERS.ki1 line 1 "
       "`ABCDExxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
       "xxxxxxxxxx`... (115 bytes): the checker compares the first 5 bytes of an answer, `ABCDE`, "
       "so a correct answer of the whole line fails\n",
       "ANSWERS test 1 question 1: the reference earns 0 of 1: HIBA: Az 1-edik v\u00e1lasz nem "
       "helyes (answer N is the first that differs (the suffix is always `-edik`, whatever N); N = "
       "1)\n"},
      {"quantity", 1, "3\r\n", "3 \r\n5 \r\n6\r\n", "3\r\n",
       "QUANTITY test 1: QUANTITY.ki1 line 1 `3 `: a blank stands before the line end, so the "
       "checker reads on past it and takes 5 and 6 of lines 2..3 into the set: a correct answer "
       "without 5 and 6 fails\n",
       "QUANTITY test 1 question 1: the reference earns 0 of 1: HIBA: A  5 mennyis\u00e9g "
       "hib\u00e1s! (N is the smallest quantity in one set but not in the other; two blanks follow "
       "the `A`; N = 5)\n"},
      {"boxes", 1, "2\r\n1 2 3\r\n4 5", "1 1 2", "1 1 2\r\n",
       "BOXES test 1: BOXES.be1: holds 5 slot values where line 1 counts 2 boxes, 3 each: the "
       "checker reads the missing ones as 0\n",
       ""},
  };
  // Some numbers behind the cases above. In maxroute, "1 1" followed by "2 2 7" makes city 1 the
  // values 1 1 2 and city 2 the values 0 0 0, so the reference's step to city 2 leads down to 0 0.
  // In cover, the jury's "5 1" and "3 9" have the span 9 - 5 = 4, while the reference's "1 5" and
  // "3 9" reach 8. The jury's "1 3" and "5 9" also reach 8, so there the reference passes in spite
  // of the warning.
  ExpectReports(cases);
}

// A value a checker stops on where the dry run meets it is a problem, and no warning besides.
TEST(JuryWarnings, NoneBesideAStopTheDryRunReports) {
  const JuryCase cases[] = {
      {"maxroute", 2, "2\r\n1 1 5\r\n2 20000 7\r\n", "12\r\n", "12\r\n1 2\r\n", "",
       "MAXROUTE test 1: dry run: run-time error 201 in MAXROUTE.be1 at line 3, column 3: value "
       "out of range `20000`\n"
       "MAXROUTE reference: run-time error 201 in MAXROUTE.be1 at line 3, column 3: value out of "
       "range `20000`\n"},
      {"cityset", 2, "5\r\n", "2 4 \r\n300\r\n", "2 4\r\n300\r\n", "",
       "CITYSET test 1: dry run: run-time error 201 in CITYSET.ki1 at line 2, column 1: value out "
       "of range `300`\n"
       "CITYSET reference: run-time error 201 in CITYSET.ki1 at line 2, column 1: value out of "
       "range `300`\n"},
      {"quantity", 1, "3\r\n", "3 5x\r\n", "3 5\r\n", "",
       "QUANTITY test 1: dry run: run-time error 106 in QUANTITY.ki1 at line 1, column 3: "
       "malformed number `5x`\n"
       "QUANTITY reference: run-time error 106 in QUANTITY.ki1 at line 1, column 3: malformed "
       "number `5x`\n"},
  };
  // Each of these cases lists its stop twice, once from the dry run and once from grading the
  // reference, since both runs read the same jury file up to the same value. ExpectReports thus
  // expects 2 problems and the exit code 1.
  ExpectReports(cases);
}

// Files the checkers read as they seem to mean give no warning: other line ends, no final line
// end, blanks where a line is skipped or past the bytes compared, values spread over lines where
// any layout reads alike, blank lines where the end is sought past them, a 0 as the last bytes.
TEST(JuryWarnings, NoneWhereTheCheckerReadsAsMeant) {
  // Several cases sit just beside one that warns. "0 3 " in quantity reads on to a 0 at the end,
  // but 0 is already in the set, so nothing changes. "ABCDE  " has its blanks after the five
  // compared bytes. Files that end in a bare 0, as in "4 5 0", "1 1 0" and "-2 0", look to a plain
  // read like files that ended too early; JuryRead::TookTokenAtEnd tells the two apart, also with
  // 0x1A behind the 0.
  const JuryCase cases[] = {
      {"answers", 1, "two answers\n2\n", "A\nB\n", "A\r\nB\r\n", "", ""},
      {"answers", 1, "two answers\r\n2", "A\r\nB", "A\r\nB\r\n", "", ""},
      {"answers", 1, "two answers\r\n2\r\n", "ABCDE  \r\nB\r\n", "ABCDE\r\nB\r\n", "", ""},
      {"quantity", 1, "3\r\n", "0 3 \r\n", "0 3\r\n", "", ""},
      {"quantity", 1, "3\r\n", "3 5 8", "8 5 3\n", "", ""},
      {"cityset", 2, "5\r\n", "2 4\n17\n", "2 4\r\n17\r\n", "", ""},
      {"cityord", 2, "3\r\n", "12\r\n1 2 3\r\n\r\n  \r\n", "12\r\n1 2 3\r\n", "", ""},
      {"cityord", 2, "3\r\n", "12 1 2 3\r\n3 2 1 \r\n", "12\r\n3 2 1\r\n", "", ""},
      {"site", 2, "4\r\n", "30\r\n2\r\n\r\n", "2\r\n30\r\n", "", ""},
      {"site", 2, "4\r\n", "30 \r\n\r\n2\r\n4 \r\n", "4\r\n30\r\n", "", ""},
      {"boxes", 1, "2\n1 2\n3 4 5\n6\n", "1\n2\n2\n", "1 2 2\r\n", "", ""},
      {"maxroute", 2, "2 \r\n1 1 5 \r\n2 2 7\r\n", "12 \r\n", "12\r\n1 2\r\n", "", ""},
      {"cover", 1, "x\r\n", "1 5\n3 9", "1 5\r\n3 9\r\n", "", ""},
      {"cover", 1, "x\r\n", "1 5 \r\n3\t9\t\r\n", "1 5\r\n3 9\r\n", "", ""},
      {"boxes", 1, "2\r\n1 2 3\r\n4 5 0", "1 1 2", "1 1 2\r\n", "", ""},
      {"maxroute", 2, "1\r\n1 1 0", "0", "0\r\n1\r\n", "", ""},
      {"cover", 1, "x\r\n", "-5 0\r\n-2 0", "-5 0\r\n-2 0\r\n", "", ""},
      {"boxes", 1, "2\r\n1 2 3\r\n4 5 0\x1a", "1 1 2", "1 1 2\r\n", "", ""},
  };
  // Compares with the clean text directly instead of going through ExpectedEnd, so the last two
  // fields, empty in all of these cases, are not looked at. A case that expects a warning or a
  // problem belongs in a table that ExpectReports runs.
  for (const JuryCase& c : cases) {
    const ToolRun run = CheckCase(c);
    EXPECT_EQ(run.exit_code, 0) << c.checker << " " << c.answer;
    // The whole end has to equal the clean sentence, so one warning is enough to fail the case,
    // although a warning would leave the exit code at 0.
    EXPECT_EQ(ReportEnd(run.out), kCleanWithReference) << c.checker << " " << c.answer;
  }
}

// The example contest is clean, and so is its correct contestant as a reference.
TEST(JuryWarnings, NoneOnTheExampleContest) {
  // The contest is put together in a directory of its own, with the jury's files copied and the
  // checkers linked beside them, so the links do not end up among the examples.
  TempDir contest;
  for (const fs::directory_entry& file :
       fs::directory_iterator(fs::path(CONTEST_EXAMPLES_DIR) / "contest")) {
    // copy_file takes plain files: a subdirectory in the example contest would make it throw and
    // end the test here.
    fs::copy_file(file.path(), contest / file.path().filename().string());
  }
  // The same eight names as in kWalks. A task of the example contest whose checker is not linked
  // here would be reported, as the clean sentence asks that every task has its checker.
  for (const char* checker :
       {"answers", "boxes", "cityord", "cityset", "cover", "maxroute", "quantity", "site"}) {
    fs::create_symlink(CheckerPath(checker), contest / Upper(checker));
  }
  // The first run leaves the reference out, so a failure here points to the jury files, the
  // checkers or the dry runs, and not to the example contestant. Its closing sentence does not
  // mention reference outputs, which is why it is written out below instead of using
  // kCleanWithReference.
  const ToolRun run = RunTool({"check", contest.Path()});
  EXPECT_EQ(run.exit_code, 0) << run.out;
  EXPECT_EQ(ReportEnd(run.out),
            "Clean: every task has its checker, every jury file is present and every dry run "
            "passed.\n");
  const std::string alice = std::string(CONTEST_EXAMPLES_DIR) + "/contestants/alice";
  // Uses the same contest directory a second time, so the one thing that differs from the run
  // before is the reference. A failure here alone points to the contestant's outputs or to their
  // grading.
  const ToolRun reference = RunTool({"check", contest.Path(), "--reference", alice});
  EXPECT_EQ(reference.exit_code, 0) << reference.out;
  EXPECT_EQ(ReportEnd(reference.out), kCleanWithReference);
}

// A reference run that did not end normally: its own time records are graded, and the reason
// names the ending its run record or time record gives, beside the message and its meaning.
TEST(JuryWarnings, ReferenceReasonsNameTheRunsEnding) {
  // Three tests with a reference that answers them all correctly, of which two are then changed.
  // Test 2 loses its output and gets the records of a crash; test 3 keeps its correct output and
  // gets a run time above the limit. Test 1 stays as it was written and shows that the records of
  // the other two do not affect it.
  TempDir contest;
  fixtures::WriteAnswersContest(contest.Path(), 3);
  TempDir reference;
  fixtures::WriteAnswersContestant(reference.Path(), {true, true, true});
  // The output is removed as after a crash before any was written, so the checker's own message is
  // about the file that is not there. The signal comes from the records alone.
  fs::remove(reference / "ANSWERS.ki2");
  // Both records of test 2 name signal 11, the time record in its status and the run record below
  // in its fields. On Linux this is SIGSEGV, which the reason spells out as "Segmentation fault".
  WriteFile(reference / "ANSWERS.st2", TimeRecordBytes(4, SignalStatus(11)));
  RunRecord crash;
  crash.signalled = true;
  crash.signal = 11;
  WriteFile(reference / "ANSWERS.run2", RunRecordText(crash));
  // The status says that the run ended normally, so the "time limit" at the end of the reason has
  // to come from the run time. The output of this test is correct and is not read, so the time
  // alone costs it the point.
  WriteFile(reference / "ANSWERS.st3", TimeRecordBytes(92, kStatusNormal));  // over 5 s
  const ToolRun run = RunTool({"check", contest.Path(), "--reference", reference.Path()});
  EXPECT_EQ(run.exit_code, 1);
  // Test 1 earns its point and has no line, which leaves 2 problems. Each line has the checker's
  // message, then its meaning in brackets, and after "; the run: " the ending taken from the
  // records. That last part is what this test adds to the reasons checked in the tables.
  EXPECT_EQ(ReportEnd(run.out),
            "2 problems:\n"
            "  ANSWERS test 2 question 1: the reference earns 0 of 1: HIBA: Nincs output "
            "\u00e1llom\u00e1ny (the contestant's output `TASK.ki<c>` is missing in the working "
            "directory, or is a link, a directory, a FIFO or a device); the run: ended by signal "
            "11 (Segmentation fault)\n"
            "  ANSWERS test 3 question 1: the reference earns 0 of 1: HIBA: Id\u0151limit "
            "t\u00fall\u00e9p\u00e9s (the run time of the time record is above the task's time "
            "limit (a run time equal to the limit passes); the output is not read); the run: time "
            "limit\n");
}

// The reference directory may be anyone's: a time record or run record that is a link, a FIFO
// or of another size is not believed; the test is graded with a zero time record, and its
// reason names no ending.
TEST(JuryWarnings, ReferenceRecordsThatAreNoPlainFilesAreNotBelieved) {
  // The reference is correct in tests 1 and 2 and wrong in test 3. Each test gets a time record of
  // another unfit kind: a link, a FIFO, and a plain file one byte too long. Had the record of test
  // 1 or 3 been used, its run time above the limit would show in the report, so the expected text
  // tells whether it was set aside.
  TempDir contest;
  fixtures::WriteAnswersContest(contest.Path(), 3);
  TempDir reference;
  fixtures::WriteAnswersContestant(reference.Path(), {true, true, false});
  TempDir elsewhere;
  // The link's target is a complete record in a third directory, with the run time that costs test
  // 3 its point in the test before. Nothing but the link itself speaks against it, so following it
  // would give test 1 a time limit message.
  WriteFile(elsewhere / "over", TimeRecordBytes(92, kStatusNormal));
  // The name has to be free before the link or the FIFO is made: create_symlink throws and mkfifo
  // fails when something already stands there. fs::remove on a name that does not exist is no
  // error.
  fs::remove(reference / "ANSWERS.st1");
  fs::create_symlink(elsewhere / "over", reference / "ANSWERS.st1");
  fs::remove(reference / "ANSWERS.st2");
  // An ASSERT, since without the FIFO test 2 would show nothing. Opening a FIFO to read normally
  // waits until some process opens it to write, and none does here, so a tool that opened it like
  // a plain file would hang instead of reporting a wrong result.
  ASSERT_EQ(::mkfifo((reference / "ANSWERS.st2").c_str(), 0644), 0);
  // A full record and one byte more, so its size is all that sets it apart. If the first bytes
  // were used and the rest ignored, test 3 would end in a time limit message and its wrong answer
  // would go unread.
  WriteFile(reference / "ANSWERS.st3", TimeRecordBytes(92, kStatusNormal) + "x");
  RunRecord crash;
  crash.signalled = true;
  crash.signal = 9;
  WriteFile(elsewhere / "run", RunRecordText(crash));
  // The run record of test 3 is a link too, to one that names signal 9. If it were followed, the
  // reason below would go on with "; the run: " and that signal.
  fs::create_symlink(elsewhere / "run", reference / "ANSWERS.run3");
  const ToolRun run = RunTool({"check", contest.Path(), "--reference", reference.Path()});
  // The exit code 1 comes from the wrong answer in test 3; the unfit records add no problem of
  // their own.
  EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
  // One problem in all: tests 1 and 2 earn their points in spite of the link and the FIFO, and
  // test 3 is graded by its output, where answer 2 differs. Its line stops after the meaning in
  // brackets, without an ending of the run, which shows that neither of its records was used.
  EXPECT_EQ(ReportEnd(run.out),
            "1 problem:\n"
            "  ANSWERS test 3 question 1: the reference earns 0 of 1: HIBA: Az 2-edik v\u00e1lasz "
            "nem helyes (answer N is the first that differs (the suffix is always `-edik`, "
            "whatever N); N = 2)\n");
}

}  // namespace
}  // namespace contest
