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
// 48 kHz, none at 96 kHz. The two channels carry different signals. "realtime" is seconds of audio
// per second of one core's time, on every row from that row's time.

namespace
{
constexpr int blockSize = 512;
constexpr const char* audioSecondsCounter = "audio_seconds"; // per iteration

void processBlock (benchmark::State& state)
{
    const auto sampleRate = static_cast<double> (state.range (0));

    // Made and prepared outside the timing: construction reads every network text.
    auto processor = std::make_unique<GuipluginAudioProcessor>();
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);

    // One second of input, handed over block by block: a tone and a little noise on each
    // channel, with another tone and other noise on the right.
    const auto length = static_cast<int> (sampleRate) / blockSize * blockSize;
    const double tones[] { 220.0, 331.0 };
    std::vector<float> input[2];
    juce::Random noise (17);

    for (int channel = 0; channel < 2; ++channel)
    {
        input[channel].resize (static_cast<size_t> (length));

        for (int i = 0; i < length; ++i)
            input[channel][(size_t) i] = 0.3f * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * tones[channel] * i / sampleRate))
                                         + 0.02f * (noise.nextFloat() - 0.5f);
    }

    std::vector<float> left (blockSize), right (blockSize);
    float* channels[] { left.data(), right.data() };
    juce::MidiBuffer midi;
    int position = 0;

    for (auto _ : state)
    {
        std::copy_n (input[0].data() + position, blockSize, left.data());
        std::copy_n (input[1].data() + position, blockSize, right.data());
        position = (position + blockSize) % length;

        juce::AudioBuffer<float> block (channels, 2, blockSize);
        processor->processBlock (block, midi);
        benchmark::DoNotOptimize (left.data());
    }

    state.counters[audioSecondsCounter] = blockSize / sampleRate;
}

// A statistic applies to every counter alike: the min row's own "realtime" would be the
// slowest run's. So the factor is formed here, for each row from its own time (the spread
// rows, where the audio length's spread is 0, show 0).
class RealtimeReporter final : public benchmark::ConsoleReporter
{
public:
    RealtimeReporter() : ConsoleReporter (OO_Tabular) {}

    void ReportRuns (const std::vector<Run>& reports) override
    {
        auto rows = reports;

        for (auto& row : rows)
        {
            const auto audioSeconds = row.counters.find (audioSecondsCounter);

            if (audioSeconds == row.counters.end())
                continue;

            row.counters["realtime"] = row.cpu_accumulated_time > 0.0 ? audioSeconds->second.value * static_cast<double> (row.iterations) / row.cpu_accumulated_time
                                                                      : 0.0;

            row.counters.erase (audioSeconds);
        }

        ConsoleReporter::ReportRuns (rows);
    }
};
} // namespace

// Seven runs, the fastest next to the median: on a shared machine the fastest is the one least
// disturbed by other work.
BENCHMARK (processBlock)
    ->Name ("Processor/ProcessBlock/512")
    ->Arg (48000)
    ->Arg (96000)
    ->Unit (benchmark::kMicrosecond)
    ->Repetitions (7)
    ->ReportAggregatesOnly (true)
    ->ComputeStatistics ("min", [] (const std::vector<double>& v)
                         { return *std::min_element (v.begin(), v.end()); });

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
        RealtimeReporter reporter;
        benchmark::RunSpecifiedBenchmarks (&reporter);
    }

    benchmark::Shutdown();
    juce::File (juce::String (home)).deleteRecursively();
    return 0;
}
