// Compiled for AVX-512F; runs only where the processor has it (LstmLayer::forward checks).

#include "LstmStep.h"

#include <iterator>

template <int numInputs>
void LstmLayer<numInputs>::forwardSixteenWide (const float* inputFrame) noexcept
{
    lstmStep::forward<SixteenWide> (*this, inputFrame);
}

template <int numInputs>
void LstmLayer<numInputs>::forwardSharedSixteenWide (LstmLayer& first, const float* firstFrame, LstmLayer& second, const float* secondFrame) noexcept
{
    lstmStep::forwardShared<SixteenWide> (first, firstFrame, second, secondFrame);
}

template void LstmLayer<1>::forwardSixteenWide (const float*) noexcept;
template void LstmLayer<2>::forwardSixteenWide (const float*) noexcept;
template void LstmLayer<3>::forwardSixteenWide (const float*) noexcept;

template void LstmLayer<1>::forwardSharedSixteenWide (LstmLayer&, const float*, LstmLayer&, const float*) noexcept;
template void LstmLayer<2>::forwardSharedSixteenWide (LstmLayer&, const float*, LstmLayer&, const float*) noexcept;
template void LstmLayer<3>::forwardSharedSixteenWide (LstmLayer&, const float*, LstmLayer&, const float*) noexcept;

//==============================================================================
// The one-input block, a step at a time as step() and the sample loop would take it, with the
// work of neighbouring steps overlapped. Each step's gate values are ten vectors, v holding gate
// values 16 v to 16 v + 15 (forget, input, output and candidate gates, 40 units each). Units 0-15
// need only the leading vectors 0, 2, 3, 5, 7 and 8, so their accumulators take their last hidden
// inputs first and those units are updated while the trailing vectors 1, 4, 6 and 9 still sum;
// units 16-39 are updated at the start of the next sample, while its sums over hidden values 0-15
// (already new) run. Every accumulator still sums its hidden values in ascending order from 0,
// every value sees the operations of forward, and the state, scratch and input frame end as the
// sample loop leaves them. Vector 7 holds output gates (sigmoid) and candidates (tanh): it takes
// both in one activation.
namespace
{
using V = SixteenWide;
using Vec = V::Vec;
using lstmStep::forEachIndex;

constexpr int numVectors = lstmStep::Cover<V>::numVectors;

struct OneInputBlock
{
    explicit OneInputBlock (LstmNetwork<1>& networkToRun) noexcept : network (networkToRun), layer (networkToRun.lstm) {}

    LstmNetwork<1>& network;
    LstmLayer<1>& layer;
    Vec sums[numVectors];
    Vec gates[numVectors]; // z, then the activated values

    // Adds recurrentWeights[j] * h[j] for j from first to last - 1 to the listed accumulators.
    template <int first, int last, int... v>
    [[gnu::always_inline]] inline void addHiddenTerms() noexcept
    {
        for (int j = first; j < last; ++j)
        {
            const float* row = &layer.recurrentWeights[j][0][0];
            const auto h = V::broadcast (layer.hiddenState[j]);
            ((sums[v] = V::add (sums[v], V::mul (V::load (row + v * V::width), h))), ...);
        }
    }

    // z = (sum + bias) + input term of the listed vectors; the candidate's sums into gateValues.
    template <int... v>
    [[gnu::always_inline]] inline void finishGates (Vec x) noexcept
    {
        const float* bias = &layer.gateBias[0][0];
        const float* inputWeights = &layer.firstInputWeights[0][0];
        float* gateValues = &layer.gateValues[0][0];

        ((gates[v] = V::add (V::add (sums[v], V::load (bias + v * V::width)), V::mul (V::load (inputWeights + v * V::width), x))), ...);
        (storeCandidateSums<v> (gateValues), ...);
    }

    template <int v>
    [[gnu::always_inline]] inline void storeCandidateSums (float* gateValues) noexcept
    {
        if constexpr (v >= lstmStep::Cover<V>::firstCandidateVector)
            V::store (gateValues + v * V::width, sums[v]);
    }

