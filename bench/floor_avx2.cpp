// The floor's parser for processors with AVX2: 32-byte masks and SSSE3 conversion. Built with
// those instructions enabled; bench_floor calls it only where the processor has them.
#define FLOOR_KERNEL floor_avx2
#include "bench/floor_kernel.h"
