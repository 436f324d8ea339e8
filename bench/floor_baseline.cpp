// The floor's parser for every x86-64 processor: SSE2 masks and SWAR conversion.
#define FLOOR_KERNEL floor_baseline
#include "bench/floor_kernel.h"
