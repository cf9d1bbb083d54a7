/*
 * Both rows share upAndDown: each one prepares its oversampler for 512-sample blocks before the
 * timed loop, then runs the same seeded stereo block through up and down once per iteration. Every
 * row is repeated seven times, with the fastest run reported beside the aggregates.
 */
#include "HalfBandOversampler.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

// One 2x oversampler's up and down pass over a stereo block of 512 samples, in us per block: the
// framework's juce::dsp::Oversampling<float> next to HalfBandOversampler, which gives its bits.

namespace
{
constexpr int blockSize = 512;
constexpr int numChannels = 2;

juce::AudioBuffer<float> testBlock()
{
    juce::AudioBuffer<float> block (numChannels, blockSize);
    juce::Random random (5);

    // Samples lie in [-0.5, 0.5); the fixed seed gives both rows the same block.
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < blockSize; ++i)
            block.setSample (c, i, random.nextFloat() - 0.5f);

    return block;
}

template <typename Oversampler>
void upAndDown (benchmark::State& state, Oversampler& oversampler)
{
    auto block = testBlock();
    juce::dsp::AudioBlock<float> audio (block);

    for (auto _ : state)
    {
        auto oversampled = oversampler.processSamplesUp (audio);
        benchmark::DoNotOptimize (oversampled.getChannelPointer (0));
        // The down pass writes back into the same block, so each pass runs on the previous pass's
        // output.
        oversampler.processSamplesDown (audio);
        benchmark::ClobberMemory();
    }
}

void framework (benchmark::State& state)
{
    // Factor 1 is a power of two, so this is 2x oversampling, at maximum quality and without
    // integer latency.
    juce::dsp::Oversampling<float> oversampler (numChannels, 1, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, false);
    // This must come before processing; it sizes the buffers for blocks of up to blockSize
    // samples.
    oversampler.initProcessing (blockSize);
    upAndDown (state, oversampler);
}

void ours (benchmark::State& state)
{
    HalfBandOversampler oversampler;
    oversampler.prepare (numChannels, 1, blockSize);
    upAndDown (state, oversampler);
}

double fastest (const std::vector<double>& runs)
{
    return *std::min_element (runs.begin(), runs.end());
}

void repeated (benchmark::internal::Benchmark* b)
{
    b->Repetitions (7)->ReportAggregatesOnly (true)->ComputeStatistics ("min", fastest)->Unit (benchmark::kMicrosecond);
}
} // namespace

BENCHMARK (framework)->Name ("Oversampling/FrameworkUpDown/512")->Apply (repeated);
BENCHMARK (ours)->Name ("Oversampling/HalfBandUpDown/512")->Apply (repeated);

BENCHMARK_MAIN();
