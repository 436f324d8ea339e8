// The contest in pictures, drawn by the tool as inline SVG (nothing is fetched, and it prints):
// a histogram of the totals and, per task, the distribution of its points and how many solved
// each test, with a flag on a test that nobody or everybody passed, which often means a fault
// in the jury's data. Every bar carries its label and count as text and as data attributes.
#pragma once

#include <string>

#include "tools/contest/standings/standings.h"

namespace contest {

std::string ContestPicturesHtml(const Standings& standings, const Ranking& ranking);

}  // namespace contest
