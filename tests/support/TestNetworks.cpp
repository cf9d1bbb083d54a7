/*
 * Builds the engine tests' model texts as ordered JSON with seeded random weights, turns texts
 * into byte blocks, loads them into a NeuralModel, and makes a seeded test signal. One Noise per
 * call feeds every matrix in turn, so each weight depends on the seed and on the order of draws:
 * input weights, recurrent weights, the two biases, dense weights, dense bias. Reordering those
 * lines changes every value made from a given seed.
 */
#include "TestNetworks.h"

#include <cmath>

namespace testNetworks
{
namespace
{
    nlohmann::ordered_json randomMatrix (Noise& noise, int rows, int columns, float scale)
    {
        auto matrix = nlohmann::ordered_json::array();

        for (int r = 0; r < rows; ++r)
        {
            auto row = nlohmann::ordered_json::array();

            for (int j = 0; j < columns; ++j)
                row.push_back (noise.next (scale));

            matrix.push_back (row);
        }

        return matrix;
    }
} // namespace

nlohmann::ordered_json makeModelText (int inputSize, std::uint32_t seed, float scale)
{
    Noise noise (seed);

    nlohmann::ordered_json text;
    text["model_data"] = { { "model", "SimpleRNN" },
                           { "input_size", inputSize },
                           { "skip", 1 },
                           { "output_size", 1 },
                           { "unit_type", "LSTM" },
                           { "num_layers", 1 },
                           { "hidden_size", numUnits },
                           { "bias_fl", true } };

    auto& stateDict = text["state_dict"];
    // Row-major, numRows (160) rows of inputSize values; the recurrent matrix below is 160 by
    // numUnits (40).
    stateDict["rec.weight_ih_l0"] = randomMatrix (noise, numRows, inputSize, scale);
    stateDict["rec.weight_hh_l0"] = randomMatrix (noise, numRows, numUnits, scale);
    // A one-row matrix taken at [0] gives the flat 160-value array a bias needs.
    stateDict["rec.bias_ih_l0"] = randomMatrix (noise, 1, numRows, scale)[0];
    stateDict["rec.bias_hh_l0"] = randomMatrix (noise, 1, numRows, scale)[0];
    stateDict["lin.weight"] = randomMatrix (noise, 1, numUnits, scale);
    stateDict["lin.bias"] = randomMatrix (noise, 1, 1, scale)[0];
    return text;
}

nlohmann::ordered_json makeHeaderOnly (const nlohmann::ordered_json& inputSize)
{
    nlohmann::ordered_json text;
    // Any JSON value is stored as given, so a test can pass a wrong type or range.
    text["model_data"]["input_size"] = inputSize;
    return text;
}

juce::MemoryBlock toBlock (const std::string& text)
{
    return juce::MemoryBlock (text.data(), text.size());
}

juce::MemoryBlock toBlock (const nlohmann::ordered_json& modelText)
{
    return toBlock (modelText.dump());
}

std::unique_ptr<NeuralModel> loadedModel (const nlohmann::ordered_json& modelText)
{
    auto model = std::make_unique<NeuralModel>();
    model->loadFromJson (toBlock (modelText));
    return model;
}

std::vector<float> testSignal (int numSamples, std::uint32_t seed)
{
    Noise noise (seed);
    std::vector<float> signal ((size_t) numSamples);

    // Sine peaks at 0.6 and noise lies in [-0.3, 0.3), so every sample is within (-0.9, 0.9).
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] = 0.6f * (float) std::sin (0.0288 * (double) i) + noise.next (0.3f);

    return signal;
}

} // namespace testNetworks