    // Activates the listed vectors: numSigmoid sigmoid ones, then numTanh tanh ones, then numHalves
    // with sigmoid and tanh halves.
    template <int numSigmoid, int numTanh, int numHalves, int... v>
    [[gnu::always_inline]] inline void activate() noexcept
    {
        constexpr int index[] = { v... };
        lstmStep::Batch<V, sizeof...(v)> batch { gates[v]... };
        lstmStep::activate<V, numSigmoid, numTanh, numHalves> (batch);
        forEachIndex<sizeof...(v)> ([&] (auto k)
                                    { gates[index[k]] = batch[k]; });
    }

    template <int... v>
    [[gnu::always_inline]] inline void storeGates (float* gateValues) noexcept
    {
        (V::store (gateValues + v * V::width, gates[v]), ...);
    }

    // c = (tanh (g) * i) + (f * c) of unit group at unit, n units, from memory and back.
    [[gnu::always_inline]] inline Vec newCell (Vec f, Vec i, Vec g, int unit, int n) noexcept
    {
        const auto kept = V::mul (f, lstmStep::loadLanes<V> (layer.cellState + unit, n));
        const auto cell = V::add (V::mul (g, i), kept);
        lstmStep::storeLanes<V> (layer.cellState + unit, cell, n);
        return cell;
    }

    [[gnu::always_inline]] inline void updateLeadingUnits() noexcept
    {
        activate<4, 1, 1, 0, 2, 3, 5, 8, 7>();

        float* gateValues = &layer.gateValues[0][0];

        storeGates<0, 2, 3, 5> (gateValues);
        V::storeFirst (gateValues + 7 * V::width, gates[7], 8);

        lstmStep::Batch<V, 1> cells { newCell (gates[0], V::slice<8> (gates[2], gates[3]), V::slice<8> (gates[7], gates[8]), 0, 16) };
        lstmStep::fastTanh<V, 1> (cells);
        V::store (layer.hiddenState, V::mul (cells[0], gates[5]));
    }

    [[gnu::always_inline]] inline void updateTrailingUnits() noexcept
    {
        activate<3, 1, 0, 1, 4, 6, 9>();

        float* gateValues = &layer.gateValues[0][0];

        storeGates<1, 4, 6> (gateValues);
        lstmStep::Batch<V, 2> cells { newCell (gates[1], V::slice<8> (gates[3], gates[4]), V::slice<8> (gates[8], gates[9]), 16, 16),
                                      newCell (gates[2], V::slice<8> (gates[4], gates[4]), V::slice<8> (gates[9], gates[9]), 32, 8) };
        lstmStep::fastTanh<V, 2> (cells);
        V::store (layer.hiddenState + 16, V::mul (cells[0], gates[6]));
        V::storeFirst (layer.hiddenState + 32, V::mul (cells[1], gates[7]), 8);
    }

    void process (const float* in, float* out, int numSamples) noexcept
    {
        float previous = 0.0f;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = in[i];

            for (auto& sum : sums)
                sum = V::zero();

            if (i > 0)
                updateTrailingUnits();

            addHiddenTerms<0, 16, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9>();

            if (i > 0)
                out[i - 1] = lstmStep::denseOutput (network.dense, layer.hiddenState) + previous;

            const auto frame = V::broadcast (x);
            addHiddenTerms<16, 40, 0, 2, 3, 5, 7, 8>();
            finishGates<0, 2, 3, 5, 7, 8> (frame);
            addHiddenTerms<16, 40, 1, 4, 6, 9>();
            updateLeadingUnits();
            finishGates<1, 4, 6, 9> (frame);
            previous = x;
        }

        updateTrailingUnits();
        out[numSamples - 1] = lstmStep::denseOutput (network.dense, layer.hiddenState) + previous;
        std::fill (std::begin (network.inputFrame), std::end (network.inputFrame), previous);
    }
};
} // namespace

template <>
void LstmNetwork<1>::processSixteenWide (const float* in, float* out, int numSamples) noexcept
{
    if (numSamples > 0)
        OneInputBlock (*this).process (in, out, numSamples);
}
