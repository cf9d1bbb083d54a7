#pragma once

#include <cstddef>

// Whether the framework's tree reader can read these bytes within bounds of time, memory and stack.
// The reader reserves room for as many children, array elements or binary bytes as the stream
// declares and recurses once per level, so a damaged blob could ask for gigabytes or overflow the
// stack. This walks the stream exactly as the reader does and answers false when the declared
// counts add up to more than the bytes could hold (plus a small allowance for a stream cut short)
// or the nesting is deeper than any state of ours. Anything else, damaged or not, passes.
bool stateBlobIsBounded (const void* data, size_t numBytes);
