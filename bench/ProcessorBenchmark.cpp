#include "GuipluginAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

// The processor's block callback on host-like blocks (buffers that refer to the host's memory),
// stereo, 512 samples, default parameters: type A, Lo-Fi and soft clipper off; 2x oversampling at
// 48 kHz, none at 96 kHz. "realtime" is seconds of audio per second of one core's time.

namespace
{
    constexpr int blockSize = 512;

    void processBlock (benchmark::State& state)
    {
        const auto sampleRate = static_cast<double> (state.range (0));

        // Made and prepared outside the timing: construction reads every network text.
        auto processor = std::make_unique<GuipluginAudioProcessor>();
        processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);

        // One second of input, handed over block by block.
        const auto length = static_cast<int> (sampleRate) / blockSize * blockSize;
        std::vector<float> input (static_cast<size_t> (length));

        for (int i = 0; i < length; ++i)
            input[(size_t) i] = 0.3f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * i / sampleRate));

        std::vector<float> left (blockSize), right (blockSize);
        float* channels[] { left.data(), right.data() };
        juce::MidiBuffer midi;
        int position = 0;

        for (auto _ : state)
        {
            std::copy_n (input.data() + position, blockSize, left.data());
            std::copy_n (input.data() + position, blockSize, right.data());
            position = (position + blockSize) % length;

            juce::AudioBuffer<float> block (channels, 2, blockSize);
            processor->processBlock (block, midi);
            benchmark::DoNotOptimize (left.data());
        }

        state.counters["realtime"] = benchmark::Counter (static_cast<double> (state.iterations()) * blockSize / sampleRate,
                                                         benchmark::Counter::kIsRate);
    }
} // namespace

// Seven runs, the fastest next to the median: on a shared machine the fastest is the one least
// disturbed by other work (its "realtime" is the min row's time turned into a factor).
BENCHMARK (processBlock)
    ->Name ("Processor/ProcessBlock/512")
    ->Arg (48000)
    ->Arg (96000)
    ->Unit (benchmark::kMicrosecond)
    ->Repetitions (7)
    ->ReportAggregatesOnly (true)
    ->ComputeStatistics ("min", [] (const std::vector<double>& v) { return *std::min_element (v.begin(), v.end()); });

int main (int argc, char** argv)
{
    // The processor makes its preset folder under the documents folder: keep it out of the
    // user's own.
    std::string home = "/tmp/korvalune-bench-XXXXXX";

    if (::mkdtemp (home.data()) == nullptr)
        return 1;

    ::setenv ("HOME", home.c_str(), 1);

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    {
        juce::ScopedJuceInitialiser_GUI juce; // the parameter state runs a timer
        benchmark::RunSpecifiedBenchmarks();
    }

    benchmark::Shutdown();
    juce::File (juce::String (home)).deleteRecursively();
    return 0;
}
