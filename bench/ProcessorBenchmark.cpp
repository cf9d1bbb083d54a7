#include "BenchmarkMain.h"
#include "GuipluginAudioProcessor.h"
#include "ParameterIds.h"
#include "RmsWindow.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

// The processor's block callback on host-like blocks (buffers that refer to the host's memory),
// stereo, prepared for the block size it is given, at 44.1, 48 and 96 kHz (2x oversampling at the
// first two, none at 96 kHz), over blocks of 1, 32, 512 and 2048 samples, in three settings: the
// defaults (type A, Lo-Fi and soft clipper off), the defaults with Lo-Fi on, and no type on (no
// network runs). The two channels carry different signals. "realtime" is seconds of audio per
// second of one core's time, on every row from that row's time; "ns_per_sample" is the time per
// sample frame.
//
// Spikes: 1-sample blocks at 96 and 192 kHz, the defaults' input with and without 10 ms of
// alternating +-1e30 at the start of every 250 ms (the input stage takes such samples as silence,
// so they no longer reach the meters); and a meter's window alone (RmsWindow, sized for 1-sample
// blocks at those rates), one push and one read per block, its values clean or with one whose
// square overflows single precision every half window, so that one is always inside it.

namespace
{
constexpr const char* audioSecondsCounter = "audio_seconds"; // per iteration
constexpr const char* samplesCounter = "samples"; // per iteration

enum Setting
{
    defaults,
    loFiOn,
    noTypeOn,
    spikes // the defaults, with a spike at the start of every 250 ms of input
};

constexpr double spikeSeconds = 0.01;
constexpr double spikePeriodSeconds = 0.25; // shorter than the meters' 300 ms window
constexpr float spikeLevel = 1.0e30f;

// One processor per row, released before the framework shuts down.
std::map<std::tuple<double, int, Setting>, std::unique_ptr<GuipluginAudioProcessor>> processors;

void setParameter (GuipluginAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.getValueTreeState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void processBlock (benchmark::State& state)
{
    const auto sampleRate = static_cast<double> (state.range (0));
    const auto blockSize = static_cast<int> (state.range (1));
    const auto setting = static_cast<Setting> (state.range (2));

    // Made and prepared once per row, outside the timing (construction reads every network text),
    // and kept for the row's later runs.
    auto& processor = processors[{ sampleRate, blockSize, setting }];

    if (processor == nullptr)
    {
        processor = std::make_unique<GuipluginAudioProcessor>();

        if (setting == loFiOn)
            setParameter (*processor, ParameterIds::sm2Button, 1.0f);

        if (setting == noTypeOn)
            setParameter (*processor, ParameterIds::typeAbutton, 0.0f);

        processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);
    }

    // One second of input (whole blocks), handed over block by block: a tone and a little noise
    // on each channel, with another tone and other noise on the right.
    const auto length = std::max (static_cast<int> (sampleRate) / blockSize, 1) * blockSize;
    const double tones[] { 220.0, 331.0 };
    std::vector<float> input[2];
    juce::Random noise (17);

    for (int channel = 0; channel < 2; ++channel)
    {
        input[channel].resize (static_cast<size_t> (length));

        for (int i = 0; i < length; ++i)
            input[channel][(size_t) i] = 0.3f * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * tones[channel] * i / sampleRate))
                                         + 0.02f * (noise.nextFloat() - 0.5f);

        if (setting == spikes)
        {
            const auto period = static_cast<int> (spikePeriodSeconds * sampleRate);
            const auto spikeLength = static_cast<int> (spikeSeconds * sampleRate);

            for (int i = 0; i < length; ++i)
                if (i % period < spikeLength)
                    input[channel][(size_t) i] = i % 2 == 0 ? spikeLevel : -spikeLevel;
        }
    }

    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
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
    state.counters[samplesCounter] = blockSize;
}

