#include "testlib/testlib.h"

int main(int, char** argv) {
  testlib::RunChecker(argv[0], testlib::CheckTest);
}
