#include "ParameterChildren.h"

#include "StateBlobReader.h"

#include <cmath>
#include <set>

namespace
{
// Whether the framework reads the value as a float that is not NaN, without undefined behaviour on
// the way (checked first: the reading itself is what overflows).
bool readsAsNumber (const juce::var& value)
{
    if (value.isString() && doubleReadingOverflows (value.toString()))
        return false;

    return ! std::isnan ((float) value);
}
} // namespace

void prepareParameterChildren (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& state)
{
    static const juce::Identifier parameterType { "PARAM" }, idProperty { "id" }, valueProperty { "value" };

    std::set<juce::String> parameterIds, named;

    for (auto* parameter : state.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            parameterIds.insert (ranged->paramID);

    // The framework sets a parameter from every child naming it, in order, and stays bound to the
    // last: each of them must be sound, or the host hears NaN on the way. It reads "id" as text and
    // the value as a float, whatever their types (a text such as "nan" or "1e9999999999" too).
    for (auto child : tree)
    {
        const auto* idValue = child.getPropertyPointer (idProperty);

        if (idValue == nullptr)
            continue;

        const auto id = idValue->toString();

        if (parameterIds.count (id) == 0)
            continue;

        named.insert (id);

        if (child.hasProperty (valueProperty) && ! readsAsNumber (child[valueProperty]))
            child.removeProperty (valueProperty, nullptr);
    }

    // In the framework's order: identifier character codes.
    for (const auto& id : parameterIds)
    {
        if (named.count (id) != 0)
            continue;

        juce::ValueTree child (parameterType, { { idProperty, id } });
        const auto current = state.getRawParameterValue (id)->load();

        // A value the host made not-a-number is not carried on: the parameter takes its default.
        if (! std::isnan (current))
            child.setProperty (valueProperty, (double) current, nullptr);

        tree.appendChild (child, nullptr);
    }
}