// A statistic applies to every counter alike: the min row's own "realtime" would be the
// slowest run's. So the factors are formed here, for each row from its own time (the spread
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
            const auto samples = row.counters.find (samplesCounter);

            if (audioSeconds == row.counters.end() || samples == row.counters.end())
                continue;

            const auto seconds = row.cpu_accumulated_time;
            const auto iterations = static_cast<double> (row.iterations);
            row.counters["realtime"] = seconds > 0.0 ? audioSeconds->second.value * iterations / seconds : 0.0;
            row.counters["ns_per_sample"] = samples->second.value > 0.0 ? seconds * 1.0e9 / (iterations * samples->second.value) : 0.0;

            row.counters.erase (audioSecondsCounter);
            row.counters.erase (samplesCounter);
        }

        ConsoleReporter::ReportRuns (rows);
    }
};

void callbackRows (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "rate", "block", "setting" });

    for (auto setting : { defaults, loFiOn, noTypeOn })
        for (auto rate : { 44100, 48000, 96000 })
            for (auto block : { 1, 32, 512, 2048 })
                b->Args ({ rate, block, setting });
}

void spikeRows (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "rate", "block", "setting" });

    for (auto setting : { defaults, spikes })
        for (auto rate : { 96000, 192000 })
            b->Args ({ rate, 1, setting });
}

//==============================================================================
// One meter's window for 1-sample blocks: a push and a read per block.
void meterWindow (benchmark::State& state)
{
    const auto sampleRate = static_cast<float> (state.range (0));
    const auto withOverflow = state.range (1) != 0;

    RmsWindow window;
    window.prepare (sampleRate, 1.0f, 300);
    const auto length = static_cast<int> (window.getLength());

    // Block levels of a programme, and one whose square overflows every half window.
    std::vector<float> values ((size_t) length);
    juce::Random random (3);

    for (int i = 0; i < length; ++i)
        values[(size_t) i] = 0.2f * random.nextFloat() + (withOverflow && i % (length / 2) == 0 ? 3.0e30f : 0.0f);

    for (auto v : values)
        window.push (v);

    int position = 0;

    for (auto _ : state)
    {
        window.push (values[(size_t) position]);
        benchmark::DoNotOptimize (window.read());
        position = position + 1 == length ? 0 : position + 1;
    }

    state.counters[audioSecondsCounter] = 1.0 / static_cast<double> (sampleRate);
    state.counters[samplesCounter] = 1;
}

// Five runs of each row, the fastest next to the median: on a shared machine the fastest is the
// one least disturbed by other work.
void fastestOfFive (benchmark::internal::Benchmark* b)
{
    b->Unit (benchmark::kMicrosecond)
        ->MinTime (0.2)
        ->Repetitions (5)
        ->ReportAggregatesOnly (true)
        ->ComputeStatistics ("min", [] (const std::vector<double>& v)
                             { return *std::min_element (v.begin(), v.end()); });
}
} // namespace

// Settings: 0 defaults, 1 Lo-Fi on, 2 no type on.
BENCHMARK (processBlock)->Name ("Processor/ProcessBlock")->Apply (callbackRows)->Apply (fastestOfFive);

// Settings: 0 defaults, 3 the defaults with spikes.
BENCHMARK (processBlock)->Name ("Processor/ProcessBlockSpikes")->Apply (spikeRows)->Apply (fastestOfFive);

// overflow: 0 clean, 1 with values whose square overflows.
BENCHMARK (meterWindow)
    ->Name ("Meter/RmsWindowPushRead")
    ->ArgNames ({ "rate", "overflow" })
    ->ArgsProduct ({ { 96000, 192000 }, { 0, 1 } })
    ->Apply (fastestOfFive);

int main (int argc, char** argv)
{
    return runBenchmarkMain (argc, argv, []
                             {
                                 RealtimeReporter reporter;
                                 benchmark::RunSpecifiedBenchmarks (&reporter);
                                 processors.clear(); });
}
