#include "ModelCatalogue.h"

#include "models/ModelLoader.h"

#include <BinaryData.h>

namespace ModelCatalogue
{
namespace
{
    constexpr int firstSlot44N = 0;
    constexpr int firstSlot48N = 70;

    // Set order: R1A1 at index 0, then RrAa at index 6 (r - 2) + a for r = 2 to 5 and a = 1 to 6.
    void addSet (std::vector<Entry>& order, const juce::String& setName, int firstSlot)
    {
        const auto suffix = "_" + setName + "_json";
        order.push_back ({ firstSlot, "R1A1" + suffix });

        for (int r = 2; r <= 5; ++r)
            for (int a = 1; a <= 6; ++a)
                order.push_back ({ firstSlot + 6 * (r - 2) + a, "R" + juce::String (r) + "A" + juce::String (a) + suffix });
    }

    // Types F, G and H run the X, Y and Z texts; F_96, G_96 and H_96 are never loaded.
    const char* const typeTexts[] { "A_96_json", "B_96_json", "C_96_json", "D_96_json", "E_96_json", "X_96_json", "Y_96_json", "Z_96_json" };
} // namespace

std::vector<Entry> getLoadOrder()
{
    std::vector<Entry> order;
    addSet (order, "44N", firstSlot44N);
    addSet (order, "48N", firstSlot48N);

    int slot = firstTypeSlot;

    for (auto* name : typeTexts)
        order.push_back ({ slot++, name });

    return order;
}

const std::vector<SlotWeights>& getSharedWeights()
{
    // A static's initialisation runs once, and other threads wait for it; if it throws, the next
    // call runs it again.
    static const auto shared = []
    {
        std::vector<SlotWeights> texts;

        for (const auto& entry : getLoadOrder())
        {
            int size = 0;
            const auto* data = BinaryData::getNamedResource (entry.resourceName.toRawUTF8(), size);
            jassert (data != nullptr); // a missing text reads as empty, and the JSON reader throws
            texts.push_back ({ entry.slot, readModelText (data, (size_t) size) });
        }

        return texts;
    }();

    return shared;
}
} // namespace ModelCatalogue
