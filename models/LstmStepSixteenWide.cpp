// Compiled for AVX-512F; runs only where the processor has it (LstmLayer::forward checks).

#include "LstmStep.h"

#include <type_traits>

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
// work of neighbouring steps overlapped. Each step's gate values are ten vectors in gateIndex
// order: the forget, input, output and candidate gates of units 0-15 (vectors 0-3), then of units
// 16-31 (4-7), then the forget and input gates of units 32-39 (8) and their output gates and
// candidates (9). Units 0-15 need only the leading vectors 0-3: those accumulators take their last
// hidden inputs first, and those units are updated while the trailing vectors 4-9 take theirs,
// that work spread between the first levels of the update's chain of dependent operations. The
// update of units 16-39 then runs beside the rest of it, two chains overlapping, and the next
// sample's sums over the new hidden values 0-15, of all ten vectors, go between its last levels.
// Every accumulator still sums its hidden values in ascending order from 0, every value sees the
// operations of forward, and the state, scratch and input frame end as the sample loop leaves
// them. Vector 9 holds output gates (sigmoid) and candidates (tanh): it takes both in one
// activation. The cells and hidden values go sixteen units at a time, units 32-39 eight.
//
// Two networks whose layers hold the same weights (a pair) run the same block side by side, each
// on its own input, state and scratch: every weight is loaded once for both, from the first, and
// each network's lanes see the operations of its own block.

// The vectors' places in gateIndex order, and the lanes of units 32-39 in vectors 8 and 9.
constexpr int vectorOf (lstmShape::Gate gate, int unit) noexcept
{
    return lstmShape::gateIndex (gate, unit) / SixteenWide::width;
}

static_assert (vectorOf (lstmShape::forgetGate, 0) == 0 && vectorOf (lstmShape::inputGate, 0) == 1
               && vectorOf (lstmShape::outputGate, 0) == 2 && vectorOf (lstmShape::candidateGate, 0) == 3
               && vectorOf (lstmShape::forgetGate, 16) == 4 && vectorOf (lstmShape::inputGate, 16) == 5
               && vectorOf (lstmShape::outputGate, 16) == 6 && vectorOf (lstmShape::candidateGate, 16) == 7
               && lstmShape::gateIndex (lstmShape::forgetGate, 32) == 8 * 16 && lstmShape::gateIndex (lstmShape::inputGate, 32) == 8 * 16 + 8
               && lstmShape::gateIndex (lstmShape::outputGate, 32) == 9 * 16 && lstmShape::gateIndex (lstmShape::candidateGate, 32) == 9 * 16 + 8);

// Every lambda of the block is inlined into it, so that its vectors stay in registers.
#define BLOCK_INLINE __attribute__ ((always_inline))

namespace
{
using V = SixteenWide;
using Vec = V::Vec;
using lstmStep::forEachIndex;

constexpr int numVectors = lstmStep::Cover<V>::numVectors;

// Keeps an accumulator's update in this place of the order: the compiler would otherwise gather
// each accumulator's updates into one long chain.
void keepInPlace (Vec& v) noexcept
{
    asm volatile(""
                 : "+v"(v));
}

// Units 32-39 go as eight-wide halves of the gate vectors.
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

inline Vec firstLaneEverywhere (Vec v) noexcept
{
    return _mm512_broadcastss_ps (_mm512_castps512_ps128 (v));
}

// c = (tanh (g) * i) + (f * c) of the units from unit, a vector of W of them, from memory and back.
template <typename W>
[[gnu::always_inline]] inline typename W::Vec newCell (LstmLayer<1>& layer, typename W::Vec f, typename W::Vec i, typename W::Vec g, int unit) noexcept
{
    const auto kept = W::mul (f, W::load (layer.cellState + unit));
    const auto cell = W::add (W::mul (g, i), kept);
    W::store (layer.cellState + unit, cell);
    return cell;
}

// The layers of numLayers networks that share their weights, each with its accumulators and gate
// vectors.
template <int numLayers>
struct Layers
{
    using Vectors = Vec[numLayers][numVectors];

    const LstmLayer<1>& weights() const noexcept { return *layers[0]; }

    // Adds recurrentWeights[j] * h[p] to the listed accumulators of every layer p.
    template <int... v>
    [[gnu::always_inline]] inline void addRow (int j, const Vec* h, Vectors& sums) const noexcept
    {
        const float* row = weights().recurrentWeights[j];

        forEachIndex<sizeof...(v)> ([&] (auto k) BLOCK_INLINE
                                    {
                                        constexpr int index[] = { v... };
                                        auto w = V::load (row + index[k] * V::width);

                                        if constexpr (numLayers > 1)
                                            holdInRegister (w);

                                        for (int p = 0; p < numLayers; ++p)
                                            sums[p][index[k]] = V::add (sums[p][index[k]], V::mul (w, h[p])); });
    }

