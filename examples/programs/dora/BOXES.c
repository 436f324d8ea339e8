/* Right: for each slot, the box with the largest value there. */
#include <stdio.h>

int main(void) {
  int n;
  if (scanf("%d%*[^\n]", &n) != 1) return 1;
  int best[3] = {1, 1, 1};
  int best_value[3];
  for (int box = 1; box <= n; ++box) {
    for (int slot = 0; slot < 3; ++slot) {
      int value;
      if (scanf("%d", &value) != 1) return 1;
      if (box == 1 || value > best_value[slot]) {
        best[slot] = box;
        best_value[slot] = value;
      }
    }
  }
  printf("%d %d %d\n", best[0], best[1], best[2]);
  return 0;
}
