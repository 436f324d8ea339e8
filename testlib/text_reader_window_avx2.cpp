// The window kernel for processors with AVX2 and BMI, built with them enabled; the cursor calls
// it only where the processor has them.
#define WINDOW_KERNEL avx2
#include "testlib/text_reader_window_x86_lanes.h"
// The kernel over them.
#include "testlib/text_reader_window_kernel.h"
