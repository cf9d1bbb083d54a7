#include "DecibelRampGain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr double rampSeconds = 0.1;
constexpr int rampLength = 4800; // samples

juce::dsp::ProcessSpec specFor (int numChannels)
{
    return { sampleRate, 512, static_cast<juce::uint32> (numChannels) };
}

template <typename Stage>
void prepareStage (Stage& stage, int numChannels = 1)
{
    stage.prepare (specFor (numChannels));
    stage.setRampDurationSeconds (rampSeconds);
}

// The gains a stage applies to the next numSamples samples, read from a block of ones.
template <typename Stage>
std::vector<float> gainsOf (Stage& stage, int numSamples)
{
    std::vector<float> ones ((size_t) numSamples, 1.0f);
    float* channels[] { ones.data() };
    juce::dsp::AudioBlock<float> block (channels, 1, (size_t) numSamples);
    stage.process (juce::dsp::ProcessContextReplacing<float> (block));
    return ones;
}

bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}
} // namespace

TEST (DecibelRampGain, AtRestAndRisingFromZeroItIsTheFrameworkStage)
{
    // From construction (gain 0) the first target rises linearly, as the framework's stage does;
    // then a later preparation leaves both at rest on the last target. Mono and stereo blocks of
    // signal, every sample's bits compared.
    for (int numChannels : { 1, 2 })
    {
        DecibelRampGain stage;
        juce::dsp::Gain<float> framework;
        prepareStage (stage, numChannels);
        prepareStage (framework, numChannels);

        juce::Random random (numChannels);
        const auto compareBlock = [&] (int numSamples)
        {
            juce::AudioBuffer<float> ours (numChannels, numSamples), theirs (numChannels, numSamples);

            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < numSamples; ++i)
                    ours.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

            theirs.makeCopyOf (ours);
            juce::dsp::AudioBlock<float> ourBlock (ours), theirBlock (theirs);
            stage.process (juce::dsp::ProcessContextReplacing<float> (ourBlock));
            framework.process (juce::dsp::ProcessContextReplacing<float> (theirBlock));

            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < numSamples; ++i)
                    ASSERT_TRUE (sameBits (ours.getSample (c, i), theirs.getSample (c, i)))
                        << numChannels << " channels, sample " << i << ": " << ours.getSample (c, i) << " against " << theirs.getSample (c, i);
        };

        stage.setGainLinear (16.58f);
        framework.setGainLinear (16.58f);

        for (int block = 0; block < 12; ++block)
            compareBlock (500); // the rise and past its end

        EXPECT_FALSE (stage.isSmoothing());

        stage.setGainLinear (0.37f); // a glide: the stages differ while it runs
        framework.setGainLinear (0.37f);
        stage.prepare (specFor (numChannels)); // both come to rest on the target
        framework.prepare (specFor (numChannels));
        EXPECT_FALSE (stage.isSmoothing());
        compareBlock (64);
    }
}

TEST (DecibelRampGain, GlidesByOneFactorPerSampleAndLandsOnTheTarget)
{
    struct Case
    {
        float from, to;
    };

    const Case cases[] {
        { 0.05f, 2.0f }, // the Drive knob's ends
        { 2.0f, 0.05f },
        { 16.58f, 0.5566f },
        { 1.0f, 0.0f }, // silence: down to -100 dB, then 0 on the last sample
        { 1.0e-6f, 0.0f }, // below -100 dB already: held, then 0
        { 1.0f, 1.0f + 1.0e-6f }, // the smallest of moves
    };

    for (const auto& c : cases)
    {
        DecibelRampGain stage;
        prepareStage (stage);
        stage.setGainLinear (c.from);
        stage.reset(); // at rest on the starting gain
        stage.setGainLinear (c.to);
        const auto gains = gainsOf (stage, rampLength + 10);

        const auto end = c.to > 0.0f ? static_cast<double> (c.to) : std::min (DecibelRampGain::silenceGain, static_cast<double> (c.from));
        const auto expectedFactor = std::pow (end / static_cast<double> (c.from), 1.0 / rampLength);

        for (int i = 0; i < rampLength - 1; ++i)
        {
            const auto previous = i == 0 ? static_cast<double> (c.from) : static_cast<double> (gains[(size_t) i - 1]);
            const auto factor = static_cast<double> (gains[(size_t) i]) / previous;
            ASSERT_NEAR (factor, expectedFactor, 3.0e-7) << c.from << " to " << c.to << ", sample " << i;
        }

        for (int i = rampLength - 1; i < rampLength + 10; ++i)
            ASSERT_EQ (gains[(size_t) i], c.to) << c.from << " to " << c.to << ", sample " << i;

        EXPECT_FALSE (stage.isSmoothing());
    }
}

