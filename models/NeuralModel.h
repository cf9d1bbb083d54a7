#pragma once

#include <juce_core/juce_core.h>

#include "LstmNetwork.h"
#include "ModelWeights.h"

#include <cstdint>

//==============================================================================
/**
    One network slot: three networks of the same shape with 1, 2 and 3 inputs, of which a loaded
    model text fills one. The block operations run that network sample by sample and add the input
    back to its output. Everything lives inline (no heap); blocks may be processed in place.

    Not copyable: the processor keeps plain pointers to the slots it runs.
*/
class NeuralModel
{
public:
    /** Input size 1, every other value 0: every weight, bias, state, input and ramp value. */
    NeuralModel() noexcept;

    /** The same starting state in memory known to hold only zero bytes (see InZeroedMemory),
        without writing to it: the zero bytes already read as input size 1 and every value 0.
    */
    explicit NeuralModel (InZeroedMemory) noexcept;

    /** Reads one model text (the whole block is the text) and loads it (see load). Throws the
        JSON reader's exceptions, and std::invalid_argument for a tensor smaller than its shape;
        a text that throws leaves the slot as it was.
    */
    void loadFromJson (const juce::MemoryBlock& modelText);

    /** Stores the input size and places the weights into the network it names; input sizes other
        than 1, 2 and 3 load nothing. The other networks and every state are left as they were.
    */
    void load (const ModelWeights& weights) noexcept;

    /** Clears the hidden and cell state of network1 for input size 1, of network2 otherwise. */
    void reset() noexcept;

    /** Whether the hidden and cell state that reset() clears are finite throughout. */
    bool hasFiniteState() const noexcept;

    /** network1 on each sample. */
    void process (const float* in, float* out, int numSamples) noexcept;

    /** network2 on each sample and a conditioning value; a changed value ramps linearly over the
        block from the last one.
    */
    void process (const float* in, float conditioningValue, float* out, int numSamples) noexcept;

    /** network3 on each sample and two control values. */
    void process (const float* in, float value1, float value2, float* out, int numSamples) noexcept;

    /** The one-input block of two slots over the same number of samples, each on its own
        samples: first.process (firstIn, firstOut, n), then second.process (secondIn, secondOut,
        n), bit for bit. When the two networks hold the same weights, their steps run together;
        the weights are compared once and the answer kept until either slot loads again (the
        weights are written by load alone). Each slot may work in place; the two slots' buffers
        must not overlap each other.
    */
    static void processPair (NeuralModel& first, const float* firstIn, float* firstOut, NeuralModel& second, const float* secondIn, float* secondOut, int numSamples) noexcept;

    /** The same for the two-input block, with each slot's own conditioning value. */
    static void processPair (NeuralModel& first, const float* firstIn, float firstValue, float* firstOut, NeuralModel& second, const float* secondIn, float secondValue, float* secondOut, int numSamples) noexcept;

    /** The input size read from the last text, whatever its value; 1 before any. */
    std::int32_t getInputSize() const noexcept { return (std::int32_t) (inputSizeLessOne + 1u); }

private:
    // Whether network1 (one input) or network2 (two) can step together with that of other: two
    // slots holding the same weights.
    bool canShareSteps (const NeuralModel& other, int numInputs) noexcept;

    struct Comparison
    {
        const NeuralModel* other;
        std::uint64_t loadNumber, otherLoadNumber;
        bool sameWeights;
    };

    //==============================================================================
    // The input size less 1, modulo 2^32: zero bytes read as input size 1, so a slot made in
    // zeroed memory holds its starting input size without a write.
    std::uint32_t inputSizeLessOne;

public:
    float lastConditioningValue; // the value the last two-input block was asked for
    float conditioningStep; // per-sample ramp increment within one two-input block
    bool conditioningRamp; // whether the current two-input block ramps

private:
    // Every load takes a number of its own, so that a remembered comparison with another slot
    // still holds while neither number has changed. Kept ahead of the networks, beside what a load
    // writes anyway, so that loading one network touches no page of the others.
    std::uint64_t loadNumber;
    Comparison comparisons[2]; // network1's, network2's

public:
    LstmNetwork<1> network1;
    LstmNetwork<2> network2;
    LstmNetwork<3> network3;
    float inputs2[2];
    float inputs3[3];

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NeuralModel)
};
