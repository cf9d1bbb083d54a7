/*
 * Drives the processor through the AudioTestSupport helpers with blocks of a test signal and
 * checks the output against one of three things: the untouched input, a second processor fed the
 * same audio in a different shape, or a library object built the same way. The inspector reads
 * internal state that the public interface does not show, such as the switch countdown, the
 * network slots, the filter coefficients and the automatic gain offset. Every test makes its own
 * processors. Parameters and the channel layout are set before prepare, so the warm-up that
 * prepare runs already sees them.
 */
#include "AudioTestSupport.h"
#include "ProcessorInspector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace AudioTestSupport;
using Inspector = ProcessorInspector;

namespace
{
// Every optional stage on and pushed: Lo-Fi, soft clipper, equaliser boosts, high drive.
void switchEverythingOn (juce::AudioProcessor& processor)
{
    // The values are in each knob's own range rather than normalised to 0..1: 16000 for the HF
    // frequency, ±15 for the bands, 70 for the dry mix.
    setParameter (processor, ParameterIds::sm2Button, 1.0f);
    setParameter (processor, ParameterIds::reduxKnob, 0.6f);
    setParameter (processor, ParameterIds::smButton, 1.0f);
    setParameter (processor, ParameterIds::SdriveKnob, 20.0f);
    setParameter (processor, ParameterIds::driveKnob, 2.0f);
    setParameter (processor, ParameterIds::intrimKnob, 12.0f);
    setParameter (processor, ParameterIds::LFKnob, 15.0f);
    setParameter (processor, ParameterIds::MFKnob, -15.0f);
    setParameter (processor, ParameterIds::HFKnob, 15.0f);
    setParameter (processor, ParameterIds::HFFreqKnob, 16000.0f);
    setParameter (processor, ParameterIds::drymixKnob, 70.0f);
}

// Layout and parameters are applied before prepare, so the networks' warm-up runs with every stage
// already switched on.
std::unique_ptr<GuipluginAudioProcessor> makeDrivenProcessor (double sampleRate, int blockSize, int numChannels = 2)
{
    auto processor = makeProcessor();
    setLayout (*processor, numChannels);
    switchEverythingOn (*processor);
    prepare (*processor, sampleRate, blockSize);
    return processor;
}

bool isSubnormal (float x)
{
    // Only nonzero values below the smallest normal float classify as subnormal, so zeros in the
    // output pass this check.
    return std::fpclassify (x) == FP_SUBNORMAL;
}
} // namespace

//==============================================================================
TEST (SignalPath, UnpreparedOrReleasedProcessorLeavesBlocksAlone)
{
    auto processor = makeProcessor();

    // check processes one 256-sample stereo block and requires it back unchanged; it is reused for
    // each state the processor is put into.
    auto check = [&] (const char* when)
    {
        HostBlock block (2, 256);
        block.fill ([] (int c, int i)
                    { return testSignal (c, i, 48000.0); });
        process (*processor, block.view());

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ (block.channel (c)[i], testSignal (c, i, 48000.0)) << when;
    };

    check ("before preparation");

    // After preparing and then releasing, the gain reduction display must be back at 1, its
    // resting value.
    prepare (*processor, 48000.0, 256);
    processor->releaseResources();
    EXPECT_EQ (processor->gainReductionDisplay.load(), 1.0f);

    check ("after release");

    // A rate that is not a positive number prepares nothing.
    for (auto sampleRate : { 0.0, -44100.0, std::numeric_limits<double>::quiet_NaN() })
    {
        // Each unusable rate is tried on the released processor; none of them may bring processing
        // back.
        prepare (*processor, sampleRate, 256);
        check ("after preparing with an unusable rate");
    }

    // Destroyed after a block without ever being prepared: no network chosen, no oversampler made.
    processor = makeProcessor();
    check ("never prepared");
    // The destructor is what this step exercises: it runs on a processor that processed a block
    // without ever being prepared.
    processor.reset();
}

