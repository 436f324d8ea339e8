/*
 * Keeps one table of small tests and the messages expected for them, and hands it to the
 * parameterised suites. MakeCheckers fills the table, with small helpers for messages that carry a
 * value; AllCheckers keeps it for the rest of the run, and EveryChecker gives pointers into it.
 * The messages are compared byte for byte and hold single-byte accented letters, not UTF-8, so
 * each blank and escape matters.
 */
#include "checkers.h"

#include "testlib/file_names.h"

namespace hostile {

namespace {

// The expected value comes first, the reported one second: WrongResult("12", "1") ends in "12
// \x82s nem 1".
std::string WrongResult(const std::string& expected, const std::string& reported) {
  return "HIBA: A helyes eredm\x82ny " + expected + " \x82s nem " + reported;
}

// Not interchangeable with invalid_site below, which has a hyphen in the phrase and no colon.
std::string InvalidCity(const std::string& city) {
  return "HIBA: \x90rv\x82nytelen v\xA0ros sorsz\xA0m: " + city;
}

std::string ManyCities(int count) {
  std::string lines = std::to_string(count) + "\r\n";
  for (int k = 0; k < count; ++k) lines += "0 0 0\r\n";
  return lines;
}

std::vector<Checker> MakeCheckers() {
  const std::string not_maximal_route = "HIBA: A pontsz\xA0m nem maxim\xA0lis: ";
  const std::string invalid_site = "HIBA: \x90rv\x82nytelen v\xA0ros-sorsz\xA0m ";
  const std::string wrong_site = "HIBA: A telephely nem helyes: ";
  // Split because a hex escape takes in all hex digits that follow: unsplit, the "da" of "dasorsz"
  // would join \xA0 and make a value too large for a char.
  const std::string invalid_box =
      "HIBA: \x90rv\x82nytelen l\xA0"
      "dasorsz\xA0m: ";
  const std::string wrong_boxes = "HIBA: Nem helyes megold\xA0s!";
  // Both blanks before the 0 belong to the message.
  const std::string wrong_quantity_0 = "HIBA: A  0 mennyis\x82g hib\xA0s!";
  const std::string wrong_answer_1 = "HIBA: Az 1-edik v\xA0lasz nem helyes";
  const std::string not_maximal_cover = "HIBA: Nem maxim\xA0lis lefed\x82s!";
  // Rows are filled by position, in the order of Checker's fields, so the two must change
  // together. Each message list needs one entry per question, empty where the question gets no
  // message. Fault positions count from 1: in "2\r\n1 1 5\r\n2 10001 7\r\n" the value 10001 starts
  // at 3:3. A correct output may differ from the jury's answer, as in cityset, where "2 1" stands
  // against "1 2".
  return {
      {"maxroute",
       2,
       "2\r\n1 1 5\r\n2 2 7\r\n",
       "12\r\n",
       "12\r\n1 2\r\n",
       {"12\r\n2 1\r\n", "x\r\n1 2\r\n", "12\r\n1 1\r\n", ""},
       // The claimed total 1, then the line skip runs to the end: the route is empty.
       {WrongResult("12", "1"), not_maximal_route + "0"},
       {WrongResult("12", "0"), not_maximal_route + "0"},
       // The first 32 digits are a number too large; the route's read takes the next 32.
       {kFormatMessage, kFormatMessage},
       {
           {"malformed city count", "be", "x\r\n", 106, "1:1"},
           {"B above 10000", "be", "2\r\n1 1 5\r\n2 10001 7\r\n", 201, "3:3"},
           {"score above 200", "be", "1\r\n1 1 201\r\n", 201, "2:5"},
           {"city 1001", "be", ManyCities(1001), 201, "1002:1"},
           {"malformed best total", "ki", "1.5\r\n", 106, "1:1"},
       }},
      {"cityset",
       2,
       "3\r\n",
       "1 2\r\n5\r\n",
       "2 1\r\n5\r\n",
       {"1\r\n5\r\n", "1 4\r\n5\r\n", "1 2\r\n6\r\n", "1 2 \r\n5\r\n"},
       // The trailing blank pulls in one more read, which finds the end of the file: city 0.
       {InvalidCity("0"), ""},
       {InvalidCity("0"), ""},
       {kFormatMessage, ""},
       {
           {"city count above 200", "be", "201\r\n", 201, "1:1"},
           {"malformed listed city", "ki", "1 x\r\n5\r\n", 106, "1:3"},
           {"listed city above 200", "ki", "1 201\r\n5\r\n", 201, "1:3"},
           {"malformed expected result", "ki", "1 2\r\n5x\r\n", 106, "2:1"},
       }},
      {"cityord",
       2,
       "2\r\n",
       "7\r\n1 2\r\n",
       "7\r\n1 2\r\n",
       {"7\r\n2 1\r\n", "8\r\n1 2\r\n", "7\r\n1 3\r\n", "7 1 2\r\n"},
       {WrongResult("7", "1"), InvalidCity("0")},
       {WrongResult("7", "0"), InvalidCity("0")},
       {kFormatMessage, kFormatMessage},
       {
           {"city count above 200", "be", "201\r\n", 201, "1:1"},
           {"malformed expected result", "ki", "x\r\n1 2\r\n", 106, "1:1"},
           {"sequence entry beyond 16 bits", "ki", "7\r\n1 40000\r\n", 201, "2:3"},
           {"malformed second sequence", "ki", "7\r\n2 1\r\n x\r\n", 106, "3:2"},
       }},
      {"site",
       2,
       "3\r\n",
       "4\r\n2\r\n",
       "2\r\n4\r\n",
       {"1\r\n4\r\n", "2\r\n5\r\n", "7\r\n4\r\n", "2 4\r\n"},
       {wrong_site + "1", WrongResult("4", "0")},
       {invalid_site + "0", WrongResult("4", "0")},
       {kFormatMessage, kFormatMessage},
       {
           {"city count above 200", "be", "201\r\n", 201, "1:1"},
           {"listed city above 200", "ki", "4\r\n201\r\n", 201, "2:1"},
           {"listed city beyond 16 bits", "ki", "4\r\n40000\r\n", 201, "2:1"},
           {"malformed listed city", "ki", "4\r\n2x\r\n", 106, "2:1"},
       }},
      {"boxes",
       1,
       "2\r\n1 2 3\r\n4 5 6\r\n",
       "1 2 2\r\n",
       "1 2 2\r\n",
       {"2 1 1\r\n", "1 2 3\r\n", "1 x\r\n", "1 2\r\n"},
       {wrong_boxes},
       {invalid_box + "0"},
       {kFormatMessage},
       {
           {"malformed box count", "be", "x\r\n", 106, "1:1"},
           {"malformed expected box", "ki", "1 x 2\r\n", 106, "1:3"},
           {"slot value beyond 16 bits", "be", "2\r\n1 2 3\r\n4 5 40000\r\n", 201, "3:5"},
       }},
      {"quantity",
       1,
       "\r\n",
       "1 2\r\n",
       "2 1\r\n",
       {"1\r\n", "1 2 40\r\n", "1 2 x\r\n", "1 2 \r\n3\r\n"},
       // The trailing blank pulls in one more read, which gives quantity 0.
       {wrong_quantity_0},
       {wrong_quantity_0},
       {kFormatMessage},
       {
           {"listed quantity above 200", "ki", "1 201\r\n", 201, "1:3"},
           {"malformed listed quantity", "ki", "1 x\r\n", 106, "1:3"},
           {"listed quantity beyond 16 bits", "ki", "-40000 1\r\n", 201, "1:1"},
       }},
      {"answers",
       1,
       "x\r\n2\r\n",
       "a\r\nb\r\n",
       "a\r\nb\r\n",
       {"a\r\nc\r\n", "A\r\nb\r\n", "a\r\n", "a \r\nb\r\n"},
       {wrong_answer_1},
       {wrong_answer_1},
       {wrong_answer_1},
       {
           {"malformed answer count", "be", "x\r\n2x\r\n", 106, "2:1"},
           {"answer count above 300", "be", "x\r\n301\r\n", 201, "2:1"},
       }},
      {"cover",
       1,
       "\r\n",
       "1 5\r\n3 10\r\n",
       "0 4\r\n2 9\r\n",
       {"1 5\r\n3 9\r\n", "5 1\r\n3 10\r\n", "1 2\r\n3 10\r\n", "1 x\r\n"},
       {not_maximal_cover},
       {not_maximal_cover},
       {kFormatMessage},
       {
           {"malformed jury end", "ki", "1 5\r\n3 x\r\n", 106, "2:3"},
           {"jury span beyond 32 bits", "ki", "-2147483648 0\r\n0 1\r\n", 215, "2:3"},
       }},
  };
}

}  // namespace

// The view is copied into a string at once, so the result does not depend on how long the value
// behind it lives.
std::string Checker::Task() const {
  return std::string(testlib::UpperCased(program).View());
}

// Built on the first call, whichever caller that is, and never changed after, so references and
// pointers into it stay good while tests run.
const std::vector<Checker>& AllCheckers() {
  static const std::vector<Checker> checkers = MakeCheckers();
  return checkers;
}

}  // namespace hostile

namespace hostile {

// The pointers follow the table's order and own nothing; they point into the static vector, not
// into a copy.
std::vector<const Checker*> EveryChecker() {
  std::vector<const Checker*> all;
  for (const Checker& checker : AllCheckers()) all.push_back(&checker);
  return all;
}

// GoogleTest wants unique names of letters, digits and underscores here, so a new row's program
// name must fit that.
std::string CheckerName(const testing::TestParamInfo<const Checker*>& info) {
  return info.param->program;
}

// GoogleTest finds this through the namespace of Checker; without it a failure would show only the
// pointer's address.
void PrintTo(const Checker* checker, std::ostream* out) {
  *out << checker->program;
}

}  // namespace hostile
