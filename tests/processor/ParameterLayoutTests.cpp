/*
 * Checks the processor's parameters against the expected-parameter table in three ways. The first
 * test walks getParameters() in table order and compares each parameter's identifier, name, label,
 * category, range and normalised default. The second checks that each raw value handle the
 * processor keeps is the same pointer the value tree state hands out, and that it reads the
 * effective default. The third sets each value once through the host path and once by rewriting
 * that parameter's child in a saved state tree, and expects both routes to give the same snapped
 * value.
 */
#include "ExpectedParameters.h"
#include "ProcessorInspector.h"
#include "ProcessorTestHelpers.h"

#include <gtest/gtest.h>

TEST (ParameterLayout, ListsTheParametersInOrderWithNamesLabelsRangesAndDefaults)
{
    auto processor = makeProcessor();
    const auto& parameters = processor->getParameters();
    // ASSERT rather than EXPECT, so the loop below never indexes past the end of a shorter list.
    ASSERT_EQ (parameters.size(), numExpectedParameters);

    for (int i = 0; i < numExpectedParameters; ++i)
    {
        const auto& expected = expectedParameters[i];
        SCOPED_TRACE (expected.id);

        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterID(), expected.id);
        EXPECT_EQ (parameter->getVersionHint(), 0);
        EXPECT_EQ (parameter->getName (100), expected.name);
        // The label is expected to equal the identifier, not a unit name.
        EXPECT_EQ (parameter->getLabel(), expected.id);
        EXPECT_EQ (parameter->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_TRUE (parameter->isAutomatable());

        const auto& range = parameter->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, expected.start);
        EXPECT_FLOAT_EQ (range.end, expected.end);
        EXPECT_EQ (range.interval, expected.step);
        EXPECT_EQ (range.skew, 1.0f);
        EXPECT_FALSE (range.symmetricSkew);

        EXPECT_EQ (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr, expected.isSwitch);
        // The framework holds the default in normalised form, so the table's effective default is
        // converted to 0..1 through the parameter's own range and compared exactly.
        EXPECT_EQ (parameter->getDefaultValue(), range.convertTo0to1 (effectiveDefault (expected)));
    }
}

TEST (ParameterLayout, EveryHandleReadsTheEffectiveDefaultRightAfterConstruction)
{
    auto processor = makeProcessor();
    const auto handles = ProcessorInspector::rawValueHandles (*processor);
    ASSERT_EQ ((int) handles.size(), numExpectedParameters);

    for (const auto& expected : expectedParameters)
    {
        SCOPED_TRACE (expected.id);
        auto* handle = handles.at (expected.id);
        ASSERT_NE (handle, nullptr);
        EXPECT_EQ (handle, processor->getValueTreeState().getRawParameterValue (expected.id));
        // The handle must read the effective default exactly, and that value may differ from the
        // table's written default by at most 1e-6.
        EXPECT_EQ (handle->load(), effectiveDefault (expected));
        EXPECT_NEAR (handle->load(), expected.defaultValue, 1.0e-6f);
    }
}

// The framework's snapping, reached from a host and from a state blob: a knob snaps to its step
// from the range start and stays in range, a switch reads 0 or 1.
TEST (ParameterLayout, HostAndBlobValuesSnapToTheStepAndStayInRange)
{
    struct Case
    {
        const char* id;
        float set, expected;
    };

    // Worked values: intrimKnob 3.14 comes back as 3.1; reduxKnob 0 lies below its range start and
    // reads 0.01; HFFreqKnob 20000 is held at its 16000 end; drymixKnob -5 is held at 0; a switch
    // set to 0.7 reads 1.
    const Case cases[] {
        { "LFFreqKnob", 200.4f, 200.0f },
        { "intrimKnob", 3.14f, 3.1f },
        { "reduxKnob", 0.0f, 0.01f },
        { "HFFreqKnob", 20000.0f, 16000.0f },
        { "driveKnob", 0.12344f, 0.1234f },
        { "drymixKnob", -5.0f, 0.0f },
        { "typeDbutton", 0.7f, 1.0f },
    };

    auto processor = makeProcessor();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto* parameter = processor->getValueTreeState().getParameter (c.id);

        // Moving the parameter away first means a set that did nothing fails the check instead of
        // passing on a leftover value.
        parameter->setValueNotifyingHost (0.3f); // away from every expected value
        setParameter (*processor, c.id, c.set);
        EXPECT_NEAR (rawValue (*processor, c.id), c.expected, 1.0e-5f) << "set by the host";

        // Only this parameter's child in the processor's own saved tree is rewritten, so the value
        // reaches the processor through setStateInformation.
        auto tree = treeOf (blobOf (*processor));
        tree.getChildWithProperty ("id", c.id).setProperty ("value", c.set, nullptr);
        // Reset again, so that only the blob read can bring the value to the expected one.
        parameter->setValueNotifyingHost (0.3f);
        readBlob (*processor, bytesOf (tree));
        EXPECT_NEAR (rawValue (*processor, c.id), c.expected, 1.0e-5f) << "read from a blob";
    }
}