TEST (SignalPath, PowerOffPassesAudioBitExactlyDelayedByTheLatency)
{
    auto processor = makeDrivenProcessor (44100.0, 512);
    // Three powered blocks come first, so the latency line holds real earlier input when the power
    // goes off.
    run (*processor, 2, 512, 3);

    setParameter (*processor, ParameterIds::powerButton, 0.0f);

    // One stream across the switch: the first powered-off samples are the last powered-on inputs.
    const auto latency = processor->getLatencySamples();
    ASSERT_EQ (latency, 49);
    // The powered-off blocks begin at stream position 1536 = 3 × 512. Output sample n there equals
    // input n − 49, so the first 49 samples of block 0 reach back into the powered blocks.
    const long long first = 3 * 512;
    HostBlock block (2, 512);

    for (int b = 0; b < 4; ++b)
    {
        block.fill ([&] (int c, int i)
                    { return testSignal (c, first + b * 512 + i, 44100.0); });
        process (*processor, block.view());

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ (block.channel (c)[i], testSignal (c, first + b * 512 + i - latency, 44100.0)) << "block " << b << ", sample " << i;
    }

    // Ramp lengths at 44.1 kHz are below one step: the needle is at rest at once.
    EXPECT_EQ (processor->gainReductionDisplay.load(), 1.0f);
}

TEST (SignalPath, DryOnlyIsTheInputThroughTheOversamplersFilters)
{
    struct Case
    {
        double sampleRate;
        int factor, latency;
    };

    // factor is the number of oversampling stages handed to juce::dsp::Oversampling. One stage
    // means 2× and 49 samples of latency at 44.1 and 48 kHz; zero stages at 96 kHz means no
    // oversampling and no delay.
    const Case cases[] { { 44100.0, 1, 49 }, { 48000.0, 1, 49 }, { 96000.0, 0, 0 } };
    constexpr int blockSize = 480;

    for (const auto& c : cases)
    {
        auto processor = makeProcessor();
        switchEverythingOn (*processor); // the processed share is muted, whatever it does
        setParameter (*processor, ParameterIds::drymixKnob, 0.0f);

        // The second preparation starts every gain at its target: at 96 kHz the first warm-up
        // is shorter than the 0.1 s ramps of the dry and wet shares.
        prepare (*processor, c.sampleRate, blockSize);
        prepare (*processor, c.sampleRate, blockSize);
        EXPECT_EQ (processor->getLatencySamples(), c.latency) << c.sampleRate;

        // An independent oversampler of the same design, fed the same blocks.
        juce::dsp::Oversampling<float> reference (2, (size_t) c.factor, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, false);
        reference.initProcessing (blockSize);
        juce::AudioBuffer<float> expected (2, blockSize);

        std::vector<float> input, output;

        for (int b = 0; b < 20; ++b)
        {
            HostBlock block (2, blockSize);
            block.fill ([&] (int ch, int i)
                        { return testSignal (ch, b * blockSize + i, c.sampleRate); });

            for (int ch = 0; ch < 2; ++ch)
                expected.copyFrom (ch, 0, block.channel (ch), blockSize);

            juce::dsp::AudioBlock<float> expectedBlock (expected);
            // Up and then straight down with nothing in between, so only the two filter stages act
            // on the signal.
            reference.processSamplesUp (expectedBlock);
            reference.processSamplesDown (expectedBlock);

            // Channel 0 input and output are collected over all 20 blocks for the delay comparison
            // after the loop, which skips the first 1000 samples.
            input.insert (input.end(), block.channel (0), block.channel (0) + blockSize);
            process (*processor, block.view());
            output.insert (output.end(), block.channel (0), block.channel (0) + blockSize);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    ASSERT_EQ (block.channel (ch)[i], expected.getSample (ch, i)) << c.sampleRate << " Hz, block " << b;
        }

        // Which is the input delayed by the reported latency, within the filters' ripple.
        for (size_t i = 1000; i < output.size(); ++i)
            ASSERT_NEAR (output[i], input[i - (size_t) c.latency], 0.01f) << c.sampleRate << " Hz, sample " << i;
    }
}

TEST (SignalPath, ChannelsAreProcessedIndependentlyAndMonoTouchesChannelZeroOnly)
{
    // A stereo processor given (x, y) gives on each channel what a mono processor gives for that
    // channel's signal alone (within the first 200 blocks, before automatic gain averages levels).
    auto stereo = makeDrivenProcessor (48000.0, 256);
    // Each mono processor gets one channel of the stereo signal at the same rate and settings, so
    // any coupling between the stereo channels would show up as a mismatch.
    auto monoLeft = makeDrivenProcessor (48000.0, 256, 1);
    auto monoRight = makeDrivenProcessor (48000.0, 256, 1);

    HostBlock stereoBlock (2, 256), leftBlock (1, 256), rightBlock (1, 256);

    for (int b = 0; b < 40; ++b)
    {
        stereoBlock.fill ([&] (int c, int i)
                          { return testSignal (c, b * 256 + i, 48000.0); });
        leftBlock.fill ([&] (int, int i)
                        { return testSignal (0, b * 256 + i, 48000.0); });
        rightBlock.fill ([&] (int, int i)
                         { return testSignal (1, b * 256 + i, 48000.0); });

        process (*stereo, stereoBlock.view());
        process (*monoLeft, leftBlock.view());
        process (*monoRight, rightBlock.view());

        for (int i = 0; i < 256; ++i)
        {
            ASSERT_EQ (stereoBlock.channel (0)[i], leftBlock.channel (0)[i]) << "block " << b;
            ASSERT_EQ (stereoBlock.channel (1)[i], rightBlock.channel (0)[i]) << "block " << b;
        }
    }

    // Both meters of a mono layout show channel 0.
    EXPECT_GT (monoLeft->leftMeterLevels[1].load(), 0.0f);
    EXPECT_EQ (monoLeft->rightMeterLevels[1].load(), monoLeft->leftMeterLevels[1].load());
}

