#include "AutoGainTracker.h"

#include <gtest/gtest.h>

namespace
{
juce::AudioBuffer<float> constantBlock (int numChannels, int numSamples, float value)
{
    juce::AudioBuffer<float> block (numChannels, numSamples);

    for (int channel = 0; channel < numChannels; ++channel)
        juce::FloatVectorOperations::fill (block.getWritePointer (channel), value, numSamples);

    return block;
}

constexpr float typeAOffsetDb = 0.972616f;
constexpr float noTypeOffsetDb = -9.83131f;
} // namespace

TEST (AutoGainTracker, LevelFollowsTypeOffsetAndDrive)
{
    struct Case
    {
        float typeOffsetDb, drive;
        bool autoGainOn;
        float expected, tolerance;
    };

    const Case cases[] = {
        { typeAOffsetDb, 0.05f, true, 16.58f, 0.01f }, // 0.972616 + 23.4185 dB
        { typeAOffsetDb, 1.0f, true, 1.118f, 0.001f }, // the type offset alone
        { typeAOffsetDb, 2.0f, true, 0.599f, 0.001f }, // 0.972616 - 5.41854 dB
        { noTypeOffsetDb, 0.05f, true, 4.78f, 0.01f },
        { typeAOffsetDb, 0.05f, false, 0.05f, 1.0e-7f }, // the drive again
        { typeAOffsetDb, 2.0f, false, 2.0f, 1.0e-6f },
    };

    AutoGainTracker tracker;

    for (const auto& c : cases)
        EXPECT_NEAR (tracker.getLevel (c.typeOffsetDb, c.drive, c.autoGainOn), c.expected, c.tolerance)
            << "offset " << c.typeOffsetDb << " dB, drive " << c.drive << ", on " << c.autoGainOn;

    tracker.setOffset (1.0f);
    EXPECT_NEAR (tracker.getLevel (0.0f, 1.0f, true), std::pow (10.0f, 1.2f / 20.0f), 1.0e-6f);
}

TEST (AutoGainTracker, OffsetMovesOnlyEvery200Blocks)
{
    // Host blocks: the input view shares the processed samples, so the difference is 0 and each
    // update keeps 0.95 of the offset.
    const auto shared = constantBlock (2, 64, 0.3f);
    const juce::AudioBuffer<float> empty (2, 0);

    for (const auto* block : { &shared, &empty })
    {
        AutoGainTracker tracker;
        tracker.setOffset (-1.0f);

        for (int i = 0; i < 199; ++i)
            tracker.update (*block, *block);

        EXPECT_EQ (tracker.getOffset(), -1.0f);

        tracker.update (*block, *block);
        EXPECT_NEAR (tracker.getOffset(), -0.95f, 1.0e-6f);
    }
}

TEST (AutoGainTracker, TracksTheMeanLevelDifference)
{
    // Silence in (-100 dB) against a processed level of 0.1 (-20 dB): the offset moves 5 % of -80 dB.
    const auto silence = constantBlock (2, 64, 0.0f);
    const auto processed = constantBlock (2, 64, 0.1f);

    AutoGainTracker tracker;

    for (int i = 0; i < AutoGainTracker::blocksPerUpdate; ++i)
        tracker.update (silence, processed);

    EXPECT_NEAR (tracker.getOffset(), -4.0f, 1.0e-4f);

    // The sums restart after an update: the next window moves 5 % of the remaining distance.
    for (int i = 0; i < AutoGainTracker::blocksPerUpdate; ++i)
        tracker.update (silence, processed);

    EXPECT_NEAR (tracker.getOffset(), -4.0f + 0.05f * (-80.0f + 4.0f), 1.0e-3f);
}

TEST (AutoGainTracker, OutputChannelsBeyondTheInputsAreIgnored)
{
    // The mean runs over the input's channels; an extra output channel is not summed but divides.
    const auto input = constantBlock (1, 64, 0.1f);
    auto output = constantBlock (2, 64, 0.1f);
    juce::FloatVectorOperations::fill (output.getWritePointer (1), 0.9f, 64);

    AutoGainTracker tracker;

    for (int i = 0; i < AutoGainTracker::blocksPerUpdate; ++i)
        tracker.update (input, output);

    // input -20 dB, output 20 log10 (0.1 / 2) = -26.02 dB
    EXPECT_NEAR (tracker.getOffset(), 0.05f * 6.0206f, 1.0e-3f);
}
