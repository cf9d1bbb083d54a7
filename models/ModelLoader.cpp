#include "ModelLoader.h"

#include "ModelTextReader.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using namespace lstmShape;

constexpr int numRows = ModelWeights::numRows;

// The row block of each gate (in the layer's order) within the text's 160 rows.
constexpr int textRowBlock[numGates] = { 1, 0, 3, 2 };

constexpr int textRow (int gate, int unit) noexcept { return numUnits * textRowBlock[gate] + unit; }

using WeightMatrix = std::vector<std::vector<float>>;

[[noreturn]] void throwTooSmall (const std::string& name, const std::string& shape)
{
    throw std::invalid_argument ("tensor '" + name + "' is smaller than its shape " + shape);
}

// The first rows x columns of a two-dimensional tensor.
WeightMatrix readMatrix (const nlohmann::json& stateDict, modelTensors::Tensor tensor, size_t rows, size_t columns)
{
    const std::string name = modelTensors::names[tensor];
    auto matrix = stateDict.at (name).get<WeightMatrix>();

    if (matrix.size() < rows)
        throwTooSmall (name, std::to_string (rows) + " x " + std::to_string (columns));

    matrix.resize (rows);

    for (const auto& row : matrix)
        if (row.size() < columns)
            throwTooSmall (name, std::to_string (rows) + " x " + std::to_string (columns));

    return matrix;
}

// The first size elements of a one-dimensional tensor.
std::vector<float> readVector (const nlohmann::json& stateDict, modelTensors::Tensor tensor, size_t size)
{
    const std::string name = modelTensors::names[tensor];
    auto values = stateDict.at (name).get<std::vector<float>>();

    if (values.size() < size)
        throwTooSmall (name, std::to_string (size));

    return values;
}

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
} // namespace

//==============================================================================
std::unique_ptr<ModelWeights> readModelText (const char* text, size_t size)
{
    auto weights = std::make_unique<ModelWeights>();

    if (! readModelTextDirectly (text, size, *weights))
        readModelDocument (nlohmann::json::parse (text, text + size, nullptr, true, false), *weights);

    return weights;
}

void readModelDocument (const nlohmann::json& document, ModelWeights& weights)
{
    using namespace modelTensors;

    weights.inputSize = readInputSize (document);

    if (! ModelWeights::namesANetwork (weights.inputSize))
        return; // nothing else is read: "state_dict" need not even be there

    const auto& stateDict = document.at ("state_dict");
    const auto input = readMatrix (stateDict, inputWeights, numRows, (size_t) weights.inputSize);
    const auto recurrent = readMatrix (stateDict, recurrentWeights, numRows, numUnits);
    const auto biasIh = readVector (stateDict, inputBias, numRows);
    const auto biasHh = readVector (stateDict, recurrentBias, numRows);
    const auto dense = readMatrix (stateDict, denseWeights, 1, numUnits);
    const auto bias = readVector (stateDict, denseBias, 1);

    for (size_t r = 0; r < numRows; ++r)
    {
        std::copy_n (input[r].begin(), weights.inputSize, weights.inputWeights[r]);
        std::copy_n (recurrent[r].begin(), numUnits, weights.recurrentWeights[r]);
        weights.gateBias[r] = biasIh[r] + biasHh[r]; // single precision, after each was converted
    }

    std::copy_n (dense[0].begin(), numUnits, weights.denseWeights);
    weights.denseBias = bias[0];
}

//==============================================================================
template <int numInputs>
void loadLstmWeights (const ModelWeights& weights, LstmLayer<numInputs>& layer) noexcept
{
    for (int gate = 0; gate < numGates; ++gate)
    {
        for (int unit = 0; unit < numUnits; ++unit)
        {
            const auto row = textRow (gate, unit);
            const auto index = lstmShape::gateIndex (gate, unit);

            for (int k = 0; k < numInputs; ++k)
                layer.inputWeights[gate][k][unit] = weights.inputWeights[row][k];

            layer.firstInputWeights[index] = weights.inputWeights[row][0];
            layer.gateBias[index] = weights.gateBias[row];

            for (int j = 0; j < numUnits; ++j)
                layer.recurrentWeights[j][index] = weights.recurrentWeights[row][j];
        }
    }
}

void loadDenseWeights (const ModelWeights& weights, DenseLayer& layer) noexcept
{
    std::copy (std::begin (weights.denseWeights), std::end (weights.denseWeights), layer.weights);
    layer.bias[0] = weights.denseBias;
}

template void loadLstmWeights (const ModelWeights&, LstmLayer<1>&) noexcept;
template void loadLstmWeights (const ModelWeights&, LstmLayer<2>&) noexcept;
template void loadLstmWeights (const ModelWeights&, LstmLayer<3>&) noexcept;