TEST (SignalPath, EveryRateAndBlockSizeGivesFiniteOutputWithoutSubnormals)
{
    const double sampleRates[] { 22050.0, 32000.0, 40000.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };
    const int blockSizes[] { 1, 64, 512, 1024, 4096 };

    auto processor = makeProcessor();
    switchEverythingOn (*processor);

    for (auto sampleRate : sampleRates)
    {
        for (auto blockSize : blockSizes)
        {
            // One processor is prepared again for every rate and size, so each preparation must
            // work from whatever state the previous one left.
            prepare (*processor, sampleRate, blockSize);

            // At least three blocks and about 20 ms of audio. At 48 kHz with 512-sample blocks,
            // 960 / 512 gives 1 by integer division, so three blocks run; with a block size of 1
            // it gives 960.
            const auto numBlocks = std::max (3, (int) (0.02 * sampleRate) / blockSize);
            const auto out = run (*processor, 2, blockSize, numBlocks, 0, 0.5f);

            // A zero-length block is processed after each run; the meters read below must still be
            // finite afterwards.
            HostBlock empty (2, 0);
            process (*processor, empty.view());

            float peak = 0.0f;

            for (const auto& channel : out)
            {
                for (auto x : channel)
                {
                    ASSERT_TRUE (std::isfinite (x)) << sampleRate << " Hz, block " << blockSize;
                    ASSERT_FALSE (isSubnormal (x)) << sampleRate << " Hz, block " << blockSize;
                    peak = std::max (peak, std::abs (x));
                }
            }

            // No blow-up: a few times the input at the most, with every gain turned up.
            EXPECT_LT (peak, 50.0f) << sampleRate << " Hz, block " << blockSize;

            for (const auto* meter : { processor->leftMeterLevels, processor->rightMeterLevels })
                EXPECT_TRUE (std::isfinite (meter[1].load()));
        }
    }
}

TEST (SignalPath, FixedLowPassStaysBelowHalfTheSampleRate)
{
    // Stable biquad: |a2| < 1 and |a1| < 1 + a2. From 44.1 kHz up the design is the plain 20 kHz one.
    for (auto sampleRate : { 8000.0, 22050.0, 32000.0, 40000.0, 40816.0, 44100.0, 48000.0, 96000.0 })
    {
        auto processor = makeProcessor();
        prepare (*processor, sampleRate, 64);

        const auto& coefficients = Inspector::lowPassCoefficients (*processor);
        const auto* c = coefficients.getRawCoefficients();
        // The raw coefficients are stored normalised as b0, b1, b2, a1, a2, so indices 3 and 4 are
        // the feedback terms.
        const auto a1 = c[3], a2 = c[4];
        EXPECT_LT (std::abs (a2), 1.0f) << sampleRate;
        EXPECT_LT (std::abs (a1), 1.0f + a2) << sampleRate;

        // Below 44.1 kHz a 20 kHz cutoff would sit at or above half the rate (16 kHz at 32 kHz),
        // so only the stability bounds are checked there.
        if (sampleRate >= 44100.0)
        {
            const auto plain = juce::dsp::IIR::Coefficients<float>::makeLowPass (sampleRate, 20000.0f);

            // The comparison is exact: the processor must build the same coefficients as the plain
            // design, not merely close ones.
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ (c[i], plain->getRawCoefficients()[i]) << sampleRate;
        }
    }
}

