#include "RateReducer.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
juce::dsp::ProcessSpec specAt (double sampleRate)
{
    return { sampleRate, 512, 2 };
}

// Feeds sample i as the value i + 1 (exact in float for these lengths) and returns, for each
// output, the index of the input sample it repeats.
std::vector<int> sourcesOf (RateReducer& reducer, int numSamples, int firstIndex = 0)
{
    std::vector<int> sources;
    sources.reserve (static_cast<size_t> (numSamples));

    for (int i = firstIndex; i < firstIndex + numSamples; ++i)
        sources.push_back (static_cast<int> (reducer.process (static_cast<float> (i + 1))) - 1);

    return sources;
}

RateReducer makeReducer (double sampleRate, double targetRate)
{
    RateReducer reducer;
    reducer.prepare (specAt (sampleRate));
    reducer.setRate (targetRate);
    return reducer;
}
} // namespace

TEST (RateReducer, HoldsEachPeriodsFirstSample)
{
    struct Case
    {
        double sampleRate, targetRate;
        std::vector<std::pair<int, int>> sampleToSource;
    };

    const std::vector<Case> cases {
        // Period 0 passes (counter 0 to 23), period 1 starts at 24 and is held to 47.
        { 48000.0, 2000.0, { { 0, 0 }, { 23, 23 }, { 24, 24 }, { 47, 24 }, { 48, 48 } } },
        // Single-precision time makes index 5 start at 121: the value taken at 96 is held 25 samples.
        { 48000.0, 2000.0, { { 96, 96 }, { 119, 96 }, { 120, 96 }, { 121, 121 }, { 143, 121 }, { 144, 144 } } },
        // Counter 48000 is still in the cycle (index 2000 is taken); the cycle is 48001 samples long.
        { 48000.0, 2000.0, { { 47976, 47952 }, { 47977, 47977 }, { 47999, 47977 }, { 48000, 48000 }, { 48001, 48001 }, { 48024, 48024 }, { 48025, 48025 }, { 48026, 48025 } } },
        { 44100.0, 2000.0, { { 22, 22 }, { 23, 23 }, { 24, 23 }, { 44, 23 }, { 45, 45 } } },
        // 1 Hz: index 0 for the whole cycle, then index 1 at counter 48000, then the cycle restarts.
        { 48000.0, 1.0, { { 0, 0 }, { 47999, 47999 }, { 48000, 48000 }, { 48001, 48001 }, { 60000, 60000 } } },
    };

    for (const auto& c : cases)
    {
        auto reducer = makeReducer (c.sampleRate, c.targetRate);
        const auto sources = sourcesOf (reducer, 60001);

        for (auto [sample, source] : c.sampleToSource)
            EXPECT_EQ (sources[static_cast<size_t> (sample)], source)
                << "fs " << c.sampleRate << ", target " << c.targetRate << ", sample " << sample;
    }
}

TEST (RateReducer, NearlyFullRateRepeatsAboutOneSampleIn105)
{
    auto reducer = makeReducer (44100.0, 43679.0);
    const auto sources = sourcesOf (reducer, 600);

    std::vector<int> repeated;

    for (int i = 0; i < 600; ++i)
        if (sources[static_cast<size_t> (i)] != i)
            repeated.push_back (i);

    EXPECT_EQ (repeated, (std::vector<int> { 105, 210, 315, 420, 524 }));
}

TEST (RateReducer, TargetEqualToSampleRatePassesWithoutCounting)
{
    auto reducer = makeReducer (48000.0, 2000.0);
    sourcesOf (reducer, 10);

    // At the full rate nothing is held and the counter stands still ...
    reducer.prepare (specAt (2000.0));
    const auto passed = sourcesOf (reducer, 1000, 10);

    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (passed[static_cast<size_t> (i)], 10 + i);

    // ... so back at 48000 Hz the counter resumes at 10: period 1 starts 14 samples later.
    reducer.prepare (specAt (48000.0));
    const auto resumed = sourcesOf (reducer, 20, 1010);
    EXPECT_EQ (resumed[13], 1023);
    EXPECT_EQ (resumed[14], 1024);
    EXPECT_EQ (resumed[15], 1024);
}

TEST (RateReducer, SetRateRestartsOnlyOnARealChange)
{
    auto reducer = makeReducer (48000.0, 2000.0);
    sourcesOf (reducer, 30); // holding the sample taken at counter 24

    reducer.setRate (2000.0);
    EXPECT_EQ (sourcesOf (reducer, 1, 30)[0], 24);

    // Restart: period 0 passes again. Rounded time puts the start of period 1 at counter 17.
    reducer.setRate (3000.0);
    const auto sources = sourcesOf (reducer, 19, 100);
    EXPECT_EQ (sources[0], 100);
    EXPECT_EQ (sources[16], 116);
    EXPECT_EQ (sources[17], 117);
    EXPECT_EQ (sources[18], 117);
}
