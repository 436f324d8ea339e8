// The window kernel for every x86-64 processor: SSE2 masks.
#define WINDOW_KERNEL sse2
#include "testlib/text_reader_window_x86_lanes.h"
// The kernel over them.
#include "testlib/text_reader_window_kernel.h"
