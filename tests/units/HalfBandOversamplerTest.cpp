/*
 * Checks HalfBandOversampler against the framework's Oversampling of the same channel and stage
 * count by comparing float bit patterns, not values. A seeded Material source feeds both the same
 * noise. Each block goes up through both oversamplers, is sometimes overwritten with fresh
 * material in the oversampled domain, and then comes down. expectSameBits compares every channel
 * and sample after each step. Further tests cover an unprepared oversampler and the halfBand sums
 * functions of each vector width against a plain scalar loop.
 */
#include "HalfBandOversampler.h"
#include "models/LstmNetwork.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

namespace
{
using FrameworkOversampler = juce::dsp::Oversampling<float>;

std::uint32_t bitsOf (float x)
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    return bits;
}

// Audio-like noise with runs of exact and negative zeros, occasional large values and tiny
// ones, so sign and rounding details of every sum show.
struct Material
{
    explicit Material (std::uint32_t seed) : engine (seed) {}

    float next()
    {
        // One draw in sixteen each gives +0, -0, a value up to 300 in size, or one near 1e-30. The
        // other twelve give plain noise in [-1, 1).
        const auto kind = engine() % 16;
        // The uniform value is drawn on every call, even when kind discards it, so the engine
        // always advances by two draws per sample.
        const auto value = std::uniform_real_distribution<float> (-1.0f, 1.0f) (engine);

        if (kind == 0)
            return 0.0f;
        if (kind == 1)
            return -0.0f;
        if (kind == 2)
            return value * 300.0f;
        if (kind == 3)
            return value * 1.0e-30f;

        return value;
    }

    // The result lies from 1 to largest inclusive; for largest 37 it ranges over 1..37.
    int blockSize (int largest) { return 1 + (int) (engine() % (std::uint32_t) largest); }

    std::mt19937 engine;
};

// Both oversamplers' blocks must hold the same bits, channel by channel.
template <typename BlockA, typename BlockB>
void expectSameBits (const BlockA& ours, const BlockB& framework, const std::string& where)
{
    // Shape mismatches stop here, so the loops below never index past either block.
    ASSERT_EQ (ours.getNumChannels(), framework.getNumChannels()) << where;
    ASSERT_EQ (ours.getNumSamples(), framework.getNumSamples()) << where;

    for (size_t c = 0; c < ours.getNumChannels(); ++c)
        for (size_t i = 0; i < ours.getNumSamples(); ++i)
            ASSERT_EQ (bitsOf (ours.getSample ((int) c, (int) i)), bitsOf (framework.getSample ((int) c, (int) i)))
                << where << ", channel " << c << ", sample " << i;
}
} // namespace

//==============================================================================
// The framework's oversampler of the same configuration is the reference. Between up and down the
// oversampled block is overwritten with fresh material in both, as the signal path's stages do,
// so the down filter is checked on its own.
TEST (HalfBandOversampler, GivesTheFrameworksBitsAcrossBlocksOfEverySizeAndAReset)
{
    struct Case
    {
        // inputChannels may be fewer than numChannels, so a block narrower than the prepared
        // oversampler is also checked.
        int numChannels, numStages, preparedSize, inputChannels;
    };

    const Case cases[] {
        { 2, 1, 512, 2 },
        { 1, 1, 512, 1 },
        { 2, 0, 512, 2 },
        { 1, 0, 512, 1 },
        { 2, 1, 37, 2 },
        { 2, 1, 512, 1 }, // a mono block into a stereo oversampler leaves channel 1 alone
        { 2, 0, 64, 1 },
    };

    for (const auto& c : cases)
    {
        const auto name = std::to_string (c.numChannels) + " channels, " + std::to_string (c.numStages) + " stages, blocks up to "
                          + std::to_string (c.preparedSize) + ", " + std::to_string (c.inputChannels) + " in";

        HalfBandOversampler ours;
        ours.prepare (c.numChannels, c.numStages, c.preparedSize);

        // The framework's factor argument takes the stage count here, as ours does. true asks for
        // maximum quality and false for no integer latency.
        FrameworkOversampler framework ((size_t) c.numChannels, (size_t) c.numStages, FrameworkOversampler::filterHalfBandFIREquiripple, true, false);
        framework.initProcessing ((size_t) c.preparedSize);

        // Latency is compared through bitsOf, so a fractional latency must match exactly.
        EXPECT_EQ (bitsOf (ours.getLatencyInSamples()), bitsOf (framework.getLatencyInSamples())) << name;
        EXPECT_EQ ((size_t) ours.getOversamplingFactor(), framework.getOversamplingFactor()) << name;

        // The seed is 1234 plus preparedSize (1746 for 512), so cases with the same prepared size
        // get the same material.
        Material material (1234u + (std::uint32_t) c.preparedSize);
        juce::AudioBuffer<float> input (c.inputChannels, c.preparedSize), outOurs (c.inputChannels, c.preparedSize),
            outFramework (c.inputChannels, c.preparedSize);

        // The reset at block 250 is applied to both, checking that both clear their filter history
        // the same way.
        for (int b = 0; b < 400; ++b)
        {
            const auto where = name + ", block " + std::to_string (b);

            if (b == 250)
            {
                ours.reset();
                framework.reset();
            }

            // The largest size and single samples come up often; the rest at random.
            const auto size = b % 7 == 0 ? c.preparedSize : b % 11 == 0 ? 1
                                                                        : material.blockSize (c.preparedSize);

            // Only the first size samples of each input channel are refreshed. b = 0 and 77 take
            // preparedSize, because the modulo-7 test comes first, and b = 11 takes 1.
            for (int ch = 0; ch < c.inputChannels; ++ch)
                for (int i = 0; i < size; ++i)
                    input.setSample (ch, i, material.next());

            const auto inputBlock = juce::dsp::AudioBlock<const float> (input).getSubBlock (0, (size_t) size);
            auto upOurs = ours.processSamplesUp (inputBlock);
            auto upFramework = framework.processSamplesUp (inputBlock);
            expectSameBits (upOurs, upFramework, where + ", up");

            // On every third block both oversampled blocks get the same new values, so the down
            // filters see equal input whatever up produced. On other blocks the up result goes
            // straight down.
            if (b % 3 == 0)
            {
                for (size_t ch = 0; ch < upOurs.getNumChannels(); ++ch)
                {
                    for (size_t i = 0; i < upOurs.getNumSamples(); ++i)
                    {
                        const auto x = material.next();
                        upOurs.setSample ((int) ch, (int) i, x);
                        upFramework.setSample ((int) ch, (int) i, x);
                    }
                }
            }

            auto downOurs = juce::dsp::AudioBlock<float> (outOurs).getSubBlock (0, (size_t) size);
            auto downFramework = juce::dsp::AudioBlock<float> (outFramework).getSubBlock (0, (size_t) size);
            ours.processSamplesDown (downOurs);
            framework.processSamplesDown (downFramework);
            expectSameBits (downOurs, downFramework, where + ", down");

            // An ASSERT inside expectSameBits returns only from that helper. Checking for a fatal
            // failure here ends the test at the first mismatch instead of reporting every later
            // block.
            if (HasFatalFailure())
                return;
        }
    }
}

