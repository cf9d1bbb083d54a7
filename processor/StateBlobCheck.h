#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>

// Whether the framework's tree reader can read these bytes within bounds of time, memory and stack.
// The reader reserves room for as many children, array elements or binary bytes as the stream
// declares and recurses once per level, so a damaged blob could ask for gigabytes or overflow the
// stack. This walks the stream exactly as the reader does and answers false when the declared
// counts add up to more than the bytes could hold (plus a small allowance for a stream cut short)
// or the nesting is deeper than any state of ours. Anything else, damaged or not, passes.
bool stateBlobIsBounded (const void* data, size_t numBytes);

// Removes every parameter value that reads as not-a-number, so that the parameter takes its default
// as for a child without a value. The framework would otherwise carry the NaN into the parameter
// (holding a value in range does not catch it). Infinities are held in range by the framework.
void removeNonNumericParameterValues (juce::ValueTree& state);
