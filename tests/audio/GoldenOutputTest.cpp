#include "AudioTestSupport.h"
#include "ProcessorInspector.h"

#include "TestNetworks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <vector>

using namespace AudioTestSupport;
using Inspector = ProcessorInspector;

// The block callback's output against outputs recorded from an earlier build: a guard for changes
// that must not change the sound (speed work on the oversamplers, the network step and the stages
// around them). The type slots hold fixed test networks, so the recordings do not follow the
// compiled-in networks.
//
// The recordings are matched within a tolerance, not bit for bit: the activations' reciprocal
// square-root estimate (rsqrtps, relative error at most 1.5 * 2^-12 before its Newton step) gives
// different bits on different processor makers, and the recurrence and the filters carry that on.
// Bit identity holds on one machine only, and is checked there against references computed on it
// (every vector width against the four-wide step, paired against single steps, sub-blocks against
// whole blocks).
//
// When the sound is meant to change, KORVALUNE_RECORD_GOLDEN=1 writes new recordings into
// tests/audio/data/golden instead of comparing.

namespace
{
// Types A and B run one-input networks, type C two-input ones; every slot its own, and the banks
// the same ones (as the compiled-in networks are loaded) or others.
void loadTestNetworks (GuipluginAudioProcessor& processor, bool sameInBothBanks)
{
    const int inputSizes[] { 1, 1, 2 };

    for (int type = 0; type < 3; ++type)
    {
        const auto slot = ModelCatalogue::firstTypeSlot + type;
        const auto seed = 7000u + 10u * (std::uint32_t) type;
        const auto leftText = testNetworks::makeModelText (inputSizes[type], seed, 0.3f);
        const auto rightText = testNetworks::makeModelText (inputSizes[type], sameInBothBanks ? seed : seed + 1, 0.3f);
        Inspector::leftModel (processor, slot).loadFromJson (testNetworks::toBlock (leftText));
        Inspector::rightModel (processor, slot).loadFromJson (testNetworks::toBlock (rightText));
    }
}

struct Change
{
    double seconds;
    const char* id;
    float value;
};

// Knobs and switches across the path, a type switch to one-input and one to two-input networks.
const Change changes[] {
    { 0.30, ParameterIds::driveKnob, 1.6f },
    { 0.30, ParameterIds::intrimKnob, 4.0f },
    { 0.60, ParameterIds::LFKnob, 6.0f },
    { 0.60, ParameterIds::MFKnob, -4.5f },
    { 0.60, ParameterIds::HFKnob, 5.0f },
    { 0.60, ParameterIds::HFFreqKnob, 9000.0f },
    { 0.60, ParameterIds::LFFreqKnob, 250.0f },
    { 0.90, ParameterIds::sm2Button, 1.0f },
    { 0.90, ParameterIds::reduxKnob, 0.35f },
    { 1.10, ParameterIds::smButton, 1.0f },
    { 1.10, ParameterIds::SdriveKnob, 6.0f },
    { 1.30, ParameterIds::typeBbutton, 1.0f },
    { 1.30, ParameterIds::typeAbutton, 0.0f },
    { 1.60, ParameterIds::sm2Button, 0.0f },
    { 1.80, ParameterIds::AGButton, 0.0f },
    { 1.80, ParameterIds::drymixKnob, 65.0f },
    { 2.00, ParameterIds::typeCbutton, 1.0f },
    { 2.00, ParameterIds::typeBbutton, 0.0f },
    { 2.30, ParameterIds::driveKnob, 0.7f },
    { 2.50, ParameterIds::outtrimKnob, -3.0f },
    { 2.50, ParameterIds::outPKnob, 1.4f },
    { 2.70, ParameterIds::powerButton, 0.0f },
    { 2.80, ParameterIds::powerButton, 1.0f },
};

// Every recordStride-th output sample of each channel is recorded, and the three display values
// after every block.
constexpr int recordStride = 32;

// Every estimate scaled by 1 + 2^-11 or 1 - 2^-11 (more than two makers' estimates differ by)
// moves these outputs and display values by at most 2.4e-6. A model-switch gain step changed from
// 0.5 to 0.55 moves them by 4e-4 and more, the cubic tanh constant changed by 0.6% by 6e-5, the cubic
// sigmoid constant changed by 0.5% by 1.3e-5: each fails every case.
constexpr float tolerance = 1.0e-5f;

struct Case
{
    const char* name; // of the recording, in tests/audio/data/golden
    double sampleRate;
    int numChannels, preparedSize;
    std::vector<int> blockSizes; // host blocks in turn, repeated
    bool sameNetworksInBothBanks;
    double seconds;
};

struct Output
{
    std::vector<std::vector<float>> channels; // the recorded samples of each channel
    std::vector<float> displays;
};

// Runs the case from construction.
Output runCase (const Case& c)
{
    auto processor = makeProcessor();
    setLayout (*processor, c.numChannels);
    loadTestNetworks (*processor, c.sameNetworksInBothBanks);
    prepare (*processor, c.sampleRate, c.preparedSize);

    Output output;
    output.channels.resize ((size_t) c.numChannels);
    const auto totalSamples = (long long) (c.seconds * c.sampleRate);
    size_t nextChange = 0, nextSize = 0;

    for (long long position = 0; position < totalSamples;)
    {
        while (nextChange < std::size (changes) && changes[nextChange].seconds * c.sampleRate <= (double) position)
        {
            setParameter (*processor, changes[nextChange].id, changes[nextChange].value);
            ++nextChange;
        }

        const auto size = c.blockSizes[nextSize++ % c.blockSizes.size()];
        HostBlock block (c.numChannels, size);
        block.fill ([&] (int ch, int i)
                    { return testSignal (ch, position + i, c.sampleRate, 0.4f); });
        process (*processor, block.view());

        for (int ch = 0; ch < c.numChannels; ++ch)
            for (int i = 0; i < size; ++i)
                if ((position + i) % recordStride == 0)
                    output.channels[(size_t) ch].push_back (block.channel (ch)[i]);

        for (const auto* display : { &processor->gainReductionDisplay, &processor->leftMeterLevels[1], &processor->rightMeterLevels[1] })
            output.displays.push_back (display->load());

        position += size;
    }

    return output;
}

//==============================================================================
// A recording holds each channel's samples in turn, then the display values, as little-endian
// float32.
juce::File recordingFile (const Case& c)
{
    return juce::File (KORVALUNE_SOURCE_DIR).getChildFile ("tests/audio/data/golden").getChildFile (juce::String (c.name) + ".f32");
}

std::vector<float> flatten (const Output& output)
{
    std::vector<float> values;

    for (const auto& channel : output.channels)
        values.insert (values.end(), channel.begin(), channel.end());

    values.insert (values.end(), output.displays.begin(), output.displays.end());
    return values;
}

std::vector<float> readRecording (const Case& c)
{
    juce::MemoryBlock data;

    if (! recordingFile (c).loadFileAsData (data))
        return {};

    std::vector<float> values (data.getSize() / sizeof (float));
    std::memcpy (values.data(), data.getData(), values.size() * sizeof (float));
    return values;
}

bool writeRecording (const Case& c, const std::vector<float>& values)
{
    const auto file = recordingFile (c);
    file.getParentDirectory().createDirectory();
    return file.replaceWithData (values.data(), values.size() * sizeof (float));
}

// Names the first value out of tolerance: which channel (or display value) and which sample.
testing::AssertionResult matchesRecording (const Case& c, const Output& output, const std::vector<float>& recorded)
{
    const auto values = flatten (output);

    if (values.size() != recorded.size())
        return testing::AssertionFailure() << c.name << ": " << recorded.size() << " values recorded, "
                                           << values.size() << " made (missing or stale recording?)";

    const auto perChannel = output.channels.front().size();

    for (size_t i = 0; i < values.size(); ++i)
    {
        if (std::abs (values[i] - recorded[i]) <= tolerance)
            continue;

        auto failure = testing::AssertionFailure() << c.name << ": ";
        const auto channel = i / perChannel;

        if (channel < output.channels.size())
            failure << "channel " << channel << ", sample " << (i % perChannel) * (size_t) recordStride;
        else
            failure << "display value " << (i - output.channels.size() * perChannel) % 3
                    << " after block " << (i - output.channels.size() * perChannel) / 3;

        return failure << std::setprecision (9) << ": made " << values[i] << ", recorded " << recorded[i]
                       << " (tolerance " << tolerance << ")";
    }

    return testing::AssertionSuccess();
}
} // namespace