    // The same for hidden value j of every layer, read from its state.
    template <int... v>
    [[gnu::always_inline]] inline void addHiddenTerm (int j, Vectors& sums) const noexcept
    {
        Vec h[numLayers];

        for (int p = 0; p < numLayers; ++p)
            h[p] = V::broadcast (layers[p]->hiddenState[j]);

        addRow<v...> (j, h, sums);
    }

    // The same for j from first to last - 1.
    template <int first, int last, int... v>
    [[gnu::always_inline]] inline void addHiddenTerms (Vectors& sums) const noexcept
    {
        for (int j = first; j < last; ++j)
            addHiddenTerm<v...> (j, sums);
    }

    // One hidden value held in place in the order (see keepInPlace).
    template <int... v>
    [[gnu::always_inline]] inline void addHiddenTermInPlace (int j, Vectors& sums) const noexcept
    {
        addHiddenTerm<v...> (j, sums);

        for (int p = 0; p < numLayers; ++p)
            (keepInPlace (sums[p][v]), ...);
    }

    // Level `level` of numSpread levels' share of the hidden values first to first + count - 1,
    // added to the listed accumulators of every layer: value first from h, still in a register,
    // the others from the state, each held in place.
    template <int first, int count, int numSpread, int level, int... v>
    [[gnu::always_inline]] inline void addSpreadTerms (const Vec* h, Vectors& sums) const noexcept
    {
        constexpr int from = first + level * count / numSpread;
        constexpr int to = first + (level + 1) * count / numSpread;

        forEachIndex<to - from> ([&] (auto j) BLOCK_INLINE
                                 {
                                     if constexpr (from + j == first)
                                         addRow<v...> (first, h, sums);
                                     else
                                         addHiddenTermInPlace<v...> (from + j, sums); });
    }

    // z = (sum + bias) + input term of the listed vectors; the candidate's sums into gateValues.
    template <int... v>
    [[gnu::always_inline]] inline void finishGates (const Vectors& sums, Vectors& gates, const Vec* x) const noexcept
    {
        const float* bias = weights().gateBias;
        const float* inputWeights = weights().firstInputWeights;

        for (int p = 0; p < numLayers; ++p)
        {
            float* gateValues = layers[p]->gateValues;
            ((gates[p][v] = V::add (V::add (sums[p][v], V::load (bias + v * V::width)), V::mul (V::load (inputWeights + v * V::width), x[p]))), ...);

            forEachIndex<sizeof...(v)> ([&] (auto k)
                                        {
                                            constexpr int index[] = { v... };

                                            if constexpr (lstmStep::Cover<V>::holdsCandidates (index[k]))
                                                V::store (gateValues + index[k] * V::width, sums[p][index[k]]); });
        }
    }

    template <int... v>
    [[gnu::always_inline]] inline void storeGates (const Vectors& gates) const noexcept
    {
        for (int p = 0; p < numLayers; ++p)
            (V::store (layers[p]->gateValues + v * V::width, gates[p][v]), ...);
    }

    LstmLayer<1>* layers[numLayers];
};

// The update of a group of units of every layer as levels of one chain of dependent operations:
// the activation of the group's gate vectors, the cells, their tanh and the hidden values. Units
// holds the two batches and the steps between them.
template <typename Units>
struct UnitLevels : Units
{
    using Units::Units;

    static constexpr int numGateLevels = Units::GateBatch::numLevels;
    static constexpr int numLevels = numGateLevels + 1 + Units::CellBatch::numLevels + 1;

    template <int level>
    [[gnu::always_inline]] inline void run() noexcept
    {
        if constexpr (level == 0)
            forEachGate ([] (Vec& gate, Vec& slot)
                         { slot = gate; });

        if constexpr (level < numGateLevels)
        {
            this->gateBatch.template run<level>();
        }
        else if constexpr (level == numGateLevels)
        {
            forEachGate ([] (Vec& gate, Vec& slot)
                         { gate = slot; });
            this->startCells();
        }
        else if constexpr (level < numLevels - 1)
        {
            this->cellBatch.template run<level - numGateLevels - 1>();
        }
        else
        {
            this->finishHidden();
        }
    }

private:
    // f (gate vector, its place in the batch) for the group's vectors of every layer. The batch
    // holds the sigmoid vectors layer by layer, then each further vector of every layer in turn.
    template <typename F>
    [[gnu::always_inline]] inline void forEachGate (F&& f) noexcept
    {
        constexpr int numLayers = Units::layerCount;
        constexpr int numSigmoids = Units::sigmoidCount;

        for (int p = 0; p < numLayers; ++p)
        {
            for (int k = 0; k < (int) std::extent_v<decltype (Units::vectors)>; ++k)
            {
                const int slot = k < numSigmoids ? numSigmoids * p + k : (k * numLayers) + p;
                f (this->gates[p][Units::vectors[k]], this->gateBatch.z[slot]);
            }
        }
    }
};

// Units 0-15: per layer the sigmoid vectors 0, 1 and 2 and the tanh vector 3.
template <int numLayers>
struct LeadingUnits
{
    using Vectors = typename Layers<numLayers>::Vectors;
    using GateBatch = lstmStep::Activation<V, 3 * numLayers, numLayers>;
    using CellBatch = lstmStep::Activation<V, 0, numLayers>;

