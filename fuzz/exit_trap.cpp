// Every fuzz target links with -Wl,--wrap=_exit, so the harness's fatal exit lands here. A
// plain _exit would end the fuzzer without a trace; no input of a fuzz target may end the run
// (a contestant's output never does, and the reader targets take no fatal check), so it is a
// finding, and aborting makes libFuzzer keep the input.
#include <cstdio>
#include <cstdlib>

extern "C" [[noreturn]] void __wrap__exit(int code) {
  std::fprintf(stderr, "FINDING: the run was ended with exit code %d\n", code);
  std::abort();
}