TEST (SignalPath, BlockLongerThanPreparedEqualsTheSameAudioInPreparedSubBlocks)
{
    auto whole = makeDrivenProcessor (48000.0, 512);
    auto subBlocks = makeDrivenProcessor (48000.0, 512);

    // A type change too, so the switch steps through the long blocks.
    setParameter (*whole, ParameterIds::typeDbutton, 1.0f);
    setParameter (*subBlocks, ParameterIds::typeDbutton, 1.0f);

    // 2048 and 5000 exceed the prepared 512. 5000 splits into nine 512-sample pieces and a final
    // 392, and 1300 splits into 512, 512 and 276.
    const int longBlocks[] { 2048, 1300, 512, 5000 };
    long long position = 0;

    for (auto length : longBlocks)
    {
        HostBlock longBlock (2, length);
        longBlock.fill ([&] (int c, int i)
                        { return testSignal (c, position + i, 48000.0); });
        process (*whole, longBlock.view());

        // The second processor gets the same stream cut at 512-sample boundaries. Whatever the
        // processor does with a long block must give exactly the samples these prepared-size
        // pieces give.
        for (int start = 0; start < length; start += 512)
        {
            const auto n = std::min (512, length - start);
            HostBlock subBlock (2, n);
            subBlock.fill ([&] (int c, int i)
                           { return testSignal (c, position + start + i, 48000.0); });
            process (*subBlocks, subBlock.view());

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ (longBlock.channel (c)[start + i], subBlock.channel (c)[i]) << "block of " << length;
        }

        position += length;

        // After each long block the switch countdown, the gain reduction display and the meter
        // must agree as well, not just the audio.
        EXPECT_EQ (Inspector::modelSwitchCountdown (*whole), Inspector::modelSwitchCountdown (*subBlocks));
        EXPECT_EQ (whole->gainReductionDisplay.load(), subBlocks->gainReductionDisplay.load());
        EXPECT_EQ (whole->leftMeterLevels[1].load(), subBlocks->leftMeterLevels[1].load());
    }
}

TEST (SignalPath, NonFiniteInputIsTakenAsSilenceAndLeavesNoTrace)
{
    auto poisoned = makeDrivenProcessor (44100.0, 256);
    auto clean = makeDrivenProcessor (44100.0, 256);

    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();

    for (int b = 0; b < 30; ++b)
    {
        HostBlock bad (2, 256), good (2, 256);

        // sampleAt returns the fill function for one of the two streams. Where the bad stream has
        // NaN or −inf (block 2, samples 17 and 255 on both channels) or +inf (block 3, sample 0 on
        // channel 1), the good stream has 0; everywhere else both carry the test signal.
        auto sampleAt = [&] (bool withGarbage)
        {
            // withGarbage is captured by value because the returned lambda outlives the call to
            // sampleAt; b is captured by reference and read while fill runs in the same iteration.
            return [&, withGarbage] (int c, int i) -> float
            {
                if (b == 2 && (i == 17 || i == 255))
                    return withGarbage ? (c == 0 ? nan : -inf) : 0.0f;

                if (b == 3 && c == 1 && i == 0)
                    return withGarbage ? inf : 0.0f;

                return testSignal (c, b * 256 + i, 44100.0);
            };
        };

        bad.fill (sampleAt (true));
        good.fill (sampleAt (false));
        process (*poisoned, bad.view());
        process (*clean, good.view());

        // Equality over all 30 blocks means a non-finite input sample gives exactly what a zero
        // would, both in that block and in every later one.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ (bad.channel (c)[i], good.channel (c)[i]) << "block " << b << ", channel " << c << ", sample " << i;
    }

    EXPECT_TRUE (std::isfinite (poisoned->leftMeterLevels[1].load()));
    EXPECT_TRUE (std::isfinite (Inspector::autoGainOffset (*poisoned)));
}

TEST (SignalPath, NetworkWithNonFiniteStateRecoversByTheNextBlock)
{
    auto processor = makeProcessor();
    prepare (*processor, 48000.0, 256);
    // Twenty blocks first, so a network has been chosen and is running before its state is
    // poisoned.
    run (*processor, 2, 256, 20);

    // Poison the running network's recurrent state directly: a NaN cell value would otherwise
    // carry on through every later step.
    auto* network = Inspector::currentLeftModel (*processor);
    ASSERT_NE (network, nullptr);
    network->network1.lstm.cellState[0] = std::numeric_limits<float>::quiet_NaN();
    network->network1.lstm.hiddenState[3] = std::numeric_limits<float>::infinity();

    // The run continues the same stream at position 20 × 256 = 5120.
    const auto out = run (*processor, 2, 256, 4, 20 * 256);

    for (auto x : out[0])
        ASSERT_TRUE (std::isfinite (x));

    // The slot's state is finite again, and the channel is heard again from the next block on.
    for (int unit = 0; unit < lstmShape::numUnits; ++unit)
    {
        ASSERT_TRUE (std::isfinite (network->network1.lstm.cellState[unit]));
        ASSERT_TRUE (std::isfinite (network->network1.lstm.hiddenState[unit]));
    }

    float peak = 0.0f;

    // Starting at index 256 skips the first of the four blocks: the requirement is that audio is
    // heard again from the second block on.
    for (size_t i = 256; i < out[0].size(); ++i)
        peak = std::max (peak, std::abs (out[0][i]));

    EXPECT_GT (peak, 0.001f);
}

