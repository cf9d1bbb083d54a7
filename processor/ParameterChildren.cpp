#include "ParameterChildren.h"

#include <cmath>
#include <map>

void prepareParameterChildren (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& state)
{
    static const juce::Identifier parameterType { "PARAM" }, idProperty { "id" }, valueProperty { "value" };

    // The same reading of "id" as the framework's; a later child replaces an earlier one.
    std::map<juce::String, juce::ValueTree> boundChildren;

    for (auto child : tree)
        boundChildren[child[idProperty].toString()] = child;

    juce::StringArray missing;

    for (auto* parameter : state.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        if (ranged == nullptr)
            continue;

        const auto bound = boundChildren.find (ranged->paramID);

        if (bound == boundChildren.end())
        {
            missing.add (ranged->paramID);
            continue;
        }

        // The framework reads the value as a float, whatever its type (a text such as "nan" too).
        auto child = bound->second;

        if (child.hasProperty (valueProperty) && std::isnan ((float) child[valueProperty]))
            child.removeProperty (valueProperty, nullptr);
    }

    missing.sort (false);

    for (const auto& id : missing)
    {
        juce::ValueTree child (parameterType, { { idProperty, id } });
        const auto current = state.getRawParameterValue (id)->load();

        // A value the host made not-a-number is not carried on: the parameter takes its default.
        if (! std::isnan (current))
            child.setProperty (valueProperty, (double) current, nullptr);

        tree.appendChild (child, nullptr);
    }
}
