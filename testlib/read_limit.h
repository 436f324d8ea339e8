// How far a handle may be read: a contestant's file no further than its size when it was
// opened, so a file that a live process keeps growing cannot keep a checker reading for ever.
// Both host layers record the size at open and clamp every read through these.
#pragma once

#include <cstddef>
#include <cstdint>

namespace testlib::host {

// From now on `handle` reads at most `size` bytes in all.
void LimitReads(int handle, std::uint64_t size);

// How much of a read of `wanted` bytes may go ahead; `wanted` for a handle without a limit.
std::size_t AllowedRead(int handle, std::size_t wanted);

// Counts `got` bytes read against the handle's limit.
void CountRead(int handle, std::size_t got);

// The handle is closed; its number may come back for another file.
void ForgetLimit(int handle);

}  // namespace testlib::host
