#pragma once

#include "LstmNetwork.h"

#include <cstdint>

// The "state_dict" members that one network is read from, in the order they are read.
namespace modelTensors
{
enum Tensor
{
    inputWeights,
    recurrentWeights,
    inputBias,
    recurrentBias,
    denseWeights,
    denseBias,
    numTensors
};

inline constexpr const char* names[numTensors] { "rec.weight_ih_l0", "rec.weight_hh_l0", "rec.bias_ih_l0", "rec.bias_hh_l0", "lin.weight", "lin.bias" };

// Dimensions of each: two (rows of numbers) or one (numbers).
inline constexpr int dimensions[numTensors] { 2, 2, 1, 1, 2, 1 };
} // namespace modelTensors

//==============================================================================
/**
    A model text as read, before it is placed into a slot: the input size and, when that names a
    network (1, 2 or 3), the tensors of the "state_dict" cut to the network's shape, in the text's
    own row order (gate blocks input, forget, candidate, output; 40 rows each).

    Plain data without padding; a fully read copy is what slots are loaded from, so a slot is
    either loaded whole or left alone.
*/
struct ModelWeights
{
    static constexpr int numRows = lstmShape::numGates * lstmShape::numUnits; // 160
    static constexpr int maxInputs = 3;

    /** Whether an input size names one of the slot's three networks. */
    static constexpr bool namesANetwork (std::int32_t size) noexcept { return size >= 1 && size <= maxInputs; }

    std::int32_t inputSize = 1; // as read, whatever its value
    float inputWeights[numRows][maxInputs] {}; // "weight_ih_l0": [row][input], inputs < inputSize
    float recurrentWeights[numRows][lstmShape::numUnits] {}; // "weight_hh_l0": [row][hidden index]
    float gateBias[numRows] {}; // "bias_ih_l0" + "bias_hh_l0", summed in single precision
    float denseWeights[lstmShape::numUnits] {}; // row 0 of "weight"
    float denseBias = 0.0f; // element 0 of "bias"
};
