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
// need only the leading vectors 0, 2, 3, 5, 7 and 8: those accumulators take their last hidden
// inputs first, and those units are updated while the trailing vectors 1, 4, 6 and 9 sum over all
// hidden values, their work spread between the levels of the update's chain of dependent
// operations. Units 16-39 follow, then the next sample's leading sums over the new hidden values
// 0-15. Every accumulator still sums its hidden values in ascending order from 0, every value
// sees the operations of forward, and the state, scratch and input frame end as the sample loop
// leaves them. Vector 7 holds output gates (sigmoid) and candidates (tanh): it takes both in one
// activation. The cells and hidden values go eight units at a time.
namespace
{
using V = SixteenWide;
using Vec = V::Vec;
using lstmStep::forEachIndex;

constexpr int numVectors = lstmStep::Cover<V>::numVectors;
constexpr int numUnits = lstmShape::numUnits;

// Keeps an accumulator's update in this place of the order: the compiler would otherwise gather
// each accumulator's updates into one long chain.
void keepInPlace (Vec& v) noexcept
{
    asm volatile(""
                 : "+v"(v));
}

// Adds recurrentWeights[j] * h[j] for j from first to last - 1 to the listed accumulators.
template <int first, int last, int... v>
[[gnu::always_inline]] inline void addHiddenTerms (const LstmLayer<1>& layer, Vec* sums) noexcept
{
    for (int j = first; j < last; ++j)
    {
        const float* row = &layer.recurrentWeights[j][0][0];
        const auto h = V::broadcast (layer.hiddenState[j]);
        ((sums[v] = V::add (sums[v], V::mul (V::load (row + v * V::width), h))), ...);
    }
}

// The same for one hidden value given in every lane of h.
template <int... v>
[[gnu::always_inline]] inline void addHiddenTerm (const LstmLayer<1>& layer, Vec* sums, int j, Vec h) noexcept
{
    const float* row = &layer.recurrentWeights[j][0][0];
    ((sums[v] = V::add (sums[v], V::mul (V::load (row + v * V::width), h))), ...);
}

template <int... v>
[[gnu::always_inline]] inline void addHiddenTerm (const LstmLayer<1>& layer, Vec* sums, int j) noexcept
{
    const float* row = &layer.recurrentWeights[j][0][0];
    const auto h = V::broadcast (layer.hiddenState[j]);
    ((sums[v] = V::add (sums[v], V::mul (V::load (row + v * V::width), h))), ...);
    (keepInPlace (sums[v]), ...);
}

// z = (sum + bias) + input term of the listed vectors; the candidate's sums into gateValues.
template <int... v>
[[gnu::always_inline]] inline void finishGates (LstmLayer<1>& layer, const Vec* sums, Vec* gates, Vec x) noexcept
{
    const float* bias = &layer.gateBias[0][0];
    const float* inputWeights = &layer.firstInputWeights[0][0];
    float* gateValues = &layer.gateValues[0][0];

    ((gates[v] = V::add (V::add (sums[v], V::load (bias + v * V::width)), V::mul (V::load (inputWeights + v * V::width), x))), ...);

    forEachIndex<sizeof...(v)> ([&] (auto k)
                                {
                                    constexpr int index[] = { v... };

                                    if constexpr (index[k] >= lstmStep::Cover<V>::firstCandidateVector)
                                        V::store (gateValues + index[k] * V::width, sums[index[k]]); });
}

template <int... v>
[[gnu::always_inline]] inline void storeGates (LstmLayer<1>& layer, const Vec* gates) noexcept
{
    (V::store (&layer.gateValues[0][0] + v * V::width, gates[v]), ...);
}

// The cells go eight units at a time: eight-unit halves of the gate vectors come without a shift
// across the vector, and the eight-wide estimate needs no halves split and joined.
using Half = EightWide;
using HalfVec = Half::Vec;

inline HalfVec lower (Vec v) noexcept
{
    return _mm512_castps512_ps256 (v);
}

inline HalfVec upper (Vec v) noexcept
{
    return _mm256_castpd_ps (_mm512_extractf64x4_pd (_mm512_castps_pd (v), 1));
}

// c = (tanh (g) * i) + (f * c) of the eight units from unit, from memory and back.
[[gnu::always_inline]] inline HalfVec newCell (LstmLayer<1>& layer, HalfVec f, HalfVec i, HalfVec g, int unit) noexcept
{
    const auto kept = Half::mul (f, Half::load (layer.cellState + unit));
    const auto cell = Half::add (Half::mul (g, i), kept);
    Half::store (layer.cellState + unit, cell);
    return cell;
}

// The update of units 0-15 as levels of one chain: the activation of the leading vectors, the
// cells, their tanh and the hidden values.
struct LeadingUnits
{
    LeadingUnits (LstmLayer<1>& layerToUpdate, Vec* gatesToUse) noexcept : layer (layerToUpdate), gates (gatesToUse) {}

    static constexpr int numGateLevels = lstmStep::Activation<V, 4, 1, 1>::numLevels;
    static constexpr int numLevels = numGateLevels + 1 + lstmStep::Activation<Half, 0, 2>::numLevels + 1;