TEST (DecibelRampGain, OppositeGlidesMultiplyToAGainThatMovesOneWay)
{
    // The drive and the level that takes back drive^0.9 (or, with automatic gain off, applies the
    // drive again), the second moving again part way through; their product never passes the
    // larger of where it starts and where it ends.
    struct Case
    {
        float driveFrom, driveTo, levelFrom, levelTo, levelAgain;
    };

    const auto takesBack = [] (float drive)
    { return 1.118f * std::pow (drive, -0.9f); };

    const Case cases[] {
        { 0.05f, 2.0f, takesBack (0.05f), takesBack (2.0f), takesBack (2.0f) * 1.2f },
        { 2.0f, 0.05f, takesBack (2.0f), takesBack (0.05f), takesBack (0.05f) * 0.7f },
        { 0.05f, 2.0f, 0.05f, 2.0f, 1.0f },
        { 1.5f, 0.2f, takesBack (1.5f), takesBack (0.2f), 0.0f },
    };

    for (const auto& c : cases)
    {
        DecibelRampGain drive, level;

        for (auto* stage : { &drive, &level })
            prepareStage (*stage);

        drive.setGainLinear (c.driveFrom);
        level.setGainLinear (c.levelFrom);
        drive.reset();
        level.reset();

        drive.setGainLinear (c.driveTo);
        level.setGainLinear (c.levelTo);
        auto driveGains = gainsOf (drive, 1000);
        auto levelGains = gainsOf (level, 1000);

        // The level moves alone: the drive's glide starts again with it.
        drive.restartRamp();
        level.setGainLinear (c.levelAgain);

        for (auto [stage, gains] : { std::pair { &drive, &driveGains }, std::pair { &level, &levelGains } })
        {
            const auto rest = gainsOf (*stage, rampLength + 10);
            gains->insert (gains->end(), rest.begin(), rest.end());
        }

        const auto first = c.driveFrom * c.levelFrom;
        const auto turn = driveGains[999] * levelGains[999];
        const auto last = c.driveTo * c.levelAgain;
        const auto rising = [] (float a, float b)
        { return b >= a; };

        for (size_t i = 1; i < driveGains.size(); ++i)
        {
            const auto a = driveGains[i - 1] * levelGains[i - 1];
            const auto b = driveGains[i] * levelGains[i];
            const auto wanted = i < 1000 ? rising (first, turn) : rising (turn, last);
            ASSERT_TRUE (rising (a, b) == wanted || std::abs (b - a) <= 1.0e-5f * std::max (a, b))
                << c.driveFrom << " to " << c.driveTo << ", sample " << i << ": " << a << " then " << b;
        }

        EXPECT_EQ (driveGains.back(), c.driveTo);
        EXPECT_EQ (levelGains.back(), c.levelAgain);
    }
}

TEST (DecibelRampGain, StartDelayHoldsTheGlideAndKeepsItsStart)
{
    constexpr int delay = 49;

    DecibelRampGain stage;
    prepareStage (stage);
    stage.setStartDelaySamples (delay);
    stage.setGainLinear (1.0f);
    stage.reset();

    stage.setGainLinear (2.0f);
    EXPECT_TRUE (stage.isSmoothing());
    EXPECT_EQ (stage.getGainLinear(), 2.0f);

    auto gains = gainsOf (stage, 30);

    // A new target while one waits takes its place; the glide still starts on time.
    stage.setGainLinear (4.0f);
    const auto rest = gainsOf (stage, rampLength + delay);
    gains.insert (gains.end(), rest.begin(), rest.end());

    for (int i = 0; i < delay; ++i)
        ASSERT_EQ (gains[(size_t) i], 1.0f) << i;

    EXPECT_NEAR (gains[delay], std::pow (4.0, 1.0 / rampLength), 1.0e-6);
    EXPECT_LT (gains[delay + rampLength - 2], 4.0f);
    EXPECT_EQ (gains[delay + rampLength - 1], 4.0f);

    // A rise from 0 has nothing to wait for; a preparation takes a waiting target at once.
    DecibelRampGain fromSilence;
    prepareStage (fromSilence);
    fromSilence.setStartDelaySamples (delay);
    fromSilence.setGainLinear (1.0f);
    EXPECT_GT (gainsOf (fromSilence, 1)[0], 0.0f);

    fromSilence.reset();
    fromSilence.setGainLinear (0.5f);
    fromSilence.prepare (specFor (1));
    EXPECT_FALSE (fromSilence.isSmoothing());
    EXPECT_EQ (gainsOf (fromSilence, 1)[0], 0.5f);
}
