// contest: the jury's tool around the checker programs. See docs/contest-tool.md.
#include "tools/contest/cli/commands.h"

int main(int argc, char** argv) {
  return contest::RunCommandLine(contest::ContestTool(), argc, argv);
}
