#include "PlainLstm.h"
#include "models/NeuralModel.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

// The one-input block of a slot loaded with a random network of the engine's shape, in ns per
// sample, and of two such slots run as a pair, next to a plain scalar single-precision LSTM over
// the same weights (the tests' reference, PlainLstm<float>, compiled here with this target's
// flags). Every pass reads the same bounded input block and writes another, and runs
// with subnormals flushed, as the block callback does: fed its own output, a network saturates
// and its states decay into subnormal numbers, which costs a quarter more time than the plug-in
// ever spends.

namespace
{
constexpr int numUnits = 40;
constexpr int numRows = 4 * numUnits; // gate blocks input, forget, candidate, output
constexpr int blockSize = 512;

// Weights in [-0.3, 0.3). The step has no branch on data, so their values do not change its time.
nlohmann::json randomModelText()
{
    std::mt19937 engine (2024);
    std::uniform_real_distribution<float> weight (-0.3f, 0.3f);

    auto rows = [&] (int numRowsWanted, int numColumns)
    {
        std::vector<std::vector<float>> m ((size_t) numRowsWanted, std::vector<float> ((size_t) numColumns));

        for (auto& row : m)
            for (auto& w : row)
                w = weight (engine);

        return m;
    };

    nlohmann::json text;
    text["model_data"]["input_size"] = 1;
    text["state_dict"] = { { "rec.weight_ih_l0", rows (numRows, 1) },
                           { "rec.weight_hh_l0", rows (numRows, numUnits) },
                           { "rec.bias_ih_l0", rows (1, numRows)[0] },
                           { "rec.bias_hh_l0", rows (1, numRows)[0] },
                           { "lin.weight", rows (1, numUnits) },
                           { "lin.bias", rows (1, 1)[0] } };
    return text;
}

// A sine at about 380 Hz (at 48 kHz) and half level, or its reverse.
std::vector<float> inputBlock (bool reversed = false)
{
    std::vector<float> block (blockSize);

    for (size_t i = 0; i < block.size(); ++i)
        block[i] = 0.5f * std::sin (0.05f * (float) i);

    if (reversed)
        std::reverse (block.begin(), block.end());

    return block;
}

void reportPerSample (benchmark::State& state)
{
    state.counters["per_sample"] = benchmark::Counter ((double) state.iterations() * blockSize,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

//==============================================================================
void slotBlock (benchmark::State& state)
{
    const auto text = randomModelText().dump();
    auto model = std::make_unique<NeuralModel>();
    model->loadFromJson (juce::MemoryBlock (text.data(), text.size()));
    const auto input = inputBlock();
    std::vector<float> output (blockSize);
    const juce::ScopedNoDenormals noDenormals;

    for (auto _ : state)
    {
        model->process (input.data(), output.data(), blockSize);
        benchmark::DoNotOptimize (output.data());
        benchmark::ClobberMemory();
    }

    state.SetLabel (std::to_string (stepWidth()) + " wide");
    reportPerSample (state);
}

// Both channels' one-input blocks as the processor runs them: two slots loaded with the same
// text, their steps taken together. "per_pair" is the time for one sample of each.
void pairBlock (benchmark::State& state)
{
    const auto text = randomModelText().dump();
    auto left = std::make_unique<NeuralModel>();
    auto right = std::make_unique<NeuralModel>();

    for (auto* model : { left.get(), right.get() })
        model->loadFromJson (juce::MemoryBlock (text.data(), text.size()));

    const auto leftInput = inputBlock();
    const auto rightInput = inputBlock (true);
    std::vector<float> leftOutput (blockSize), rightOutput (blockSize);
    const juce::ScopedNoDenormals noDenormals;

    for (auto _ : state)
    {
        NeuralModel::processPair (*left, leftInput.data(), leftOutput.data(), *right, rightInput.data(), rightOutput.data(), blockSize);
        benchmark::DoNotOptimize (leftOutput.data());
        benchmark::DoNotOptimize (rightOutput.data());
        benchmark::ClobberMemory();
    }

    state.counters["per_pair"] = benchmark::Counter ((double) state.iterations() * blockSize,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The one-input block with the step forced to one width.
template <int width>
void stepBlock (benchmark::State& state)
{
    if (stepWidth() < width)
    {
        state.SkipWithError ("not available on this processor");
        return;
    }

    const auto text = randomModelText().dump();
    auto model = std::make_unique<NeuralModel>();
    model->loadFromJson (juce::MemoryBlock (text.data(), text.size()));
    auto& network = model->network1;
    const auto input = inputBlock();
    std::vector<float> output (blockSize);
    const juce::ScopedNoDenormals noDenormals;

    for (auto _ : state)
    {
        for (size_t i = 0; i < input.size(); ++i)
        {
            const auto x = input[i];
            std::fill (std::begin (network.inputFrame), std::end (network.inputFrame), x);

            if constexpr (width == 16)
                network.lstm.forwardSixteenWide (network.inputFrame);
            else if constexpr (width == 8)
                network.lstm.forwardEightWide (network.inputFrame);
            else
                network.lstm.forwardFourWide (network.inputFrame);

            output[i] = x + network.dense.forward (network.lstm.hiddenState);
        }

        benchmark::DoNotOptimize (output.data());
        benchmark::ClobberMemory();
    }

    reportPerSample (state);
}

void scalarBlock (benchmark::State& state)
{
    auto lstm = std::make_unique<testNetworks::PlainLstm<float>> (randomModelText());
    const auto input = inputBlock();
    std::vector<float> output (blockSize);
    const juce::ScopedNoDenormals noDenormals;

    for (auto _ : state)
    {
        for (size_t i = 0; i < input.size(); ++i)
            output[i] = lstm->step (&input[i]) + input[i];

        benchmark::DoNotOptimize (output.data());
        benchmark::ClobberMemory();
    }

    reportPerSample (state);
}
} // namespace

double fastest (const std::vector<double>& runs)
{
    return *std::min_element (runs.begin(), runs.end());
}

// Repeated, with the fastest run next to the median: on a shared machine the fastest is the one
// least disturbed by other work.
void repeated (benchmark::internal::Benchmark* b)
{
    b->Repetitions (7)->ReportAggregatesOnly (true)->ComputeStatistics ("min", fastest);
}

BENCHMARK (slotBlock)->Name ("NeuralModel/OneInputBlock")->Apply (repeated);
BENCHMARK (pairBlock)->Name ("NeuralModel/OneInputPairBlock")->Apply (repeated);
BENCHMARK (stepBlock<4>)->Name ("NeuralModel/FourWideStep")->Apply (repeated);
BENCHMARK (stepBlock<8>)->Name ("NeuralModel/EightWideStep")->Apply (repeated);
BENCHMARK (stepBlock<16>)->Name ("NeuralModel/SixteenWideStep")->Apply (repeated);
BENCHMARK (scalarBlock)->Name ("PlainScalarLstm/OneInputBlock")->Apply (repeated);

BENCHMARK_MAIN();
