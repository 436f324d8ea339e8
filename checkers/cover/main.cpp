/*
 * Runs cover::CheckTest under the shared driver, passing on the program's name.
 */
#include "checkers/cover/check.h"
#include "testlib/driver.h"

int main(int, char** argv) {
  testlib::RunChecker(argv[0], cover::CheckTest);
}
