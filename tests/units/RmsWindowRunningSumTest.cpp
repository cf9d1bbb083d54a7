#include "RmsWindow.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

// The window's running sum against the slots added up afresh in slot order.

namespace
{
// The same window the plain way: every slot kept, every read summing them all in slot order.
struct InOrderWindow
{
    explicit InOrderWindow (size_t length) : squares (length, 0.0f) {}

    void push (float value)
    {
        squares[next] = value * value;
        next = (next + 1) % squares.size();
    }

    float readFloat() const
    {
        float sum = 0.0f;

        for (auto square : squares)
            sum += square;

        return std::sqrt (sum / static_cast<float> (squares.size()));
    }

    double readDouble() const
    {
        double sum = 0.0;

        for (auto square : squares)
            sum += static_cast<double> (square);

        return std::sqrt (sum / static_cast<double> (squares.size()));
    }

    std::vector<float> squares;
    size_t next = 0;
};

// Block levels of a programme: quiet and loud passages, silences and single peaks.
float blockLevel (juce::Random& random, long long block)
{
    const auto passage = (block / 997) % 4;

    if (passage == 3 && random.nextInt (5) != 0)
        return 0.0f;

    const auto base = passage == 0 ? 0.001f : passage == 1 ? 0.2f
                                                           : 0.9f;
    return base * (0.5f + random.nextFloat()) * (random.nextInt (101) == 0 ? 4.0f : 1.0f);
}

// The window lengths of 300 ms at 44.1 to 96 kHz for blocks of 4096 down to 1 sample.
RmsWindow makeWindow (size_t length)
{
    RmsWindow window;
    window.prepare (1000.0f * static_cast<float> (length), 1.0f, 1); // length x 1000 Hz x 1 ms over blocks of 1
    return window;
}
} // namespace

TEST (RmsWindowRunningSum, ReadsTheInOrderSumWithinOneMillionth)
{
    for (size_t length : { 1, 3, 7, 12, 25, 28, 56, 206, 225, 450 })
    {
        auto window = makeWindow (length);
        ASSERT_EQ (window.getLength(), length);
        InOrderWindow reference (length);
        juce::Random random (static_cast<juce::int64> (length));
        auto worst = 0.0, worstExact = 0.0;

        for (long long block = 0; block < 20000; ++block)
        {
            const auto value = blockLevel (random, block) * (random.nextBool() ? 1.0f : -1.0f);
            window.push (value);
            reference.push (value);

            const auto expected = reference.readFloat();
            const auto actual = window.read();

            if (expected == 0.0f)
                ASSERT_EQ (actual, 0.0f) << "length " << length << ", block " << block;
            else
                worst = std::max (worst, std::abs (static_cast<double> (actual) / static_cast<double> (expected) - 1.0));

            worstExact = std::max (worstExact, std::abs (static_cast<double> (actual) / reference.readDouble() - 1.0));
        }

        // A single-precision sum of many slots is itself off by more than the window: from 450
        // slots (64-sample blocks at 96 kHz) only the exact sum is held to the bound.
        if (length <= 225)
        {
            EXPECT_LE (worst, 1.0e-6) << "length " << length;
        }

        EXPECT_LE (worstExact, 1.0e-6) << "length " << length;
    }
}

TEST (RmsWindowRunningSum, DoesNotDriftOverHoursOfBlocks)
{
    // Two hours of 64-sample blocks at 96 kHz with a window of 450 slots, and a window of
    // one-sample blocks at 96 kHz (28800 slots) over 200 of its lengths: against the exact
    // in-order sum, since a single-precision sum of that many slots is itself further off.
    struct Row
    {
        size_t length;
        long long blocks;
    };

    for (const auto& row : { Row { 450, 10'800'000 }, Row { 28800, 5'760'000 } })
    {
        auto window = makeWindow (row.length);
        InOrderWindow reference (row.length);
        juce::Random random (5);
        auto worst = 0.0;

        for (long long block = 0; block < row.blocks; ++block)
        {
            const auto value = blockLevel (random, block);
            window.push (value);
            reference.push (value);

            // Checked now and then, and at every block of the end.
            if (block % 4099 == 0 || block >= row.blocks - 2000)
            {
                const auto expected = reference.readDouble();

                if (expected == 0.0)
                    ASSERT_EQ (window.read(), 0.0f);
                else
                    worst = std::max (worst, std::abs (static_cast<double> (window.read()) / expected - 1.0));
            }
        }

        EXPECT_LE (worst, 1.0e-6) << "length " << row.length;
    }
}

TEST (RmsWindowRunningSum, SilenceAfterLoudBlocksReadsExactlyZero)
{
    auto window = makeWindow (28);

    for (int i = 0; i < 100; ++i)
        window.push (1.0e3f * static_cast<float> (i % 7) + 0.123f);

    for (int i = 0; i < 27; ++i)
        window.push (0.0f);

    EXPECT_GT (window.read(), 0.0f);

    window.push (0.0f);
    EXPECT_EQ (window.read(), 0.0f);
}

TEST (RmsWindowRunningSum, ValuesBeyondAudioReadFiniteAndLeaveNoTraceOnceGone)
{
    // One value beyond any level of audio among ordinary ones, against the same window fed 0 in
    // its place: while it is in the window the reading is finite and at least its share of the
    // mean; from the push that overwrites its slot on, the two windows read the same bits.
    const auto inf = std::numeric_limits<float>::infinity();
    const auto largest = std::numeric_limits<float>::max();

    struct Case
    {
        float value;
        bool silence; // reads as 0 pushed in its place
    };

    const Case cases[] {
        { 3.0e30f, false }, // its square overflows single precision
        { largest, false },
        { inf, false }, // counts as the largest float
        { -inf, false },
        { 1.0e19f, false }, // its square fits, barely
        { 2.0e6f, false }, // beyond any audio level, far from the limits
        { std::numeric_limits<float>::quiet_NaN(), true },
    };

    for (size_t length : { 1, 4, 25 })
    {
        for (const auto& c : cases)
        {
            auto spiked = makeWindow (length);
            auto clean = makeWindow (length);
            juce::Random random (7);

            for (int i = 0; i < 30; ++i)
            {
                const auto v = 0.3f * random.nextFloat();
                spiked.push (v);
                clean.push (v);
            }

            spiked.push (c.value);
            clean.push (0.0f);

            for (size_t k = 0; k < 2 * length + 3; ++k)
            {
                const auto reading = spiked.read();
                ASSERT_TRUE (std::isfinite (reading)) << c.value << ", length " << length << ", push " << k;

                if (k < length && ! c.silence)
                {
                    const auto magnitude = std::isinf (c.value) ? static_cast<double> (largest) : std::abs (static_cast<double> (c.value));
                    ASSERT_GE (static_cast<double> (reading), (1.0 - 1.0e-6) * magnitude / std::sqrt (static_cast<double> (length)))
                        << c.value << ", length " << length << ", push " << k;
                }
                else
                {
                    ASSERT_EQ (reading, clean.read()) << c.value << ", length " << length << ", push " << k;
                }

                const auto v = 0.3f * random.nextFloat();
                spiked.push (v);
                clean.push (v);
            }
        }
    }
}
