#pragma once

#include <array>
#include <cmath>
#include <stdexcept>
#include <vector>

// Header only, on nothing but nlohmann json's interface and the standard library: the engine
// benchmark times it with its own flags as well (single precision, contraction off).

namespace testNetworks
{
/** The textbook LSTM of one 40-unit layer and its dense output as plain scalar code in the
    precision Real, written from the standard equations and reading the model text's tensors
    directly: gate rows input 0-39, forget 40-79, candidate 80-119, output 120-159; exact tanh and
    logistic sigmoid. Each gate row is one dot product: (the two biases' sum), then the inputs,
    then the hidden values in ascending order.
*/
template <typename Real>
class PlainLstm
{
public:
    static constexpr int numUnits = 40;
    static constexpr int numRows = 4 * numUnits;
    static constexpr int maxInputs = 3;

    /** From a model text (any nlohmann json type) with 1 to 3 inputs. */
    template <typename Json>
    explicit PlainLstm (const Json& modelText)
        : numInputs (modelText.at ("model_data").at ("input_size").template get<int>())
    {
        if (numInputs < 1 || numInputs > maxInputs)
            throw std::out_of_range ("a layer takes one to three inputs");

        const auto& stateDict = modelText.at ("state_dict");
        const auto ih = stateDict.at ("rec.weight_ih_l0").template get<std::vector<std::vector<Real>>>();
        const auto hh = stateDict.at ("rec.weight_hh_l0").template get<std::vector<std::vector<Real>>>();
        const auto bih = stateDict.at ("rec.bias_ih_l0").template get<std::vector<Real>>();
        const auto bhh = stateDict.at ("rec.bias_hh_l0").template get<std::vector<Real>>();

        for (size_t r = 0; r < (size_t) numRows; ++r)
        {
            bias[r] = bih.at (r) + bhh.at (r);

            for (size_t k = 0; k < (size_t) numInputs; ++k)
                inputWeights[r][k] = ih.at (r).at (k);

            for (size_t j = 0; j < (size_t) numUnits; ++j)
                recurrentWeights[r][j] = hh.at (r).at (j);
        }

        const auto lin = stateDict.at ("lin.weight").template get<std::vector<std::vector<Real>>>();

        for (size_t u = 0; u < (size_t) numUnits; ++u)
            denseWeights[u] = lin.at (0).at (u);

        denseBias = stateDict.at ("lin.bias").at (0).template get<Real>();
    }

    /** One step on inputs[0] to inputs[n - 1]: the network's output (the input is not added). */
    Real step (const Real* inputs) noexcept
    {
        std::array<Real, numRows> z;

        for (size_t r = 0; r < (size_t) numRows; ++r)
        {
            Real sum = bias[r];

            for (size_t k = 0; k < (size_t) numInputs; ++k)
                sum += inputWeights[r][k] * inputs[k];

            for (size_t j = 0; j < (size_t) numUnits; ++j)
                sum += recurrentWeights[r][j] * h[j];

            z[r] = sum;
        }

        Real y = denseBias;

        for (size_t u = 0; u < (size_t) numUnits; ++u)
        {
            const auto i = sigmoid (z[u]);
            const auto f = sigmoid (z[u + numUnits]);
            const auto g = std::tanh (z[u + 2 * numUnits]);
            const auto o = sigmoid (z[u + 3 * numUnits]);
            c[u] = f * c[u] + i * g;
            h[u] = o * std::tanh (c[u]);
            y += denseWeights[u] * h[u];
        }

        return y;
    }

private:
    static Real sigmoid (Real z) noexcept { return Real (1) / (Real (1) + std::exp (-z)); }

    int numInputs;
    std::array<std::array<Real, maxInputs>, numRows> inputWeights {};
    std::array<std::array<Real, numUnits>, numRows> recurrentWeights {};
    std::array<Real, numRows> bias {};
    std::array<Real, numUnits> denseWeights {}, h {}, c {};
    Real denseBias {};
};
} // namespace testNetworks
