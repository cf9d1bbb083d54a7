#pragma once

#include <nlohmann/json.hpp>

#include "LstmNetwork.h"

#include <string>
#include <vector>

// Reading a model text's "state_dict" tensors into the layers. The tensors follow the layout of a
// recurrent module with one LSTM layer: 160 rows in gate blocks input, forget, candidate, output
// (40 rows each), which the layers store as forget, input, output, candidate. Tensors larger than
// their shape have the excess ignored; smaller ones throw std::invalid_argument naming the tensor
// and its shape before anything is read past them. The reader's own exceptions pass unchanged.

using WeightMatrix = std::vector<std::vector<float>>;

/** The transpose of a matrix held as rows; the column count is the length of the first row, and
    every row must have at least that many (std::invalid_argument otherwise).
*/
WeightMatrix transposeWeights (const WeightMatrix& rows);

/** Places transposed input weights (numInputs rows of 160) into inputWeights and firstInputWeights. */
template <int numInputs>
void packInputWeights (LstmLayer<numInputs>& layer, const WeightMatrix& transposedInputWeights);

/** Reads prefix + "weight_ih_l0", "weight_hh_l0", "bias_ih_l0", "bias_hh_l0" into the layer's
    weights and summed biases; the states and scratch fields are left alone.
*/
template <int numInputs>
void loadLstmWeights (const nlohmann::json& stateDict, const std::string& prefix, LstmLayer<numInputs>& layer);

/** Reads prefix + "weight" (1 x 40) and prefix + "bias" (1) into the layer. */
void loadDenseWeights (const nlohmann::json& stateDict, const std::string& prefix, DenseLayer& layer);
