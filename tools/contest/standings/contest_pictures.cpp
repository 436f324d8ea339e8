/*
 * Turns the ranking's totals and each task's results into one HTML section of inline SVG bar
 * charts. Distribution counts values into labelled bars and SolvedChart counts passes per test;
 * both supply the bars of a Chart, which Svg lays out as markup. SolvedChart also appends list
 * items to a string shared by all tasks, so that list is complete only after the last task and is
 * written at the end. Results are looked up by task index, so each contestant must hold one per
 * task, in the order of standings.tasks.
 */
#include "tools/contest/standings/contest_pictures.h"

#include <algorithm>

#include "tools/contest/standings/code_page.h"
#include "tools/contest/standings/test_outcome.h"

namespace contest {

namespace {

// At most this many bars: a wider range of values is put into bins of equal width.
constexpr int kMostBars = 20;

// The flag is written unescaped into an attribute, so it must stay a fixed word. A flag that is
// not empty also adds a class, a sign after the count and a note in the tooltip.
struct Bar {
  std::string label;
  int count = 0;
  std::string flag;  // "nobody" or "everybody", for a test that one of them passed
};

// The id goes into the markup as it is, so it must be built from fixed words and numbers, such as
// points-2. The title and axis names are escaped by Svg.
struct Chart {
  std::string id;
  std::string title;
  std::string x_axis;
  std::string y_axis;
  std::vector<Bar> bars;
};

// Bytes are mended first and markup is escaped second; since quotes are escaped too, the result
// fits both element content and quoted attributes.
std::string Text(const std::string& text) {
  return HtmlEscaped(SanitizedUtf8(text));
}

std::string Svg(const Chart& chart) {
  constexpr int kPlotHeight = 120;
  constexpr int kLeft = 36;
  constexpr int kTop = 30;
  const int count = static_cast<int>(chart.bars.size());
  // size() counts bytes, which equals characters for the digits and hyphens the labels here are
  // made of.
  std::size_t longest_label = 1;
  for (const Bar& bar : chart.bars) longest_label = std::max(longest_label, bar.label.size());
  // Wide enough for its label at the chart's font size.
  const int bar_width = std::max(std::clamp(480 / std::max(count, 1), 16, 40),
                                 static_cast<int>(longest_label) * 6 + 6);
  // With 20 bars, 480 / 20 gives 24, but a label of six characters needs 6 * 6 + 6 = 42, so the
  // label wins; with five bars, 96 is cut to 40. A chart without bars is still 48 wide.
  const int width = kLeft + bar_width * count + 12;
  const int height = kTop + kPlotHeight + 40;
  // Starting at 1 keeps the division for the bar height valid when every count is 0.
  int highest = 1;
  for (const Bar& bar : chart.bars) highest = std::max(highest, bar.count);
  const std::string w = std::to_string(width);
  const std::string h = std::to_string(height);
  std::string svg = "<svg id=\"" + chart.id +
                    "\" class=\"chart\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w +
                    "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h +
                    "\" role=\"img\"><title>" + Text(chart.title) + "</title>";
  const int base = kTop + kPlotHeight;
  svg += "<line class=\"axis\" x1=\"" + std::to_string(kLeft) + "\" y1=\"" + std::to_string(base) +
         "\" x2=\"" + std::to_string(width - 8) + "\" y2=\"" + std::to_string(base) + "\"/>";
  svg += "<text class=\"axis-label\" x=\"4\" y=\"11\">" + Text(chart.y_axis) + "</text>";
  svg += "<text class=\"axis-label\" x=\"" + std::to_string(kLeft) + "\" y=\"" +
         std::to_string(height - 4) + "\">" + Text(chart.x_axis) + "</text>";
  for (int i = 0; i < count; ++i) {
    const Bar& bar = chart.bars[i];
    const int x = kLeft + i * bar_width;
    // The highest bar fills the plot and the others are rounded down: 3 beside a highest of 7
    // gives 3 * 120 / 7 = 51. The highest bar's top is at y 30, so its count at y 27 stays below
    // the axis label at y 11.
    const int bar_height = bar.count * kPlotHeight / highest;
    const std::string middle = std::to_string(x + bar_width / 2);
    svg += "<g class=\"bar" + std::string(bar.flag.empty() ? "" : " flagged") + "\" data-label=\"" +
           Text(bar.label) + "\" data-count=\"" + std::to_string(bar.count) + "\"" +
           (bar.flag.empty() ? "" : " data-flag=\"" + bar.flag + "\"") + "><title>" +
           Text(chart.x_axis + " " + bar.label + ": " + std::to_string(bar.count)) +
           (bar.flag.empty() ? "" : ", " + bar.flag + " passed") + "</title>";
    svg += "<rect x=\"" + std::to_string(x + 2) + "\" y=\"" + std::to_string(base - bar_height) +
           "\" width=\"" + std::to_string(bar_width - 4) + "\" height=\"" +
           std::to_string(bar_height) + "\"/>";
    svg += "<text class=\"count\" x=\"" + middle + "\" y=\"" +
           std::to_string(base - bar_height - 3) + "\">" + std::to_string(bar.count) +
           (bar.flag.empty() ? "" : " !") + "</text>";
    svg += "<text class=\"label\" x=\"" + middle + "\" y=\"" + std::to_string(base + 13) + "\">" +
           Text(bar.label) + "</text></g>";
  }
  return svg + "</svg>";
}

// Bars over the values low..high: one per value, or bins of equal width when there are more
// than kMostBars values.
std::vector<Bar> Distribution(const std::vector<int>& values, int low, int high) {
  // The given range is only a minimum. A value outside it widens the range, which keeps the index
  // into bars valid: for 0..10 and a value of 12 there are 13 bars.
  for (int value : values) {
    low = std::min(low, value);
    high = std::max(high, value);
  }
  // Both ends count, so a range of 0..0 still gives one bar, and an empty list gives bars with a
  // count of 0. Up to 20 values, bins equals span and each bar stands for one value.
  const long span = static_cast<long>(high) - low + 1;
  const long bins = std::min<long>(span, kMostBars);
  std::vector<Bar> bars(static_cast<std::size_t>(bins));
  for (long bin = 0; bin < bins; ++bin) {
    const long first = low + bin * span / bins;
    const long last = low + (bin + 1) * span / bins - 1;
    bars[bin].label =
        first == last ? std::to_string(first) : std::to_string(first) + "-" + std::to_string(last);
  }
  for (int value : values) {
    ++bars[static_cast<std::size_t>((static_cast<long>(value) - low) * bins / span)].count;
  }
  return bars;
}

// How many passed each test of the task (every question correct), among the contestants whose
// program ran; and which tests nobody or everybody of them passed.
Chart SolvedChart(const Standings& standings, std::size_t task_index, std::string& flags) {
  const TaskEntry& task = standings.tasks[task_index];
  Chart chart{"solved-" + std::to_string(task_index + 1),
              task.name + ": how many passed each test",
              "test",
              "contestants",
              {}};
  // Index 0 holds test 1. The max keeps a negative test count from becoming a huge unsigned size.
  std::vector<int> passed(static_cast<std::size_t>(std::max(task.tests, 0)));
  int ran = 0;
  for (const ContestantResults& contestant : standings.contestants) {
    const TaskResult& result = contestant.results[task_index];
    // A sheet with another number of tests cannot be read by this task's test numbers, so its
    // contestant counts neither as a pass nor in ran.
    if (!result.sheet || result.sheet->tests != task.tests) continue;
    bool had_program = true;
    for (int t = 1; t <= task.tests; ++t) {
      const TestDetails* details = contestant.Details(task_index, t);
      const TestOutcome outcome =
          OutcomeOf(*result.sheet, t, details != nullptr ? details->run : std::nullopt,
                    !result.compile_log.empty());
      had_program = outcome != TestOutcome::kNoProgram && outcome != TestOutcome::kCompileError;
      passed[t - 1] += outcome == TestOutcome::kAllCorrect ? 1 : 0;
    }
    ran += had_program ? 1 : 0;
  }
  for (int t = 1; t <= task.tests; ++t) {
    Bar& bar = chart.bars.emplace_back();
    bar.label = std::to_string(t);
    bar.count = passed[t - 1];
    // When no program ran, every count is 0 and says nothing about the tests, so none is flagged.
    // With ran at 12, counts of 0 and 12 are flagged and 1 to 11 are not.
    if (ran > 0 && (bar.count == 0 || bar.count == ran)) {
      bar.flag = bar.count == 0 ? "nobody" : "everybody";
      flags += "<li>" + Text(task.name) + " test " + bar.label + ": " + bar.flag + " of the " +
               std::to_string(ran) + " whose program ran passed it" +
               (bar.count == 0 ? "; check its expected output and test input" : "") + ".</li>";
    }
  }
  return chart;
}

}  // namespace

std::string ContestPicturesHtml(const Standings& standings, const Ranking& ranking) {
  // The axis reaches to the highest possible total, not the highest reached, so the bars nobody
  // got to are drawn too.
  int max_total = 0;
  for (const TaskEntry& task : standings.tasks) max_total += task.MaxTotal();
  Chart totals{"totals", "How many reached each total", "total", "contestants",
               Distribution(ranking.totals, 0, max_total)};
  std::string html = "<section id=\"pictures\"><h2>The contest in pictures</h2>\n<figure>" +
                     Svg(totals) + "<figcaption>Totals of all " +
                     std::to_string(standings.contestants.size()) +
                     " contestants</figcaption></figure>\n";
  std::string flags;
  for (std::size_t task = 0; task < standings.tasks.size(); ++task) {
    std::vector<int> points;
    for (const ContestantResults& contestant : standings.contestants) {
      // A task without a grade sheet is left out rather than counted as 0 points; the caption
      // gives the number that remains.
      if (contestant.results[task].sheet) points.push_back(contestant.results[task].points);
    }
    const TaskEntry& entry = standings.tasks[task];
    Chart distribution{"points-" + std::to_string(task + 1), entry.name + ": points", "points",
                       "contestants", Distribution(points, 0, entry.MaxTotal())};
    html += "<div class=\"task-pictures\"><h3>" + Text(entry.name) + "</h3><figure>" +
            Svg(distribution) + "<figcaption>Points of the " + std::to_string(points.size()) +
            " graded contestants</figcaption></figure><figure>" +
            Svg(SolvedChart(standings, task, flags)) +
            "<figcaption>Contestants who passed each test</figcaption></figure></div>\n";
  }
  if (!flags.empty()) {
    html += "<div id=\"flags\"><h3>Tests to look at</h3><ul>" + flags + "</ul></div>\n";
  }
  return html + "</section>\n";
}

}  // namespace contest
