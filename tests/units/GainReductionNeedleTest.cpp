/*
 * Checks GainReductionNeedle in three layers: the static mapping from mean input and output levels
 * to a dB level and then to a needle target, the count of ramp steps for a given gap between two
 * readings, and a live needle driven block by block through prepare, update and park. Each stage's
 * output is fed into the next check.
 */
#include "GainReductionNeedle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST (GainReductionNeedle, MappingTable)
{
    struct Row
    {
        float meanInput, meanOutput, exponent;
        double levelDb;
        float target; // NaN: not a number expected
    };

    const auto nan = std::numeric_limits<float>::quiet_NaN();

    const Row rows[] {
        { 0.1f, 0.1f, 0.255f, 42.4, 0.8035f }, // 0.1 / 0.1^3.12 = 10^2.12
        { 0.0f, 0.5f, 0.255f, 0.0, 0.0f }, // silence in reads 0 dB
        { 1.2f, 1.2f, 0.255f, -3.357, nan }, // a negative level under a fractional power
        { 1.0f, 0.0f, 2.0f, -100.0, 1.0f }, // floor, and an even exponent: (-1)^2 held at the end
        { 0.01f, 0.1f, 1.0f, 104.8, 1.0f }, // 100 dB and above reach the end
        { 0.5f, 0.5f, 1.0f, 12.764, 0.12764f },
    };

    for (const auto& row : rows)
    {
        const auto level = GainReductionNeedle::levelDb (row.meanInput, row.meanOutput);
        // The tolerance is 0.1 % of the expected level, but never below 0.001 dB; for example,
        // 42.4 dB allows 0.0424.
        EXPECT_NEAR (level, row.levelDb, 0.001 * std::max (1.0, std::abs (row.levelDb))) << row.meanInput << ", " << row.meanOutput;

        // The target is taken from the measured level, not from the table's level, so each row
        // tests both functions in a chain.
        const auto target = GainReductionNeedle::target (level, row.exponent);

        if (std::isnan (row.target))
            EXPECT_TRUE (std::isnan (target));
        else
            EXPECT_NEAR (target, row.target, 0.0005f) << row.meanInput << ", " << row.meanOutput;
    }

    EXPECT_FLOAT_EQ (GainReductionNeedle::exponentFor (0.05f, 1.0f), 0.255f);
    EXPECT_FLOAT_EQ (GainReductionNeedle::exponentFor (2.0f, 0.0f), 2.2f);
}

TEST (GainReductionNeedle, RampStepsGrowWithTheDistance)
{
    struct Row
    {
        double sampleRate;
        float distance;
        int steps;
    };

    const Row rows[] {
        { 44100.0, 0.0f, 5 },
        { 44100.0, 0.106907f, 13 },
        { 44100.0, 0.5f, 39 },
        { 44100.0, 1.0f, 73 },
        { 48000.0, 0.0f, 6 },
        { 48000.0, 1.0f, 80 },
    };

    // The two readings sit evenly around 0.2, so the gap between them is exactly the row's
    // distance.
    for (const auto& row : rows)
        EXPECT_EQ (GainReductionNeedle::rampSteps (0.2f + row.distance * 0.5f, 0.2f - row.distance * 0.5f, row.sampleRate), row.steps)
            << row.sampleRate << " Hz, distance " << row.distance;

    EXPECT_EQ (GainReductionNeedle::rampSteps (0.5f, std::numeric_limits<float>::quiet_NaN(), 48000.0), 0);
}

TEST (GainReductionNeedle, EachBlockClosesOneStepOfTheDistanceAndRestsAtOne)
{
    GainReductionNeedle needle;
    // A prepared needle starts at rest at 1, both as its shown value and as its last target.
    EXPECT_EQ (needle.prepare (44100.0), 1.0f);
    EXPECT_EQ (needle.getLastTarget(), 1.0f);

    // Target about 0.8035 from 1: distance 0.1965 gives 17 steps at 44.1 kHz.
    const auto steps = GainReductionNeedle::rampSteps (0.8035f, 1.0f, 44100.0);
    auto shown = needle.update (0.1f, 0.1f, 0.255f, 1.0f, 44100.0);
    // The first block closes exactly one step's share of the distance from 1 toward the new
    // target.
    EXPECT_NEAR (shown, 1.0f - (1.0f - needle.getLastTarget()) / (float) steps, 1.0e-6f);

    // Silence in: the needle heads back to 1 over the steps of the last ramp.
    for (int i = 0; i < 100; ++i)
        shown = needle.update (0.0f, 0.0f, 0.255f, shown, 44100.0);

    EXPECT_EQ (shown, 1.0f);
    EXPECT_EQ (needle.park(), 1.0f);
}
