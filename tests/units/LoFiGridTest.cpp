#include "LoFiGrid.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// The grid must give exactly the bits of the remainder form it replaces, for every float: the
// sign of a zero and the NaN of an infinity included, with and without denormals flushed (the
// block callback runs with them flushed).

namespace
{
// Bit patterns, so that -0 and +0 differ.
bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

float remainderForm (float x)
{
    return x - std::fmod (x, LoFiGrid::step);
}

// Every sign and exponent, denormals and non-finite values included: the mantissas next to both
// ends of each binade (where the truncation's boundaries and the grid's spacing change) and a
// dense stride through the rest. Returns the number of values checked; stops at the first
// difference.
std::uint64_t checkDenseSample()
{
    constexpr std::uint32_t mantissas = 1u << 23;
    constexpr std::uint32_t edge = 2048, stride = 503;
    std::uint64_t checked = 0;

    const auto check = [&] (std::uint32_t bits)
    {
        float x;
        std::memcpy (&x, &bits, sizeof (x));
        const auto expected = remainderForm (x);
        const auto actual = LoFiGrid::quantise (x);

        // NaNs of either form are alike; everything else bit for bit.
        if (std::isnan (expected) && std::isnan (actual))
            return true;

        EXPECT_TRUE (sameBits (actual, expected)) << "input bits 0x" << std::hex << bits << " (" << x << "): " << actual << " instead of " << expected;
        ++checked;
        return sameBits (actual, expected);
    };

    for (std::uint32_t signAndExponent = 0; signAndExponent < 512; ++signAndExponent)
    {
        const auto high = signAndExponent << 23;

        for (std::uint32_t m = 0; m < mantissas; m = (m < edge || m >= mantissas - edge) ? m + 1 : m + stride)
            if (! check (high | m))
                return checked;
    }

    return checked;
}
} // namespace

TEST (LoFiGrid, GivesTheRemainderFormsBitsOverADenseSampleOfEveryFloat)
{
    EXPECT_GT (checkDenseSample(), 10'000'000u);
}

TEST (LoFiGrid, GivesTheRemainderFormsBitsWithDenormalsFlushed)
{
    juce::ScopedNoDenormals noDenormals;
    EXPECT_GT (checkDenseSample(), 10'000'000u);
}

TEST (LoFiGrid, KnownValues)
{
    const auto q = LoFiGrid::step;
    const auto denormal = std::numeric_limits<float>::denorm_min();
    const auto inf = std::numeric_limits<float>::infinity();

    struct Row
    {
        float input, expected;
    };

    const Row rows[] {
        { 0.0f, 0.0f },
        { -0.0f, 0.0f }, // a zero comes out positive
        { 0.4f * q, 0.0f },
        { -0.4f * q, 0.0f },
        { -denormal, 0.0f },
        { q, q },
        { 1.75f * q, q },
        { -1.75f * q, -q }, // toward zero
        { 0.5f, 0.5f },
        { -0.75f, -0.75f },
        { 0.5f - q, 0.5f - q },
        { std::nextafter (0.5f, 0.0f), 0.5f - q }, // the last value off the grid
        { 3.0e38f, 3.0e38f },
    };

    for (const auto& row : rows)
    {
        const auto actual = LoFiGrid::quantise (row.input);
        EXPECT_TRUE (sameBits (actual, row.expected)) << row.input << " gave " << actual;
    }

    EXPECT_TRUE (std::isnan (LoFiGrid::quantise (inf)));
    EXPECT_TRUE (std::isnan (LoFiGrid::quantise (-inf)));
    EXPECT_TRUE (std::isnan (LoFiGrid::quantise (std::numeric_limits<float>::quiet_NaN())));

    float block[] { -1.75f * q, 0.3f, -0.0f };
    LoFiGrid::quantise (block, 3);
    EXPECT_TRUE (sameBits (block[0], -q));
    EXPECT_TRUE (sameBits (block[2], 0.0f));
}
