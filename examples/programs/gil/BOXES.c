/* Crashes: reads the box count, then writes through a null pointer. */
#include <stdio.h>

int main(void) {
  int n;
  if (scanf("%d", &n) != 1) return 1;
  int* boxes = NULL;
  boxes[n] = 1;
  printf("%d\n", boxes[0]);
  return 0;
}
