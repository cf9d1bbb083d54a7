#pragma once

// The engine's one network shape: an LSTM layer of 40 units with 1, 2 or 3 inputs followed by a
// dense layer from 40 values to one output. All data is inline. The cell and hidden states are
// stored unit by unit. The four gates' arrays and each hidden value's recurrent weights hold 160
// gate values (gateIndex): the units in blocks of 16, 16 and 8, each block's four gates side by
// side, so that a vector of any width holds one gate of consecutive units, or sixteen wide the two
// halves of the last block. In a network the layer starts on a cache line, and so do all its
// arrays but inputWeights and inputSums (their lengths add up to whole lines): with rows of 640
// bytes, no vector load of the one-input step straddles two lines.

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

constexpr int numGateValues = numGates * numUnits;

// The units' blocks in the gate arrays: units 0-15, 16-31 and 32-39. The functions are inlined
// wherever they are called, so that an object built for a wider instruction set keeps no copy of
// its own that the linker could choose for every caller.
constexpr int blockSize = 16;

[[gnu::always_inline]] constexpr int blockStart (int unit) noexcept
{
    return unit - unit % blockSize;
}

[[gnu::always_inline]] constexpr int unitsInBlock (int unit) noexcept
{
    return blockStart (unit) + blockSize <= numUnits ? blockSize : numUnits - blockStart (unit);
}

/** Where the gate arrays hold unit u of gate G. */
[[gnu::always_inline]] constexpr int gateIndex (int gate, int unit) noexcept
{
    return numGates * blockStart (unit) + gate * unitsInBlock (unit) + unit - blockStart (unit);
}

/** The gate whose values are at index i of the gate arrays. */
[[gnu::always_inline]] constexpr int gateAt (int index) noexcept
{
    const int start = index / (numGates * blockSize) * blockSize;
    const int size = unitsInBlock (start);
    return (index - numGates * start) / size;
}
} // namespace lstmShape

//==============================================================================
/** Chooses the constructor for memory known to hold only zero bytes, such as pages fresh from the
    system: it gives the same starting values as the default constructor (every value 0) without
    writing them, so that pages which nothing else uses are never touched. In any other memory
    the default constructor is the one to use.
*/
struct InZeroedMemory
{
    explicit InZeroedMemory() = default;
};

inline constexpr InZeroedMemory inZeroedMemory {};

//==============================================================================
template <int numInputs>
struct LstmLayer
{
    static_assert (numInputs >= 1 && numInputs <= 3, "a layer takes one to three inputs");

    static constexpr int numUnits = lstmShape::numUnits;
    static constexpr int numGates = lstmShape::numGates;

    /** Every weight, bias, state and scratch value 0. */
    LstmLayer() noexcept
        : hiddenState(), inputWeights(), inputSums(), firstInputWeights(), recurrentWeights(), gateBias(), gateValues(), cellState()
    {
    }

    explicit LstmLayer (InZeroedMemory) noexcept {}

    /** One time step on the first numInputs lanes of a four-lane input frame: updates cellState
        and hiddenState. Runs the widest step the processor has (stepWidth); every width gives
        bit for bit the same results.
    */
    void forward (const float* inputFrame) noexcept;

    void forwardFourWide (const float* inputFrame) noexcept;
    void forwardEightWide (const float* inputFrame) noexcept; // needs AVX
    void forwardSixteenWide (const float* inputFrame) noexcept; // needs AVX-512F

    /** One time step of two layers that hold the same weights (hasSameWeights), each on its own
        state and input frame: bit for bit a forward call on each, with every weight loaded once
        for both and the two steps' waits filled by each other. Reads the weights from first.
    */
    static void forwardShared (LstmLayer& first, const float* firstFrame, LstmLayer& second, const float* secondFrame) noexcept;

    static void forwardSharedFourWide (LstmLayer&, const float*, LstmLayer&, const float*) noexcept;
    static void forwardSharedEightWide (LstmLayer&, const float*, LstmLayer&, const float*) noexcept; // needs AVX
    static void forwardSharedSixteenWide (LstmLayer&, const float*, LstmLayer&, const float*) noexcept; // needs AVX-512F

    /** Whether every weight and bias a step reads has the same bits in both layers. */
    bool hasSameWeights (const LstmLayer& other) const noexcept;

