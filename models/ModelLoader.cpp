#include "ModelLoader.h"

#include <stdexcept>

namespace
{
    using namespace lstmShape;

    constexpr int numGateRows = numGates * numUnits; // 160

    // The row block of each gate (in the layer's order) within the text's 160 rows.
    constexpr int textRowBlock[numGates] = { 1, 0, 3, 2 };

    constexpr int textRow (int gate, int unit) noexcept { return numUnits * textRowBlock[gate] + unit; }

    [[noreturn]] void throwTooSmall (const std::string& name, const std::string& shape)
    {
        throw std::invalid_argument ("tensor '" + name + "' is smaller than its shape " + shape);
    }

    // The first rows x columns of a two-dimensional tensor.
    WeightMatrix readMatrix (const nlohmann::json& stateDict, const std::string& name, size_t rows, size_t columns)
    {
        auto matrix = stateDict.at (name).get<WeightMatrix>();

        if (matrix.size() < rows)
            throwTooSmall (name, std::to_string (rows) + " x " + std::to_string (columns));

        matrix.resize (rows);

        for (auto& row : matrix)
        {
            if (row.size() < columns)
                throwTooSmall (name, std::to_string (rows) + " x " + std::to_string (columns));

            row.resize (columns);
        }

        return matrix;
    }

    // The first size elements of a one-dimensional tensor.
    std::vector<float> readVector (const nlohmann::json& stateDict, const std::string& name, size_t size)
    {
        auto values = stateDict.at (name).get<std::vector<float>>();

        if (values.size() < size)
            throwTooSmall (name, std::to_string (size));

        values.resize (size);
        return values;
    }
}

//==============================================================================
WeightMatrix transposeWeights (const WeightMatrix& rows)
{
    const auto numColumns = rows.empty() ? size_t() : rows.front().size();
    WeightMatrix columns (numColumns, std::vector<float> (rows.size()));

    for (size_t r = 0; r < rows.size(); ++r)
    {
        if (rows[r].size() < numColumns)
            throw std::invalid_argument ("transposeWeights: row " + std::to_string (r) + " is shorter than the first");

        for (size_t j = 0; j < numColumns; ++j)
            columns[j][r] = rows[r][j];
    }

    return columns;
}

template <int numInputs>
void packInputWeights (LstmLayer<numInputs>& layer, const WeightMatrix& transposedInputWeights)
{
    for (int gate = 0; gate < numGates; ++gate)
    {
        for (int unit = 0; unit < numUnits; ++unit)
        {
            const auto row = (size_t) textRow (gate, unit);

            for (int k = 0; k < numInputs; ++k)
                layer.inputWeights[gate][k][unit] = transposedInputWeights.at ((size_t) k).at (row);

            layer.firstInputWeights[gate][unit] = transposedInputWeights.at (0).at (row);
        }
    }
}

template <int numInputs>
void loadLstmWeights (const nlohmann::json& stateDict, const std::string& prefix, LstmLayer<numInputs>& layer)
{
    packInputWeights (layer, transposeWeights (readMatrix (stateDict, prefix + "weight_ih_l0", numGateRows, numInputs)));

    const auto recurrent = transposeWeights (readMatrix (stateDict, prefix + "weight_hh_l0", numGateRows, numUnits));

    for (int gate = 0; gate < numGates; ++gate)
        for (int j = 0; j < numUnits; ++j)
            for (int unit = 0; unit < numUnits; ++unit)
                layer.recurrentWeights[gate][j][unit] = recurrent[(size_t) j][(size_t) textRow (gate, unit)];

    // Only the sum is kept, formed in single precision from the converted elements.
    const auto inputBias = readVector (stateDict, prefix + "bias_ih_l0", numGateRows);
    const auto recurrentBias = readVector (stateDict, prefix + "bias_hh_l0", numGateRows);

    for (int gate = 0; gate < numGates; ++gate)
    {
        for (int unit = 0; unit < numUnits; ++unit)
        {
            const auto row = (size_t) textRow (gate, unit);
            layer.gateBias[gate][unit] = inputBias[row] + recurrentBias[row];
        }
    }
}

void loadDenseWeights (const nlohmann::json& stateDict, const std::string& prefix, DenseLayer& layer)
{
    const auto weights = readMatrix (stateDict, prefix + "weight", 1, numUnits);
    std::copy (weights[0].begin(), weights[0].end(), layer.weights);

    layer.bias[0] = readVector (stateDict, prefix + "bias", 1)[0];
}

template void packInputWeights (LstmLayer<1>&, const WeightMatrix&);
template void packInputWeights (LstmLayer<2>&, const WeightMatrix&);
template void packInputWeights (LstmLayer<3>&, const WeightMatrix&);

template void loadLstmWeights (const nlohmann::json&, const std::string&, LstmLayer<1>&);
template void loadLstmWeights (const nlohmann::json&, const std::string&, LstmLayer<2>&);
template void loadLstmWeights (const nlohmann::json&, const std::string&, LstmLayer<3>&);
