// The cityset checker's judgement of one test, handed to testlib::RunChecker by its main.
#pragma once

namespace cityset {

// A testlib::CheckFunction: judges the current test and records its verdicts.
void CheckTest();

}  // namespace cityset