    static constexpr int numGateValues = lstmShape::numGateValues; // the gate arrays' length, gateIndex order

    alignas (32) float hiddenState[numUnits];
    alignas (32) float inputWeights[numGates][numInputs][numUnits];
    alignas (32) float inputSums[numUnits]; // scratch: the input term with two or three inputs
    alignas (32) float firstInputWeights[numGateValues]; // inputWeights[G][0] again, read by the one-input step
    alignas (32) float recurrentWeights[numUnits][numGateValues]; // [j][gateIndex (G, u)] multiplies h[j] into unit u of gate G
    alignas (32) float gateBias[numGateValues]; // the sum of the text's two bias tensors
    alignas (32) float gateValues[numGateValues]; // scratch: f, i, o activations and the candidate's recurrent sum
    alignas (32) float cellState[numUnits];
};

/** The floats per vector of the widest step this processor runs: 16 with AVX-512F, 8 with AVX,
    otherwise 4 (simd::widestWidth).
*/
int stepWidth() noexcept;

//==============================================================================
struct DenseLayer
{
    /** Bias and weights 0. */
    DenseLayer() noexcept : bias(), weights() {}

    explicit DenseLayer (InZeroedMemory) noexcept {}

    /** The one output for 40 input values: four lane sums over the ten groups, reduced as
        ((s1 + s3) + (s0 + s2)) + bias.
    */
    float forward (const float* input) const noexcept;

    alignas (16) float bias[lstmShape::frameSize]; // the bias in lane 0; the other lanes stay 0
    alignas (16) float weights[lstmShape::numUnits];
};

//==============================================================================
template <int numInputs>
struct LstmNetwork
{
    /** Input frame, weights, biases and states 0. */
    LstmNetwork() noexcept : inputFrame(), lstm(), dense() {}

    explicit LstmNetwork (InZeroedMemory zeroed) noexcept : lstm (zeroed), dense (zeroed) {}

    /** One step on the current inputFrame through the LSTM layer and the dense layer. */
    float step() noexcept;

    /** One step of two networks whose LSTM layers hold the same weights, each on its own
        inputFrame: each output as its step() would give it.
    */
    static void stepShared (LstmNetwork& first, float& firstOutput, LstmNetwork& second, float& secondOutput) noexcept;

    /** One input: out[i] = step() + in[i] with in[i] in every lane of inputFrame, for each sample
        in turn, bit for bit; in and out may be the same buffer. Sixteen wide, a block of more than
        one sample overlaps neighbouring steps.
    */
    void process (const float* in, float* out, int numSamples) noexcept;

    void processSixteenWide (const float* in, float* out, int numSamples) noexcept; // needs AVX-512F; one input

    /** One input, two networks whose LSTM layers hold the same weights: bit for bit
        first.process (firstIn, firstOut, numSamples), then second.process (secondIn, secondOut,
        numSamples), with the two stepped together (stepShared). Each sample's two inputs are read
        before its two outputs are written. Sixteen wide, a block of more than one sample overlaps
        neighbouring steps.
    */
    static void processShared (LstmNetwork& first, const float* firstIn, float* firstOut, LstmNetwork& second, const float* secondIn, float* secondOut, int numSamples) noexcept;

    static void processSharedSixteenWide (LstmNetwork&, const float*, float*, LstmNetwork&, const float*, float*, int) noexcept; // needs AVX-512F; one input

    // One input: the sample in all four lanes. Two or three: the inputs in the first lanes, the
    // remaining lanes 0 and never written.
    alignas (16) float inputFrame[lstmShape::frameSize];
    alignas (64) LstmLayer<numInputs> lstm; // on a cache line: see the top of this file
    DenseLayer dense;
};

// The blocks exist for one input only.
template <>
void LstmNetwork<1>::process (const float* in, float* out, int numSamples) noexcept;

template <>
void LstmNetwork<1>::processSixteenWide (const float* in, float* out, int numSamples) noexcept;

template <>
void LstmNetwork<1>::processShared (LstmNetwork& first, const float* firstIn, float* firstOut, LstmNetwork& second, const float* secondIn, float* secondOut, int numSamples) noexcept;

template <>
void LstmNetwork<1>::processSharedSixteenWide (LstmNetwork&, const float*, float*, LstmNetwork&, const float*, float*, int) noexcept;
