#include "NeuralModel.h"

#include "ModelLoader.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
template <int numInputs>
void loadNetwork (const ModelWeights& weights, LstmNetwork<numInputs>& network) noexcept
{
    loadLstmWeights (weights, network.lstm);
    loadDenseWeights (weights, network.dense);
}

template <int numInputs>
void clearState (LstmNetwork<numInputs>& network) noexcept
{
    std::fill (std::begin (network.lstm.hiddenState), std::end (network.lstm.hiddenState), 0.0f);
    std::fill (std::begin (network.lstm.cellState), std::end (network.lstm.cellState), 0.0f);
}

// Whether no value has the all-ones exponent of an infinity or a NaN. Tested on the bits without
// a branch per value, so that the check (run after every block, often of one sample) vectorises.
template <size_t n>
bool allFinite (const float (&values)[n]) noexcept
{
    constexpr std::uint32_t exponent = 0x7f800000u;
    std::uint32_t nonFinite = 0;

    for (const auto& x : values)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof (bits));
        nonFinite |= (bits & exponent) == exponent ? 1u : 0u;
    }

    return nonFinite == 0;
}

template <int numInputs>
bool stateIsFinite (const LstmNetwork<numInputs>& network) noexcept
{
    return allFinite (network.lstm.hiddenState) && allFinite (network.lstm.cellState);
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

// One block of each of two networks with the same weights, both a step at a time.
template <int numInputs, typename SetFirst, typename SetSecond>
void runSharedBlocks (LstmNetwork<numInputs>& first, const float* firstIn, float* firstOut, SetFirst&& setFirst, LstmNetwork<numInputs>& second, const float* secondIn, float* secondOut, SetSecond&& setSecond, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const auto x1 = firstIn[i];
        const auto x2 = secondIn[i];
        setFirst (i, x1);
        setSecond (i, x2);

        float y1, y2;
        LstmNetwork<numInputs>::stepShared (first, y1, second, y2);
        firstOut[i] = y1 + x1;
        secondOut[i] = y2 + x2;
    }
}

std::atomic<std::uint64_t> lastLoadNumber { 0 };

// Starts a two-input block: a changed value ramps from the last one over the block. The first
// sample already moves one step; the last reaches the new value up to rounding.
auto conditionedInputs (NeuralModel& model, float conditioningValue, int numSamples) noexcept
{
    const auto last = model.lastConditioningValue;
    model.conditioningRamp = conditioningValue != last; // a NaN on either side counts as a change

    if (model.conditioningRamp && numSamples > 0)
        model.conditioningStep = (conditioningValue - last) / (float) numSamples;

    return [&model, last, conditioningValue] (int i, float x)
    {
        const auto r = model.conditioningRamp ? ((float) (i + 1) * model.conditioningStep) + last
                                              : conditioningValue;
        model.inputs2[0] = x;
        model.inputs2[1] = r;
        model.network2.inputFrame[0] = x;
        model.network2.inputFrame[1] = r;
    };
}
} // namespace

//==============================================================================
NeuralModel::NeuralModel() noexcept
    : inputSizeLessOne(),
      lastConditioningValue(),
      conditioningStep(),
      conditioningRamp(),
      loadNumber(),
      comparisons(),
      network1(),
      network2(),
      network3(),
      inputs2(),
      inputs3()
{
}

NeuralModel::NeuralModel (InZeroedMemory zeroed) noexcept
    : network1 (zeroed), network2 (zeroed), network3 (zeroed)
{
    // Whatever this inlines into, the compiler must read the fields from memory (the zero bytes
    // already there) and not take them for unset.
#if defined(__GNUC__)
    asm volatile(""
                 :
                 : "r"(this)
                 : "memory");
#endif
}

//==============================================================================
void NeuralModel::loadFromJson (const juce::MemoryBlock& modelText)
{
    // Read whole before the slot is touched: a faulty text leaves it as it was.
    load (*readModelText (static_cast<const char*> (modelText.getData()), modelText.getSize()));
}

void NeuralModel::load (const ModelWeights& weights) noexcept
{
    loadNumber = lastLoadNumber.fetch_add (1, std::memory_order_relaxed) + 1;
    inputSizeLessOne = (std::uint32_t) weights.inputSize - 1u;

    switch (weights.inputSize)
    {
        case 1:
            loadNetwork (weights, network1);
            break;
        case 2:
            loadNetwork (weights, network2);
            break;
        case 3:
            loadNetwork (weights, network3);
            break;
        default:
            break; // stored, nothing loaded: the slot then passes its input through
    }
}

void NeuralModel::reset() noexcept
{
    if (getInputSize() == 1)
        clearState (network1);
    else
        clearState (network2);
}

bool NeuralModel::hasFiniteState() const noexcept
{
    return getInputSize() == 1 ? stateIsFinite (network1) : stateIsFinite (network2);
}

bool NeuralModel::canShareSteps (const NeuralModel& other, int numInputs) noexcept
{
    // One slot given twice runs its blocks one after the other.
    if (&other == this)
        return false;

    auto& comparison = comparisons[numInputs - 1];

    if (comparison.other != &other || comparison.loadNumber != loadNumber || comparison.otherLoadNumber != other.loadNumber)
    {
        const auto same = numInputs == 1 ? network1.lstm.hasSameWeights (other.network1.lstm)
                                         : network2.lstm.hasSameWeights (other.network2.lstm);
        comparison = { &other, loadNumber, other.loadNumber, same };
    }

    return comparison.sameWeights;
}

void NeuralModel::process (const float* in, float* out, int numSamples) noexcept
{
    network1.process (in, out, numSamples);
}

void NeuralModel::process (const float* in, float conditioningValue, float* out, int numSamples) noexcept
{
    runBlock (network2, in, out, numSamples, conditionedInputs (*this, conditioningValue, numSamples));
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

//==============================================================================
void NeuralModel::processPair (NeuralModel& first, const float* firstIn, float* firstOut, NeuralModel& second, const float* secondIn, float* secondOut, int numSamples) noexcept
{
    if (! first.canShareSteps (second, 1))
    {
        first.process (firstIn, firstOut, numSamples);
        second.process (secondIn, secondOut, numSamples);
        return;
    }

    LstmNetwork<1>::processShared (first.network1, firstIn, firstOut, second.network1, secondIn, secondOut, numSamples);
}

void NeuralModel::processPair (NeuralModel& first, const float* firstIn, float firstValue, float* firstOut, NeuralModel& second, const float* secondIn, float secondValue, float* secondOut, int numSamples) noexcept
{
    if (! first.canShareSteps (second, 2))
    {
        first.process (firstIn, firstValue, firstOut, numSamples);
        second.process (secondIn, secondValue, secondOut, numSamples);
        return;
    }

    runSharedBlocks (first.network2, firstIn, firstOut, conditionedInputs (first, firstValue, numSamples), second.network2, secondIn, secondOut, conditionedInputs (second, secondValue, numSamples), numSamples);

    first.lastConditioningValue = firstValue;
    second.lastConditioningValue = secondValue;
}
