/*
 * Checks the built plug-in as a host sees it, using the helpers that describe and load the bundle.
 * The tests cover its description, the parameters it publishes against the expected table, which
 * bus layouts it accepts, and whether a saved state restores byte for byte into a fresh instance.
 * Each test loads its own instance, so no state passes from one test to the next.
 */
#include "ExpectedParameters.h"
#include "HostedModule.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

using HostedModule::stateOf;

//==============================================================================
TEST (HostedPlugin, DescribesItselfAsAStereoEffectByItsMaker)
{
    const auto description = HostedModule::describe();
    ASSERT_NE (description, nullptr);

    EXPECT_EQ (description->pluginFormatName, "VST3");
    EXPECT_EQ (description->name, "Korvalune");
    EXPECT_EQ (description->manufacturerName, "Quillmarch");
    EXPECT_EQ (description->version, "1.05");
    EXPECT_EQ (description->category, "Fx");
    EXPECT_FALSE (description->isInstrument);
    EXPECT_EQ (description->numInputChannels, 2);
    EXPECT_EQ (description->numOutputChannels, 2);
}

TEST (HostedPlugin, PublishesTheParametersInOrderThenBypass)
{
    auto instance = HostedModule::load();
    ASSERT_NE (instance, nullptr);

    const auto& parameters = instance->getParameters();
    // The table's entries come first and one extra parameter follows; the last check requires that
    // extra one to be Bypass.
    ASSERT_EQ (parameters.size(), numExpectedParameters + 1);

    for (int i = 0; i < numExpectedParameters; ++i)
    {
        const auto& expected = expectedParameters[i];
        SCOPED_TRACE (expected.id);
        auto* parameter = parameters[i];

        EXPECT_EQ (parameter->getName (100), expected.name);
        EXPECT_EQ (parameter->getLabel(), expected.id); // the unit text hosts show

        // Hosts see values normalised from 0 to 1, so the default maps as (default − start) /
        // span. For example, a range of −12 to 12 with default 0 gives 12 / 24 = 0.5.
        const auto span = expected.end - expected.start;
        EXPECT_NEAR (parameter->getDefaultValue(), (effectiveDefault (expected) - expected.start) / span, 1.0e-6);

        if (expected.isSwitch)
        {
            EXPECT_TRUE (parameter->isDiscrete());
            EXPECT_EQ (parameter->getNumSteps(), 2);
            EXPECT_EQ (parameter->getText (0.0f, 100), "Off");
            EXPECT_EQ (parameter->getText (1.0f, 100), "On");
        }
        else
        {
            EXPECT_FALSE (parameter->isDiscrete());
            // getText renders the plain value at a normalised position, so 0, 1 and 0.5 must give
            // the start, the end and the midpoint of the range.
            EXPECT_FLOAT_EQ (parameter->getText (0.0f, 100).getFloatValue(), expected.start);
            EXPECT_FLOAT_EQ (parameter->getText (1.0f, 100).getFloatValue(), expected.end);
            EXPECT_FLOAT_EQ (parameter->getText (0.5f, 100).getFloatValue(), expected.start + 0.5f * span);
        }
    }

    EXPECT_EQ (parameters.getLast()->getName (100), "Bypass");
}

TEST (HostedPlugin, AcceptsMonoOrStereoThroughoutAndNothingElse)
{
    auto instance = HostedModule::load();
    ASSERT_NE (instance, nullptr);

    using Set = juce::AudioChannelSet;

    struct Case
    {
        Set input, output;
        bool supported;
    };

    // Only matching layouts pass. Each mismatched pair is tried in both directions, so neither the
    // mono-to-stereo nor the stereo-to-mono conversion is accepted.
    for (const auto& c : { Case { Set::mono(), Set::mono(), true },
                           Case { Set::stereo(), Set::stereo(), true },
                           Case { Set::mono(), Set::stereo(), false },
                           Case { Set::stereo(), Set::mono(), false } })
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (instance->checkBusesLayoutSupported (layout), c.supported)
            << c.input.getDescription() << " to " << c.output.getDescription();
    }
}

TEST (HostedPlugin, AFreshInstanceRestoresTheStateByteForByte)
{
    auto first = HostedModule::load();
    ASSERT_NE (first, nullptr);

    // Drive, Lo-Fi, High Shelf Freq, Type C.
    const std::pair<int, float> changes[] { { 3, 0.7f }, { 5, 0.25f }, { 8, 0.4f }, { 18, 1.0f } };

    // The indices follow the published order checked in the parameter test, and the values are
    // normalised.
    for (const auto& [index, value] : changes)
        first->getParameters()[index]->setValueNotifyingHost (value);

    const auto saved = stateOf (*first);

    auto second = HostedModule::load();
    ASSERT_NE (second, nullptr);
    // A fresh instance must differ from the saved state; otherwise the byte comparison after
    // restoring would pass without showing anything.
    EXPECT_NE (stateOf (*second), saved);

    second->setStateInformation (saved.getData(), (int) saved.getSize());

    EXPECT_EQ (stateOf (*second), saved);

    // Besides the bytes, each changed parameter must read back within 1e-4 of its set value on the
    // normalised scale.
    for (const auto& [index, value] : changes)
        EXPECT_NEAR (second->getParameters()[index]->getValue(), value, 1.0e-4) << index;
}