    LeadingUnits (const Layers<numLayers>& layersToUpdate, Vectors& gatesToUse) noexcept : set (layersToUpdate), gates (gatesToUse) {}

    static constexpr int vectors[] = { 0, 1, 2, 3 };
    static constexpr int sigmoidCount = 3; // the first vectors take the sigmoid
    static constexpr int layerCount = numLayers;

    [[gnu::always_inline]] inline void startCells() noexcept
    {
        set.template storeGates<0, 1, 2> (gates);

        for (int p = 0; p < numLayers; ++p)
        {
            const auto* g = gates[p];
            cellBatch.z[p] = newCell<V> (*set.layers[p], g[0], g[1], g[3], 0);
        }
    }

    [[gnu::always_inline]] inline void finishHidden() noexcept
    {
        for (int p = 0; p < numLayers; ++p)
        {
            firstHidden[p] = V::mul (cellBatch.z[p], gates[p][2]);
            V::store (set.layers[p]->hiddenState, firstHidden[p]);
        }
    }

    const Layers<numLayers>& set;
    Vectors& gates;
    GateBatch gateBatch;
    CellBatch cellBatch;
    Vec firstHidden[numLayers]; // hidden values 0-15
};

// The cells of units 16-31 and 32-39 of every layer, a vector and a half each, one chain.
template <int numLayers>
struct TrailingCells
{
    static constexpr int numLevels = lstmStep::Activation<V, 0, numLayers>::numLevels;

    template <int level>
    [[gnu::always_inline]] inline void run() noexcept
    {
        units16to31.template run<level>();
        units32to39.template run<level>();
    }

    lstmStep::Activation<V, 0, numLayers> units16to31;
    lstmStep::Activation<Half, 0, numLayers> units32to39;
};

// Units 16-39: per layer the sigmoid vectors 4, 5, 6 and 8, the tanh vector 7 and the mixed
// vector 9. Leaves hidden values 16-31 in hidden16.
template <int numLayers>
struct TrailingUnits
{
    using Vectors = typename Layers<numLayers>::Vectors;
    using GateBatch = lstmStep::Activation<V, 4 * numLayers, numLayers, numLayers>;
    using CellBatch = TrailingCells<numLayers>;

    TrailingUnits (const Layers<numLayers>& layersToUpdate, Vectors& gatesToUse, Vec* hidden16ToSet) noexcept
        : set (layersToUpdate), gates (gatesToUse), hidden16 (hidden16ToSet) {}

    static constexpr int vectors[] = { 4, 5, 6, 8, 7, 9 };
    static constexpr int sigmoidCount = 4;
    static constexpr int layerCount = numLayers;

    [[gnu::always_inline]] inline void startCells() noexcept
    {
        set.template storeGates<4, 5, 6, 8> (gates);

        for (int p = 0; p < numLayers; ++p)
        {
            auto& layer = *set.layers[p];
            const auto* g = gates[p];
            V::storeFirst (layer.gateValues + 9 * V::width, g[9], 8);
            cellBatch.units16to31.z[p] = newCell<V> (layer, g[4], g[5], g[7], 16);
            cellBatch.units32to39.z[p] = newCell<Half> (layer, lower (g[8]), upper (g[8]), upper (g[9]), 32);
        }
    }

    [[gnu::always_inline]] inline void finishHidden() noexcept
    {
        for (int p = 0; p < numLayers; ++p)
        {
            auto* hidden = set.layers[p]->hiddenState;
            const auto* g = gates[p];
            hidden16[p] = V::mul (cellBatch.units16to31.z[p], g[6]);
            V::store (hidden + 16, hidden16[p]);
            Half::store (hidden + 32, Half::mul (cellBatch.units32to39.z[p], lower (g[9])));
        }
    }

