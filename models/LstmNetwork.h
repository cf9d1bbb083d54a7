#pragma once

// The engine's one network shape: an LSTM layer of 40 units with 1, 2 or 3 inputs followed by a
// dense layer from 40 values to one output. All data is inline; every array of 40 values is ten
// four-wide groups (units 4m to 4m + 3 form group m).

namespace lstmShape
{
    constexpr int numUnits = 40;
    constexpr int frameSize = 4; // lanes of a network's input frame

    // The order in which the layer stores and computes its gates.
    enum Gate
    {
        forgetGate,
        inputGate,
        outputGate,
        candidateGate,
        numGates
    };
}

//==============================================================================
template <int numInputs>
struct LstmLayer
{
    static_assert (numInputs >= 1 && numInputs <= 3, "a layer takes one to three inputs");

    static constexpr int numUnits = lstmShape::numUnits;
    static constexpr int numGates = lstmShape::numGates;

    /** One time step on the first numInputs lanes of a four-lane input frame: updates cellState
        and hiddenState. Runs the eight-wide step where the processor has it (hasEightWideStep),
        which gives bit for bit the results of the four-wide one.
    */
    void forward (const float* inputFrame) noexcept;

    void forwardFourWide (const float* inputFrame) noexcept;
    void forwardEightWide (const float* inputFrame) noexcept; // needs AVX

    alignas (16) float hiddenState[numUnits] {};
    alignas (16) float inputWeights[numGates][numInputs][numUnits] {};
    alignas (16) float inputSums[numUnits] {};                    // scratch: the input term with two or three inputs
    alignas (16) float firstInputWeights[numGates][numUnits] {};  // inputWeights[G][0] again, read by the one-input step
    alignas (16) float recurrentWeights[numGates][numUnits][numUnits] {}; // [G][j][u] multiplies h[j] into unit u
    alignas (16) float gateBias[numGates][numUnits] {};           // the sum of the text's two bias tensors
    alignas (16) float gateValues[numGates][numUnits] {};         // scratch: f, i, o activations and the candidate's recurrent sum
    alignas (16) float cellState[numUnits] {};
};

/** True when this processor runs the eight-wide step (AVX, checked once at start-up). */
bool hasEightWideStep() noexcept;

//==============================================================================
struct DenseLayer
{
    /** The one output for 40 input values: four lane sums over the ten groups, reduced as
        ((s1 + s3) + (s0 + s2)) + bias.
    */
    float forward (const float* input) const noexcept;

    alignas (16) float bias[lstmShape::frameSize] {}; // the bias in lane 0; the other lanes stay 0
    alignas (16) float weights[lstmShape::numUnits] {};
};

//==============================================================================
template <int numInputs>
struct LstmNetwork
{
    /** One step on the current inputFrame through the LSTM layer and the dense layer. */
    float step() noexcept;

    // One input: the sample in all four lanes. Two or three: the inputs in the first lanes, the
    // remaining lanes 0 and never written.
    alignas (16) float inputFrame[lstmShape::frameSize] {};
    LstmLayer<numInputs> lstm;
    DenseLayer dense;
};