TEST (SignalPath, LargestBlockSizeBelowOneFallsBackAndNeverHangs)
{
    for (auto blockSize : { 0, -7 })
    {
        auto processor = makeProcessor();
        prepare (*processor, 48000.0, blockSize);

        // Both 0 and −7 fall back to 1024. The warm-up then takes 5000 / 1024 rounded up, which is
        // five steps of the twelve.
        EXPECT_EQ (Inspector::preparedBlockSize (*processor), 1024);
        EXPECT_EQ (Inspector::modelSwitchCountdown (*processor), 7); // five warm-up blocks of 1024

        // 3000 is longer than the 1024 fallback, so the long-block path is exercised after the
        // fallback too.
        for (auto length : { 480, 3000 })
            for (const auto& channel : run (*processor, 2, length, 2))
                for (auto x : channel)
                    ASSERT_TRUE (std::isfinite (x));
    }
}

TEST (SignalPath, LoFiFilterCoefficientsAreRewrittenInPlace)
{
    struct Case
    {
        double sampleRate;
        float amount, cutoff;
    };

    // Each cutoff is the figure in the comment divided by three and rounded down: 43679 / 3 gives
    // 14559, and the 2000 Hz floor gives 666.
    const Case cases[] {
        { 44100.0, 1.0f, 666.0f }, // the 2000 Hz floor
        { 44100.0, 0.01f, 14559.0f }, // the least reduction: 43679 Hz
        { 48000.0, 0.01f, 15846.0f }, // 47540 Hz
        { 96000.0, 0.5f, 16333.0f }, // 49000 Hz
    };

    auto processor = makeProcessor();

    for (const auto& c : cases)
    {
        // The same processor is prepared again for each case, and the coefficient objects are
        // fetched after that preparation.
        prepare (*processor, c.sampleRate, 256);
        const auto* left = Inspector::leftLoFiCoefficients (*processor);
        const auto* right = Inspector::rightLoFiCoefficients (*processor);
        // Each channel must have its own coefficient object.
        ASSERT_NE (left, right);

        setParameter (*processor, ParameterIds::reduxKnob, c.amount);
        run (*processor, 2, 256, 2);

        // The addresses are unchanged after two blocks: the filters update the existing objects
        // instead of replacing them.
        EXPECT_EQ (Inspector::leftLoFiCoefficients (*processor), left);
        EXPECT_EQ (Inspector::rightLoFiCoefficients (*processor), right);

        const auto expected = juce::dsp::IIR::Coefficients<float>::makeFirstOrderLowPass (c.sampleRate, c.cutoff);

        for (const auto* coefficients : { left, right })
        {
            // The sizes must match before the element-wise loop reads both arrays.
            ASSERT_EQ (coefficients->coefficients.size(), expected->coefficients.size());

            for (int i = 0; i < expected->coefficients.size(); ++i)
                EXPECT_EQ (coefficients->coefficients[i], expected->coefficients[i]) << c.sampleRate << " Hz, amount " << c.amount;
        }
    }
}

TEST (SignalPath, AutomaticGainFirstUpdatesAtThe200thPoweredBlock)
{
    // B = 1024: five warm-up blocks (silence in against the networks' output) count too.
    auto processor = makeProcessor();
    prepare (*processor, 48000.0, 1024);

    // 194 host blocks plus the five warm-up blocks make 199 powered blocks, one short of the first
    // update.
    run (*processor, 2, 1024, 194);
    EXPECT_EQ (Inspector::autoGainOffset (*processor), 0.0f);

    // This 195th host block is the 200th powered block when the warm-up is counted. Position 194 ×
    // 1024 continues the stream.
    run (*processor, 2, 1024, 1, 194 * 1024);
    EXPECT_NE (Inspector::autoGainOffset (*processor), 0.0f);
    EXPECT_TRUE (std::isfinite (Inspector::autoGainOffset (*processor)));
}
