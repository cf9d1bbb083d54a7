#include "AudioTestSupport.h"
#include "ProcessorInspector.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace AudioTestSupport;
using Inspector = ProcessorInspector;

namespace
{
// Needle exponent of the default knobs: (Drive 0.05 x 5.5 + input gain 1) x 0.2.
constexpr float defaultExponent = 0.255f;
} // namespace

TEST (NeedleValue, MapsTheLevelRatioOntoTheNeedle)
{
    auto processor = makeProcessor();
    prepare (*processor, 44100.0, 512);

    // Equal input and output levels of 0.1: ratio 0.1^-2.12, 42.4 dB, R = 0.424^0.255.
    Inspector::needleStep (*processor, 0.1f, 0.1f, defaultExponent, 44100.0);
    EXPECT_NEAR (Inspector::lastNeedleTarget (*processor), 0.8035f, 0.0005f);

    // 100 dB and above: the needle's end, whatever the exponent.
    Inspector::needleStep (*processor, 0.01f, 1.0f, 7.0f, 44100.0);
    EXPECT_EQ (Inspector::lastNeedleTarget (*processor), 1.0f);
}

TEST (NeedleValue, ClosesOneStepOfItsRampPerBlock)
{
    auto processor = makeProcessor();
    prepare (*processor, 44100.0, 512);

    // The ramp length follows the distance between this block's target and the last one, and the
    // reset in every block makes each block close 1/steps of the remaining distance.
    for (int block = 0; block < 4; ++block)
    {
        const auto shown = processor->gainReductionDisplay.load();
        const auto lastTarget = Inspector::lastNeedleTarget (*processor);
        const auto value = Inspector::needleStep (*processor, 0.1f, 0.1f, defaultExponent, 44100.0);
        const auto target = Inspector::lastNeedleTarget (*processor);

        const auto rampSeconds = (std::abs (target - lastTarget) - 0.106907f) * 0.0097f / 6.293093f + 0.0003f;
        const auto steps = std::floor ((double) rampSeconds * 44100.0);
        ASSERT_GT (steps, 1.0);
        EXPECT_NEAR (value, shown + (target - shown) / (float) steps, 1.0e-6f) << "block " << block;
    }

    // The warm-up's silent blocks left the target at 0, so the first ramp was the longest (60
    // steps); later ones, with an unchanged target, are the shortest (5 steps at 44.1 kHz).
    const auto lastTarget = Inspector::lastNeedleTarget (*processor);
    const auto shown = processor->gainReductionDisplay.load();
    const auto value = Inspector::needleStep (*processor, 0.1f, 0.1f, defaultExponent, 44100.0);
    EXPECT_EQ (Inspector::lastNeedleTarget (*processor), lastTarget);
    EXPECT_NEAR (value, shown + (lastTarget - shown) / 5.0f, 1.0e-6f);
}

TEST (NeedleValue, SilenceOrANegativeLevelSendsTheNeedleHome)
{
    struct Case
    {
        const char* what;
        float meanInput, meanOutput;
    };

    const Case cases[] {
        { "silence in", 0.0f, 0.5f },
        { "both at 1.2", 1.2f, 1.2f }, // a0 < 0
        { "output silent", 0.3f, 0.0f }, // -100 dB
    };

    for (const auto& c : cases)
    {
        auto processor = makeProcessor();
        prepare (*processor, 48000.0, 512);

        Inspector::needleStep (*processor, 0.1f, 0.1f, defaultExponent, 48000.0);
        ASSERT_LT (processor->gainReductionDisplay.load(), 1.0f);

        // Heads for 1: the ramp of the last reset carries on towards the new target.
        float previous = processor->gainReductionDisplay.load();

        for (int block = 0; block < 200; ++block)
        {
            const auto value = Inspector::needleStep (*processor, c.meanInput, c.meanOutput, defaultExponent, 48000.0);
            ASSERT_GE (value, previous) << c.what;
            previous = value;
        }

        EXPECT_EQ (previous, 1.0f) << c.what;
    }
}

TEST (NeedleValue, NotANumberTargetMakesTheNextNeedleJump)
{
    auto processor = makeProcessor();
    prepare (*processor, 48000.0, 512);

    // A negative level under a fractional exponent: R is not a number and is kept as the target.
    Inspector::needleStep (*processor, 1.2f, 1.2f, defaultExponent, 48000.0);
    EXPECT_TRUE (std::isnan (Inspector::lastNeedleTarget (*processor)));

    // The next ramp length is then not a number: no steps, the needle takes R at once.
    const auto value = Inspector::needleStep (*processor, 0.1f, 0.1f, defaultExponent, 48000.0);
    EXPECT_EQ (value, Inspector::lastNeedleTarget (*processor));
    EXPECT_NEAR (value, 0.8035f, 0.0005f);
}

TEST (MeterValues, FollowTheOutputAndReadZeroWithThePowerOff)
{
    auto processor = makeProcessor();
    setParameter (*processor, ParameterIds::drymixKnob, 0.0f); // the output is the delayed input
    prepare (*processor, 48000.0, 512);

    // Left channel only: the right meter stays at 0.
    HostBlock block (2, 512);

    for (int b = 0; b < 40; ++b)
    {
        block.fill ([&] (int c, int i)
                    { return c == 0 ? testSignal (0, b * 512 + i, 48000.0) : 0.0f; });
        process (*processor, block.view());
    }

    const auto left = processor->leftMeterLevels[1].load();
    EXPECT_GT (left, 0.1f);
    EXPECT_LT (left, 7.0f * 0.25f);
    EXPECT_EQ (processor->rightMeterLevels[1].load(), 0.0f);

    setParameter (*processor, ParameterIds::powerButton, 0.0f);

    for (int b = 0; b < 4; ++b)
    {
        run (*processor, 2, 512, 1, 512 * b, 0.9f);

        for (const auto* meter : { processor->leftMeterLevels, processor->rightMeterLevels })
        {
            EXPECT_EQ (meter[0].load(), 0.0f) << "block " << b;
            EXPECT_EQ (meter[1].load(), 0.0f) << "block " << b;
        }
    }

    // Power back on: the windows resume from what they held.
    setParameter (*processor, ParameterIds::powerButton, 1.0f);
    block.fill ([&] (int c, int i)
                { return c == 0 ? testSignal (0, 40 * 512 + i, 48000.0) : 0.0f; });
    process (*processor, block.view());
    EXPECT_NEAR (processor->leftMeterLevels[1].load(), left, 0.05f * left);
}

TEST (MeterValues, WindowCoversThreeHundredMillisecondsOfPreparedBlocks)
{
    struct Case
    {
        double sampleRate;
        int blockSize;
        size_t length;
    };

    // The prepared block size sets the length (the lengths table is RmsWindow's own test); an empty
    // window reads 0.
    const Case cases[] { { 96000.0, 64, 450 }, { 44100.0, 16384, 0 } };

    auto processor = makeProcessor();

    for (const auto& c : cases)
    {
        prepare (*processor, c.sampleRate, c.blockSize);
        EXPECT_EQ (Inspector::meterWindowLength (*processor), c.length) << c.sampleRate << " Hz, block " << c.blockSize;

        run (*processor, 2, c.blockSize, 2);

        if (c.length == 0)
        {
            EXPECT_EQ (processor->leftMeterLevels[1].load(), 0.0f);
        }
    }
}
