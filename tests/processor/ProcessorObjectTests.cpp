/*
 * Checks the processor's fixed answers to the framework: which bus layouts it accepts, its default
 * stereo buses and their names, its name, tail length, MIDI and precision flags, the
 * single-program interface, and the factory function a host calls to create it. The program calls
 * and editorClosed are judged by comparing state blobs taken before and after, so any change they
 * make to saved state fails the test.
 */
#include "ProcessorTestHelpers.h"

#include <gtest/gtest.h>

TEST (ProcessorObject, AcceptsOnlyMonoToMonoAndStereoToStereo)
{
    using Set = juce::AudioChannelSet;

    struct Case
    {
        const char* name;
        juce::Array<Set> inputs, outputs;
        bool supported;
    };

    // Only a matching mono or stereo pair passes. A missing, disabled or multi-channel bus on
    // either side, or mismatched widths, is rejected.
    const Case cases[] {
        { "mono to mono", { Set::mono() }, { Set::mono() }, true },
        { "stereo to stereo", { Set::stereo() }, { Set::stereo() }, true },
        { "mono to stereo", { Set::mono() }, { Set::stereo() }, false },
        { "stereo to mono", { Set::stereo() }, { Set::mono() }, false },
        { "no input, mono out", {}, { Set::mono() }, false },
        { "no input, stereo out", {}, { Set::stereo() }, false },
        { "disabled input, mono out", { Set::disabled() }, { Set::mono() }, false },
        { "disabled output", { Set::stereo() }, { Set::disabled() }, false },
        { "no output bus", { Set::stereo() }, {}, false },
        { "5.1 to 5.1", { Set::create5point1() }, { Set::create5point1() }, false },
        { "quadraphonic to stereo", { Set::quadraphonic() }, { Set::stereo() }, false },
    };

    auto processor = makeProcessor();

    for (const auto& c : cases)
    {
        // The layout is built by hand and only queried, never applied, so the processor's own
        // buses stay stereo for the checks that follow.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses = c.inputs;
        layout.outputBuses = c.outputs;
        EXPECT_EQ (processor->isBusesLayoutSupported (layout), c.supported) << c.name;
    }

    // The default buses are stereo in and out.
    EXPECT_EQ (processor->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor->getMainBusNumOutputChannels(), 2);
    EXPECT_EQ (processor->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor->getBus (false, 0)->getName(), "Output");
}

TEST (ProcessorObject, AnswersTheFrameworksQuestions)
{
    auto processor = makeProcessor();

    EXPECT_EQ (processor->getName(), "Korvalune");
    EXPECT_EQ (processor->getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor->acceptsMidi());
    EXPECT_FALSE (processor->producesMidi());
    EXPECT_FALSE (processor->isMidiEffect());
    EXPECT_FALSE (processor->supportsDoublePrecisionProcessing());

    // One program with no name; nothing changes whatever the index.
    const auto before = blobOf (*processor);

    // Indices outside the single program, -1 and 1000, are included, so the calls must neither
    // fail nor rename anything for any index.
    for (int index : { -1, 0, 1, 1000 })
    {
        processor->setCurrentProgram (index);
        processor->changeProgramName (index, "Renamed");
        EXPECT_EQ (processor->getProgramName (index), juce::String());
    }

    EXPECT_EQ (processor->getNumPrograms(), 1);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    // An unchanged blob shows the program calls left the saved state untouched.
    EXPECT_EQ (blobOf (*processor), before);

    processor->editorClosed();
    EXPECT_EQ (blobOf (*processor), before);
}

TEST (ProcessorObject, FactoryHookMakesAProcessorTheCallerOwns)
{
    // createPluginFilter returns a raw pointer; wrapping it in a unique_ptr at once makes the test
    // its owner, so it is deleted when the test ends.
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    ASSERT_NE (dynamic_cast<GuipluginAudioProcessor*> (processor.get()), nullptr);
    // 24 parameters, the same count as the children of the default state tree.
    EXPECT_EQ (processor->getParameters().size(), 24);
}