// A marker at channel 1, sample 3 shows that processSamplesDown on an unprepared oversampler
// writes nothing into the block.
TEST (HalfBandOversampler, UnpreparedGivesAnEmptyBlockAndLeavesTheOutput)
{
    HalfBandOversampler oversampler;
    juce::AudioBuffer<float> buffer (2, 16);
    buffer.clear();
    buffer.setSample (1, 3, 0.5f);

    juce::dsp::AudioBlock<float> block (buffer);
    EXPECT_EQ (oversampler.processSamplesUp (block).getNumSamples(), 0u);
    oversampler.processSamplesDown (block);
    EXPECT_EQ (buffer.getSample (1, 3), 0.5f);
}

// Every vector width the processor may run gives the plain loop's bits, also on a machine that
// would choose another.
TEST (HalfBandOversampler, EveryWidthGivesThePlainSums)
{
    constexpr int span = 53, numTaps = 27, numOutputs = 203; // no multiple of any tile
    Material material (99u);
    // x, odd and out are padded by maxTile so that a width's last full tile stays inside the
    // vectors. The reference itself reads x only up to index 202 + 53 = 255.
    std::vector<float> x (span + numOutputs + halfBand::maxTile), odd (numOutputs + halfBand::maxTile), taps (numTaps);

    for (auto* values : { &x, &odd, &taps })
        for (auto& v : *values)
            v = material.next();

    const auto centre = 0.5f;
    std::vector<float> expected ((size_t) numOutputs);

    // Output i adds taps[m] times the pair x[i+m] and x[i+span-m], then adds odd[i] times centre
    // last. For i = 0, m = 0 pairs x[0] with x[53], and m = 26 pairs x[26] with x[27]. Every width
    // must keep this order of additions to give the same bits.
    for (int i = 0; i < numOutputs; ++i)
    {
        auto sum = 0.0f;

        for (int m = 0; m < numTaps; ++m)
            sum += (x[(size_t) (i + m)] + x[(size_t) (i + span - m)]) * taps[(size_t) m];

        expected[(size_t) i] = sum + odd[(size_t) i] * centre;
    }

    const std::pair<int, halfBand::SumsFunction> widths[] {
        { 4, halfBand::sumsFourWide }, { 8, halfBand::sumsEightWide }, { 16, halfBand::sumsSixteenWide }
    };

    std::string notChecked; // widths this processor cannot run

    for (auto [width, sums] : widths)
    {
        // Widths beyond stepWidth() are collected rather than run, so the widths this processor
        // supports are still checked before the test is marked skipped.
        if (width > stepWidth())
        {
            notChecked += std::to_string (width) + "-wide ";
            continue;
        }

        std::vector<float> out (numOutputs + halfBand::maxTile);
        // The arguments are input, span, taps, tap count, odd-phase input, centre tap, output and
        // output count, matching the reference loop above.
        sums (x.data(), span, taps.data(), numTaps, odd.data(), centre, out.data(), numOutputs);

        for (int i = 0; i < numOutputs; ++i)
            ASSERT_EQ (bitsOf (out[(size_t) i]), bitsOf (expected[(size_t) i])) << width << " wide, output " << i;
    }

    if (! notChecked.empty())
        GTEST_SKIP() << notChecked << "not checked: not available on this processor";
}
