#include "NeuralModel.h"

#include "ModelLoader.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Integers keep their low 32 bits, booleans give 0 or 1, floating-point values are truncated
// towards zero (saturated where they do not fit: the plain conversion would be undefined);
// any other type is the reader's type error.
std::int32_t readInputSize (const nlohmann::json& document)
{
    // The checked pointer lookup also reports a missing "model_data" or "input_size" as the
    // reader's missing-key error; every other failure is the same as the unchecked lookup's.
    const auto& value = document.at (nlohmann::json::json_pointer ("/model_data/input_size"));

    if (value.is_number_float())
    {
        using limits = std::numeric_limits<std::int32_t>;
        return (std::int32_t) std::clamp (value.get<double>(), (double) limits::min(), (double) limits::max());
    }

    if (value.is_number_integer())
        return (std::int32_t) (std::uint32_t) value.get<std::uint64_t>();

    return value.get<std::int32_t>();
}

template <int numInputs>
void loadNetwork (const nlohmann::json& document, LstmNetwork<numInputs>& network)
{
    const auto& stateDict = document.at ("state_dict");
    loadLstmWeights (stateDict, "rec.", network.lstm);
    loadDenseWeights (stateDict, "lin.", network.dense);
}

template <int numInputs>
void clearState (LstmNetwork<numInputs>& network) noexcept
{
    std::fill (std::begin (network.lstm.hiddenState), std::end (network.lstm.hiddenState), 0.0f);
    std::fill (std::begin (network.lstm.cellState), std::end (network.lstm.cellState), 0.0f);
}

template <int numInputs>
bool stateIsFinite (const LstmNetwork<numInputs>& network) noexcept
{
    const auto finite = [] (float x) { return std::isfinite (x); };
    return std::all_of (std::begin (network.lstm.hiddenState), std::end (network.lstm.hiddenState), finite)
        && std::all_of (std::begin (network.lstm.cellState), std::end (network.lstm.cellState), finite);
}

// Runs the network over the block; setInputs (i, x) fills its input frame for sample x = in[i].
// in[i] is read before out[i] is written, so in and out may be the same buffer.
template <int numInputs, typename SetInputs>
void runBlock (LstmNetwork<numInputs>& network, const float* in, float* out, int numSamples, SetInputs&& setInputs) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = in[i];
        setInputs (i, x);
        out[i] = network.step() + x;
    }
}
} // namespace

//==============================================================================
void NeuralModel::loadFromJson (const juce::MemoryBlock& modelText)
{
    const std::string text (static_cast<const char*> (modelText.getData()), modelText.getSize());
    const auto document = nlohmann::json::parse (text, nullptr, true, false);

    inputSize = readInputSize (document);

    switch (inputSize)
    {
        case 1:
            loadNetwork (document, network1);
            break;
        case 2:
            loadNetwork (document, network2);
            break;
        case 3:
            loadNetwork (document, network3);
            break;
        default:
            break; // stored, nothing loaded: the slot then passes its input through
    }
}

void NeuralModel::reset() noexcept
{
    if (inputSize == 1)
        clearState (network1);
    else
        clearState (network2);
}

bool NeuralModel::hasFiniteState() const noexcept
{
    return inputSize == 1 ? stateIsFinite (network1) : stateIsFinite (network2);
}

void NeuralModel::process (const float* in, float* out, int numSamples) noexcept
{
    auto setInputs = [this] (int, float x)
    {
        std::fill (std::begin (network1.inputFrame), std::end (network1.inputFrame), x);
    };

    runBlock (network1, in, out, numSamples, setInputs);
}

void NeuralModel::process (const float* in, float conditioningValue, float* out, int numSamples) noexcept
{
    const auto last = lastConditioningValue;
    conditioningRamp = conditioningValue != last; // a NaN on either side counts as a change

    if (conditioningRamp && numSamples > 0)
        conditioningStep = (conditioningValue - last) / (float) numSamples;

    // The first sample already moves one step; the last reaches the new value up to rounding.
    auto setInputs = [&] (int i, float x)
    {
        const auto r = conditioningRamp ? ((float) (i + 1) * conditioningStep) + last
                                        : conditioningValue;
        inputs2[0] = x;
        inputs2[1] = r;
        network2.inputFrame[0] = x;
        network2.inputFrame[1] = r;
    };

    runBlock (network2, in, out, numSamples, setInputs);
    lastConditioningValue = conditioningValue;
}

void NeuralModel::process (const float* in, float value1, float value2, float* out, int numSamples) noexcept
{
    auto setInputs = [&] (int, float x)
    {
        inputs3[0] = x;
        inputs3[1] = value1;
        inputs3[2] = value2;
        network3.inputFrame[0] = x;
        network3.inputFrame[1] = value1;
        network3.inputFrame[2] = value2;
    };

    runBlock (network3, in, out, numSamples, setInputs);
}