    const Layers<numLayers>& set;
    Vectors& gates;
    Vec* hidden16;
    GateBatch gateBatch;
    CellBatch cellBatch;
};

// The levels of the leading units' update that run before the trailing units' update starts, for
// one network and for a pair (the fastest on the machines measured).
template <int numLayers>
constexpr int trailingStart = numLayers == 1 ? 13 : 11;

// The block of numLayers networks, network p from in[p] to out[p]. Each sample's inputs are read
// before any of its outputs is written.
template <int numLayers>
void processBlock (LstmNetwork<1>* const (&networks)[numLayers], const float* const (&in)[numLayers], float* const (&out)[numLayers], int numSamples) noexcept
{
    constexpr int start = trailingStart<numLayers>;
    Layers<numLayers> set;

    for (int p = 0; p < numLayers; ++p)
        set.layers[p] = &networks[p]->lstm;

    Vec sums[numLayers][numVectors], gates[numLayers][numVectors];

    for (auto& layerSums : sums)
        for (auto& sum : layerSums)
            sum = V::zero();

    set.template addHiddenTerms<0, 16, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9> (sums);
    Vec hidden16[numLayers];
    float x[numLayers] {};

    for (int p = 0; p < numLayers; ++p)
        hidden16[p] = V::load (set.layers[p]->hiddenState + 16);

    for (int i = 0; i < numSamples; ++i)
    {
        Vec frame[numLayers], h[numLayers];

        for (int p = 0; p < numLayers; ++p)
        {
            x[p] = in[p][i];
            frame[p] = V::broadcast (x[p]);
            h[p] = firstLaneEverywhere (hidden16[p]);
        }

        // The sums over hidden values 16-39 and 0-15 start from the value still in a register,
        // not read back from its store.
        set.template addRow<0, 1, 2, 3> (16, h, sums);
        set.template addHiddenTerms<17, 40, 0, 1, 2, 3> (sums);
        set.template finishGates<0, 1, 2, 3> (sums, gates, frame);

        for (auto& layerSums : sums)
            for (int v = 0; v < 4; ++v)
                layerSums[v] = V::zero();

        UnitLevels<LeadingUnits<numLayers>> leading (set, gates);
        UnitLevels<TrailingUnits<numLayers>> trailing (set, gates, hidden16);
        constexpr int numLevels = decltype (leading)::numLevels;
        static_assert (decltype (trailing)::numLevels == numLevels);

        // The trailing vectors' sums over hidden values 16-39 go between the first levels of the
        // leading units' update; the trailing units' update then runs beside the rest of it.
        forEachIndex<start> ([&] (auto level) BLOCK_INLINE
                             {
                                         leading.template run<level>();
                                         set.template addSpreadTerms<16, 24, start, level, 4, 5, 6, 7, 8, 9> (h, sums); });

        set.template finishGates<4, 5, 6, 7, 8, 9> (sums, gates, frame);

        for (auto& layerSums : sums)
            for (int v = 4; v < 10; ++v)
                layerSums[v] = V::zero();

        forEachIndex<numLevels - start> ([&] (auto level) BLOCK_INLINE
                                         {
                                                     leading.template run<start + level>();
                                                     trailing.template run<level>(); });

        for (int p = 0; p < numLayers; ++p)
            h[p] = firstLaneEverywhere (leading.firstHidden[p]);

        // The next sample's sums over hidden values 0-15 (or unused ones after the last sample) go
        // between the last levels of the trailing units' update.
        forEachIndex<start> ([&] (auto level) BLOCK_INLINE
                             {
                                         trailing.template run<numLevels - start + level>();
                                         set.template addSpreadTerms<0, 16, start, level, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9> (h, sums); });

        for (int p = 0; p < numLayers; ++p)
            out[p][i] = lstmStep::denseOutput (networks[p]->dense, set.layers[p]->hiddenState) + x[p];
    }

    for (int p = 0; p < numLayers; ++p)
        for (auto& value : networks[p]->inputFrame)
            value = x[p];
}
} // namespace

#undef BLOCK_INLINE

template <>
void LstmNetwork<1>::processSixteenWide (const float* in, float* out, int numSamples) noexcept
{
    if (numSamples > 0)
        processBlock<1> ({ this }, { in }, { out }, numSamples);
}

template <>
void LstmNetwork<1>::processSharedSixteenWide (LstmNetwork& first, const float* firstIn, float* firstOut, LstmNetwork& second, const float* secondIn, float* secondOut, int numSamples) noexcept
{
    if (numSamples > 0)
        processBlock<2> ({ &first, &second }, { firstIn, secondIn }, { firstOut, secondOut }, numSamples);
}
