/*
 * Sends each LSTM step, and each shared two-layer step, to the four-, eight- or sixteen-wide form
 * that simd::widestWidth reports, then applies each network's own dense layer. With one input,
 * blocks of two or more samples go to the sixteen-wide block paths when available; otherwise each
 * sample is stepped and the dry sample is added to the output. Compile-time checks hold the
 * cache-line layout and the gate-index order.
 */
#include "LstmNetwork.h"

#include "simd/VectorWidth.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>

namespace
{
// True when the network is 64-byte aligned and these five arrays start at multiples of 64 within
// the layer, which itself sits at the network's 64-aligned lstm member.
template <int numInputs>
constexpr bool arraysOnCacheLines() noexcept
{
    using Layer = LstmLayer<numInputs>;
    return alignof (LstmNetwork<numInputs>) == 64
           && offsetof (Layer, firstInputWeights) % 64 == 0
           && offsetof (Layer, recurrentWeights) % 64 == 0
           && offsetof (Layer, gateBias) % 64 == 0
           && offsetof (Layer, gateValues) % 64 == 0
           && offsetof (Layer, cellState) % 64 == 0;
}

// Adding or resizing a member so that one of these arrays leaves its line fails the build for that
// input count.
static_assert (arraysOnCacheLines<1>() && arraysOnCacheLines<2>() && arraysOnCacheLines<3>());

// Every gate value has a place of its own, and gateAt reads its gate back.
constexpr bool gateIndexIsOneToOne() noexcept
{
    bool taken[lstmShape::numGateValues] {};

    for (int gate = 0; gate < lstmShape::numGates; ++gate)
    {
        for (int unit = 0; unit < lstmShape::numUnits; ++unit)
        {
            // For unit 35 of the candidate gate, the block starts at 32 and holds 8 units, so the
            // index is 4*32 + 3*8 + 3 = 155; gateAt(155) gives (155-128)/8 = 3.
            const int index = lstmShape::gateIndex (gate, unit);

            // Because 160 pairs land on distinct indices in 0..159, this also proves that every
            // index is used.
            if (index < 0 || index >= lstmShape::numGateValues || taken[index] || lstmShape::gateAt (index) != gate)
                return false;

            taken[index] = true;
        }
    }

    return true;
}

static_assert (gateIndexIsOneToOne());
} // namespace

int stepWidth() noexcept
{
    return simd::widestWidth();
}

template <int numInputs>
void LstmLayer<numInputs>::forward (const float* inputFrame) noexcept
{
    // Chosen on each call; every width gives identical bits, so only speed changes.
    switch (simd::widestWidth())
    {
        case 16:
            forwardSixteenWide (inputFrame);
            break;
        case 8:
            forwardEightWide (inputFrame);
            break;
        default:
            forwardFourWide (inputFrame);
            break;
    }
}

template <int numInputs>
void LstmLayer<numInputs>::forwardShared (LstmLayer& first, const float* firstFrame, LstmLayer& second, const float* secondFrame) noexcept
{
    switch (simd::widestWidth())
    {
        case 16:
            forwardSharedSixteenWide (first, firstFrame, second, secondFrame);
            break;
        case 8:
            forwardSharedEightWide (first, firstFrame, second, secondFrame);
            break;
        default:
            forwardSharedFourWide (first, firstFrame, second, secondFrame);
            break;
    }
}

template <int numInputs>
bool LstmLayer<numInputs>::hasSameWeights (const LstmLayer& other) const noexcept
{
    // Compares bits, so 0.0 and -0.0 count as different, as the same-bits condition of
    // forwardShared requires.
    const auto same = [] (const auto& a, const auto& b)
    { return std::memcmp (&a, &b, sizeof (a)) == 0; };

    return same (recurrentWeights, other.recurrentWeights)
           && same (inputWeights, other.inputWeights)
           && same (firstInputWeights, other.firstInputWeights)
           && same (gateBias, other.gateBias);
}

template <int numInputs>
float LstmNetwork<numInputs>::step() noexcept
{
    // forward rewrites hiddenState in place before the dense layer reads it.
    lstm.forward (inputFrame);
    return dense.forward (lstm.hiddenState);
}

template <int numInputs>
void LstmNetwork<numInputs>::stepShared (LstmNetwork& first, float& firstOutput, LstmNetwork& second, float& secondOutput) noexcept
{
    // Only the LSTM layers share weights; each dense layer uses its own.
    LstmLayer<numInputs>::forwardShared (first.lstm, first.inputFrame, second.lstm, second.inputFrame);
    firstOutput = first.dense.forward (first.lstm.hiddenState);
    secondOutput = second.dense.forward (second.lstm.hiddenState);
}

template <>
void LstmNetwork<1>::process (const float* in, float* out, int numSamples) noexcept
{
    // A single sample takes the step: the block would also start the sums of a next sample.
    if (simd::widestWidth() == 16 && numSamples > 1)
    {
        processSixteenWide (in, out, numSamples);
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = in[i];
        // The one-input step expects the sample in all four lanes.
        std::fill (std::begin (inputFrame), std::end (inputFrame), x);
        // x is read before out[i] is written, so in and out may alias; a step giving 0.1 on x =
        // 0.5 outputs 0.6.
        out[i] = step() + x;
    }
}

template <>
void LstmNetwork<1>::processShared (LstmNetwork& first, const float* firstIn, float* firstOut, LstmNetwork& second, const float* secondIn, float* secondOut, int numSamples) noexcept
{
    if (simd::widestWidth() == 16 && numSamples > 1)
    {
        processSharedSixteenWide (first, firstIn, firstOut, second, secondIn, secondOut, numSamples);
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        // Reading both inputs first lets one network's output buffer be the other's input.
        const auto x1 = firstIn[i];
        const auto x2 = secondIn[i];
        std::fill (std::begin (first.inputFrame), std::end (first.inputFrame), x1);
        std::fill (std::begin (second.inputFrame), std::end (second.inputFrame), x2);

        float y1, y2;
        stepShared (first, y1, second, y2);
        firstOut[i] = y1 + x1;
        secondOut[i] = y2 + x2;
    }
}

template struct LstmLayer<1>;
template struct LstmLayer<2>;
template struct LstmLayer<3>;

template struct LstmNetwork<1>;
template struct LstmNetwork<2>;
template struct LstmNetwork<3>;
