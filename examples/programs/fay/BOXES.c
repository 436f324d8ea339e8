/* Too slow: right in the end, but it tries every choice of boxes again and again. */
#include <stdio.h>

int main(void) {
  int n;
  if (scanf("%d%*[^\n]", &n) != 1 || n < 1 || n > 1000) return 1;
  /* Row 0 stays unused so that box numbers index directly; 1001 rows let n reach 1000. */
  static int value[1001][3];
  for (int box = 1; box <= n; ++box) {
    for (int slot = 0; slot < 3; ++slot) {
      if (scanf("%d", &value[box][slot]) != 1) return 1;
    }
  }
  int best[3] = {1, 1, 1};
  long best_total = value[1][0] + value[1][1] + value[1][2];
  /* The volatile counter keeps the compiler from merging the rounds. The first round already
     settles the answer, since the strict comparison below finds nothing greater in later ones. */
  for (volatile unsigned long round = 0; round < 1000000000000ul; ++round) {
    for (int a = 1; a <= n; ++a)
      for (int b = 1; b <= n; ++b)
        for (int c = 1; c <= n; ++c) {
          long total = value[a][0] + value[b][1] + value[c][2];
          if (total > best_total) {
            best_total = total;
            best[0] = a;
            best[1] = b;
            best[2] = c;
          }
        }
  }
  printf("%d %d %d\n", best[0], best[1], best[2]);
  return 0;
}
