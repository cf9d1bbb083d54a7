#pragma once

#include <juce_core/juce_core.h>

#include "models/ModelWeights.h"

#include <memory>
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

struct SlotWeights
{
    int slot;
    std::unique_ptr<const ModelWeights> weights;
};

// The loaded texts in load order as read, for both banks of every processor: each is read once
// per process, on first use; threads that ask meanwhile wait for that reading. A text that cannot
// be read throws the reader's exception here, and the next call reads again.
const std::vector<SlotWeights>& getSharedWeights();
} // namespace ModelCatalogue