//==============================================================================
TEST (GoldenOutput, BlockCallbackMatchesTheRecordedOutput)
{
    const std::vector<int> everySize { 512, 1, 17, 300, 511, 64, 2, 129 };

    const Case cases[] {
        { "48k_stereo_512", 48000.0, 2, 512, { 512 }, false, 3.0 },
        { "48k_stereo_every_size", 48000.0, 2, 512, everySize, false, 3.0 },
        { "44k_mono_256", 44100.0, 1, 256, { 256, 100, 3 }, false, 3.0 },
        { "96k_stereo_512", 96000.0, 2, 512, { 512, 480, 33 }, false, 3.0 },
        { "48k_alike_512", 48000.0, 2, 512, { 512 }, true, 3.0 },
        { "48k_alike_every_size", 48000.0, 2, 512, everySize, true, 3.0 },
        { "96k_alike_512", 96000.0, 2, 512, { 512, 480, 33 }, true, 3.0 },
    };

    const auto record = std::getenv ("KORVALUNE_RECORD_GOLDEN") != nullptr;

    for (const auto& c : cases)
    {
        const auto output = runCase (c);

        if (record)
            ASSERT_TRUE (writeRecording (c, flatten (output))) << recordingFile (c).getFullPathName();
        else
            EXPECT_TRUE (matchesRecording (c, output, readRecording (c)));
    }
}
