// The window kernel for every processor, in plain 64-bit arithmetic: the reader's kernel where
// there is no x86 one, and on x86-64 held to the same tests as those.
#define WINDOW_KERNEL portable
#include "testlib/text_reader_window_word_lanes.h"
// The kernel over them.
#include "testlib/text_reader_window_kernel.h"
