#pragma once

#include "PlainLstm.h"
#include "models/NeuralModel.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

// Shared fixtures of the engine tests: random model texts in the trainer's layout, a plain
// LSTM to compare against (PlainLstm<double>), and small helpers.

namespace testNetworks
{
constexpr int numUnits = 40;
constexpr int numRows = 4 * numUnits; // gate blocks input, forget, candidate, output

/** Uniform floats in [-scale, scale), the same on every platform. */
struct Noise
{
    explicit Noise (std::uint32_t seed) : engine (seed) {}

    float next (float scale) { return scale * ((float) (engine() >> 8) * 0x1.0p-23f - 1.0f); }

    std::mt19937 engine;
};

/** A model text of the table's shapes (members in the format's order) with weights that are
        exact floats in [-scale, scale).
    */
nlohmann::ordered_json makeModelText (int inputSize, std::uint32_t seed, float scale = 0.4f);

/** A model text with only "model_data": { "input_size": value }. */
nlohmann::ordered_json makeHeaderOnly (const nlohmann::ordered_json& inputSize);

juce::MemoryBlock toBlock (const std::string& text);
juce::MemoryBlock toBlock (const nlohmann::ordered_json& modelText);

std::unique_ptr<NeuralModel> loadedModel (const nlohmann::ordered_json& modelText);

/** A signal of audio level: a sine with noise, numSamples long. */
std::vector<float> testSignal (int numSamples, std::uint32_t seed);

/** Byte equality, for arrays and for structs without padding. */
template <typename T>
bool sameBits (const T& a, const T& b)
{
    return std::memcmp (&a, &b, sizeof (T)) == 0;
}

template <typename T>
bool allZero (const T& value)
{
    static const T zero {};
    return sameBits (value, zero);
}

// A layer is arrays of multiples of 32 bytes and a dense layer a 16-byte array and one of 160
// bytes: neither has padding. A network pads behind its input frame, so it is compared by field.
constexpr size_t layerFloats (int n) { return size_t (40 + 4 * n * 40 + 40 + 4 * 40 + 4 * 40 * 40 + 4 * 40 + 4 * 40 + 40); }
static_assert (sizeof (LstmLayer<1>) == sizeof (float) * layerFloats (1));
static_assert (sizeof (LstmLayer<2>) == sizeof (float) * layerFloats (2));
static_assert (sizeof (LstmLayer<3>) == sizeof (float) * layerFloats (3));
static_assert (sizeof (DenseLayer) == sizeof (float) * (4 + 40));

template <int n>
bool sameNetwork (const LstmNetwork<n>& a, const LstmNetwork<n>& b)
{
    return sameBits (a.inputFrame, b.inputFrame) && sameBits (a.lstm, b.lstm) && sameBits (a.dense, b.dense);
}

template <int n>
bool isZeroNetwork (const LstmNetwork<n>& network)
{
    return allZero (network.inputFrame) && allZero (network.lstm) && allZero (network.dense);
}

} // namespace testNetworks
