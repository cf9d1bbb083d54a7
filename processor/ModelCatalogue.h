#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// Which compiled-in network text fills which slot of the two model banks.
namespace ModelCatalogue
{
inline constexpr int numSlots = 100;

// Type t (A = 0 to H = 7) runs this slot + t in both banks.
inline constexpr int firstTypeSlot = 41;

struct Entry
{
    int slot;
    juce::String resourceName; // BinaryData identifier, e.g. "R1A1_44N_json"
};

// The 58 loaded texts in load order: the "44N" set into slots 0 to 24, the "48N" set into
// slots 70 to 94, then the eight type texts into slots 41 to 48.
std::vector<Entry> getLoadOrder();
} // namespace ModelCatalogue