    template <int level>
    [[gnu::always_inline]] inline void run() noexcept
    {
        if constexpr (level == 0)
        {
            gateBatch.z[0] = gates[0];
            gateBatch.z[1] = gates[2];
            gateBatch.z[2] = gates[3];
            gateBatch.z[3] = gates[5];
            gateBatch.z[4] = gates[8];
            gateBatch.z[5] = gates[7];
        }

        if constexpr (level < numGateLevels)
        {
            gateBatch.template run<level>();
        }
        else if constexpr (level == numGateLevels)
        {
            gates[0] = gateBatch.z[0];
            gates[2] = gateBatch.z[1];
            gates[3] = gateBatch.z[2];
            gates[5] = gateBatch.z[3];
            gates[8] = gateBatch.z[4];
            gates[7] = gateBatch.z[5];
            storeGates<0, 2, 3, 5> (layer, gates);
            V::storeFirst (&layer.gateValues[0][0] + 7 * V::width, gates[7], 8);
            cellBatch.z[0] = newCell (layer, lower (gates[0]), upper (gates[2]), upper (gates[7]), 0);
            cellBatch.z[1] = newCell (layer, upper (gates[0]), lower (gates[3]), lower (gates[8]), 8);
        }
        else if constexpr (level < numLevels - 1)
        {
            cellBatch.template run<level - numGateLevels - 1>();
        }
        else
        {
            firstHidden = Half::mul (cellBatch.z[0], lower (gates[5]));
            Half::store (layer.hiddenState, firstHidden);
            Half::store (layer.hiddenState + 8, Half::mul (cellBatch.z[1], upper (gates[5])));
        }
    }

    LstmLayer<1>& layer;
    Vec* gates;
    lstmStep::Activation<V, 4, 1, 1> gateBatch;
    lstmStep::Activation<Half, 0, 2> cellBatch;
    HalfVec firstHidden; // hidden values 0-7
};

// Units 16-39 in one go; vectors 2, 3, 7 and 8 were activated with units 0-15.
[[gnu::always_inline]] inline HalfVec updateTrailingUnits (LstmLayer<1>& layer, Vec* gates) noexcept
{
    lstmStep::Batch<V, 4> batch { gates[1], gates[4], gates[6], gates[9] };
    lstmStep::activate<V, 3, 1> (batch);
    gates[1] = batch[0];
    gates[4] = batch[1];
    gates[6] = batch[2];
    gates[9] = batch[3];
    storeGates<1, 4, 6> (layer, gates);

    lstmStep::Batch<Half, 3> cells { newCell (layer, lower (gates[1]), upper (gates[3]), upper (gates[8]), 16),
                                     newCell (layer, upper (gates[1]), lower (gates[4]), lower (gates[9]), 24),
                                     newCell (layer, lower (gates[2]), upper (gates[4]), upper (gates[9]), 32) };
    lstmStep::fastTanh<Half, 3> (cells);
    const auto hidden16 = Half::mul (cells[0], lower (gates[6]));
    Half::store (layer.hiddenState + 16, hidden16);
    Half::store (layer.hiddenState + 24, Half::mul (cells[1], upper (gates[6])));
    Half::store (layer.hiddenState + 32, Half::mul (cells[2], lower (gates[7])));
    return hidden16; // hidden values 16-23
}

void processBlock (LstmNetwork<1>& network, const float* in, float* out, int numSamples) noexcept
{
    auto& layer = network.lstm;
    Vec sums[numVectors], gates[numVectors];

    for (auto& sum : sums)
        sum = V::zero();

    addHiddenTerms<0, 16, 0, 2, 3, 5, 7, 8> (layer, sums);
    auto hidden16 = Half::load (layer.hiddenState + 16);
    float x = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        x = in[i];
        const auto frame = V::broadcast (x);

        // The sums over hidden values 16-39 and 0-15 start from the value still in a register,
        // not read back from its store.
        addHiddenTerm<0, 2, 3, 5, 7, 8> (layer, sums, 16, _mm512_broadcastss_ps (_mm256_castps256_ps128 (hidden16)));
        addHiddenTerms<17, 40, 0, 2, 3, 5, 7, 8> (layer, sums);
        finishGates<0, 2, 3, 5, 7, 8> (layer, sums, gates, frame);

        // The trailing vectors' sums go between the levels of the leading units' update, which wait
        // on each other; the sums over hidden values 0-15 read them before the last level writes
        // the new ones.
        LeadingUnits leading (layer, gates);
        constexpr int numSpread = LeadingUnits::numLevels - 1;

        forEachIndex<LeadingUnits::numLevels> ([&] (auto level)
                                               {
                                                   leading.template run<level>();
                                                   constexpr int first = std::min (level * numUnits / numSpread, numUnits);
                                                   constexpr int last = std::min ((level + 1) * numUnits / numSpread, numUnits);
                                                   forEachIndex<last - first> ([&] (auto j)
                                                                               { addHiddenTerm<1, 4, 6, 9> (layer, sums, first + j); }); });

        finishGates<1, 4, 6, 9> (layer, sums, gates, frame);

        for (auto& sum : sums)
            sum = V::zero();

        hidden16 = updateTrailingUnits (layer, gates);
        addHiddenTerm<0, 2, 3, 5, 7, 8> (layer, sums, 0, _mm512_broadcastss_ps (_mm256_castps256_ps128 (leading.firstHidden)));
        addHiddenTerms<1, 16, 0, 2, 3, 5, 7, 8> (layer, sums); // the next sample's, or unused
        out[i] = lstmStep::denseOutput (network.dense, layer.hiddenState) + x;
    }

    std::fill (std::begin (network.inputFrame), std::end (network.inputFrame), x);
}
} // namespace

template <>
void LstmNetwork<1>::processSixteenWide (const float* in, float* out, int numSamples) noexcept
{
    if (numSamples > 0)
        processBlock (*this, in, out, numSamples);
}
