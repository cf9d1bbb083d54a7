#pragma once

#include "FastActivations.h"
#include "LstmNetwork.h"
#include "simd/VectorOps.h"

#include <algorithm>
#include <limits>
#include <type_traits>
#include <utility>

// The LSTM step and the two approximations, written once for a vector type V of
// simd/VectorOps.h; where 40 units are no whole number of vectors (sixteen wide), V also needs
// loadFirst, storeFirst and slice. Every lane computes its own unit with the same
// operations in the same order, so on one processor any width gives the same bits. The estimate's
// bits depend on the processor's maker (after the Newton step they differ by about 2e-7 relative),
// so results from different machines agree within that, not bit for bit. Include this only from
// the source files that compile VectorOps.h for their width.

// Every part of the step, and every lambda it is written with, is inlined into it, so that its
// batches stay in registers: the compiler's own limits would stop half way.
#define LSTM_STEP_INLINE __attribute__ ((always_inline))

// Everything here has internal linkage (the unnamed namespace), like the vector types it is written
// with: each file that includes it keeps its own copies, compiled for its own width, so that no
// function left out of line (as in an unoptimised build) is shared with an object of another width.
// For the same reason the step calls no function of the standard library.
namespace lstmStep
{
namespace
{
    // The index i as a constant of a type of this file's own.
    template <int i>
    struct Index
    {
        static constexpr int value = i;
        constexpr operator int() const noexcept { return i; }
    };

    constexpr int smaller (int a, int b) noexcept
    {
        return b < a ? b : a;
    }

    // Calls f (Index<i>()) for i from 0 to count - 1, so that f can use i where a constant is needed.
    template <typename F, int... i>
    inline LSTM_STEP_INLINE void forEachIndex (F&& f, std::integer_sequence<int, i...>) noexcept
    {
        (f (Index<i>()), ...);
    }

    template <int count, typename F>
    inline LSTM_STEP_INLINE void forEachIndex (F&& f) noexcept
    {
        forEachIndex (f, std::make_integer_sequence<int, count>());
    }

    // The approximations work on batches of independent vectors, one operation across the whole
    // batch at a time: each evaluation is a chain of some twenty dependent operations, and
    // interleaving them lets the processor overlap the chains.
    template <typename V, int K>
    using Batch = typename V::Vec[K];

    // The odd polynomial and the limit of z of an approximation, and the last step's scale and
    // offset: the result is ((y0 * scale) * q) * t + offset. The scale's bits are what, added as an
    // integer to the bits of a positive normal number, multiplies it by the scale exactly: the sign
    // bit and the exponent lowered by 2 (0x7f000000 for -0.25) or by 1 (0x7f800000 for -0.5), held as
    // the floats with those bits.
    struct Terms
    {
        float bound, c1, c3, c5, c7, scale, scaleBits, offset;
    };

    constexpr Terms sigmoidTerms { activationConstants::sigmoidLimit, activationConstants::sigmoid1, activationConstants::sigmoid3, activationConstants::sigmoid5, activationConstants::sigmoid7, -0.25f, 0x1p127f, 0.5f };
    constexpr Terms tanhTerms { activationConstants::tanhLimit, 1.0f, activationConstants::tanh3, activationConstants::tanh5, activationConstants::tanh7, -0.5f, std::numeric_limits<float>::infinity(), -0.0f };

    // The terms of the approximations as vectors: term t (bound, -bound, c1, c3, c5, c7, scale,
    // scale bits, offset) of the sigmoid, the tanh, and the sigmoid in lanes 0-7 with the tanh in
    // lanes 8-15. Sixteen wide they are read from memory where used, which leaves the registers to
    // the step.
    enum Term
    {
        boundTerm,
        negativeBoundTerm,
        c1Term,
        c3Term,
        c5Term,
        c7Term,
        scaleTerm,
        scaleBitsTerm,
        offsetTerm,
        numTerms
    };

    struct TermTable
    {
        alignas (64) float values[3][numTerms][16];
    };

    constexpr TermTable makeTermTable() noexcept
    {
        TermTable table {};

        for (int kind = 0; kind < 3; ++kind)
        {
            for (int lane = 0; lane < 16; ++lane)
            {
                const auto& c = kind == 0 || (kind == 2 && lane < 8) ? sigmoidTerms : tanhTerms;
                const float values[] = { c.bound, -c.bound, c.c1, c.c3, c.c5, c.c7, c.scale, c.scaleBits, c.offset };

                for (int t = 0; t < numTerms; ++t)
                    table.values[kind][t][lane] = values[t];
            }
        }

        return table;
    }

    inline constexpr TermTable termTable = makeTermTable();

    // Term t for vector k of a batch whose first numSigmoid vectors take the sigmoid, the next
    // numTanh the tanh and the rest the sigmoid in their lower half, the tanh in their upper.
    template <typename V, int numSigmoid, int numTanh, int k>
    inline LSTM_STEP_INLINE typename V::Vec termVector (Term t) noexcept
    {
        constexpr int kind = k < numSigmoid ? 0 : (k < numSigmoid + numTanh ? 1 : 2);

        if constexpr (V::width == 16)
            return V::load (termTable.values[kind][t]);
        else
            return V::broadcast (termTable.values[kind][t][0]);
    }

    // y0 * scale for y0 a positive normal number. Sixteen wide by adding the scale's bits: an integer
    // addition, which leaves the multipliers to the rest of the step, with the product's bits.
    template <typename V>
    inline LSTM_STEP_INLINE typename V::Vec scaled (typename V::Vec y0, typename V::Vec scale, typename V::Vec scaleBits) noexcept
    {
        if constexpr (V::width == 16)
            return V::addBits (y0, scaleBits);
        else
            return V::mul (y0, scale);
    }

    // fastSigmoid of the first numSigmoid vectors of a batch, fastTanh of the next numTanh and,
    // sixteen wide only, the sigmoid in lanes 0-7 and the tanh in lanes 8-15 of the last numHalves, in
    // place in z, one operation across the whole batch at a time. All start alike: z limited to +-bound (a NaN z to +bound), the odd polynomial
    // t = c1 z + c3 z^3 + c5 z^5 + c7 z^7 by Horner's rule in w = z * z, the estimate y0 of
    // 1 / sqrt (s) for s = t * t + 1, and q = s * y0 * y0 - 3 of the Newton step
    // y1 = y0 * (3 - s * y0 * y0) / 2 = -0.5 * y0 * q. Then the sigmoid is 0.5 + 0.5 * t * y1, with
    // t / sqrt (1 + t * t) close to tanh (z / 2), and the tanh t * y1, close to tanh z: both are
    // ((y0 * scale) * q) * t + offset, the sigmoid with scale -0.25 and offset 0.5, the tanh with -0.5
    // and -0 (which leaves every value as it is, a zero's sign included). For the sigmoid this gives
    // the bits of 0.5 - (t * 0.5) * ((y0 * 0.5) * q): scaling by a power of two is exact, and where a
    // product would fall below the normal range, 0.5 absorbs either form. A tanh alone skips the
    // offset. As t is bounded, s is finite and at least 1, so y0 is a positive normal number (see
    // scaled).
    template <typename V, int numSigmoid, int numTanh, int numHalves = 0>
    struct Activation
    {
        static constexpr int size = numSigmoid + numTanh + numHalves;
        static constexpr int numLevels = 10;

        // Level 0 to numLevels - 1 of every vector's chain in turn, so that other work can go
        // between them.
        template <int level>
        inline LSTM_STEP_INLINE void run() noexcept
        {
            // f (k, c) for every k, as a constant, where c (c5Term) is that term for vector k.
            const auto each = [] (auto&& f) LSTM_STEP_INLINE
            { forEachIndex<size> ([&] (auto k) LSTM_STEP_INLINE
                                  { f (k, [] (Term t) LSTM_STEP_INLINE
                                       { return termVector<V, numSigmoid, numTanh, decltype (k)::value> (t); }); }); };

            if constexpr (level == 0)
                each ([&] (auto k, auto c)
                      { z[k] = V::max (V::min (z[k], c (boundTerm)), c (negativeBoundTerm)); });
            else if constexpr (level == 1)
                each ([&] (auto k, auto)
                      { w[k] = V::mul (z[k], z[k]); });
            else if constexpr (level == 2)
                each ([&] (auto k, auto c)
                      { p[k] = V::add (V::mul (w[k], c (c7Term)), c (c5Term)); });
            else if constexpr (level == 3)
                each ([&] (auto k, auto c)
                      { p[k] = V::add (V::mul (p[k], w[k]), c (c3Term)); });
            else if constexpr (level == 4)
                each ([&] (auto k, auto c)
                      { p[k] = V::add (V::mul (p[k], w[k]), c (c1Term)); });
            else if constexpr (level == 5)
                each ([&] (auto k, auto)
                      { z[k] = V::mul (p[k], z[k]); }); // now t
            else if constexpr (level == 6)
                each ([&] (auto k, auto)
                      { p[k] = V::add (V::mul (z[k], z[k]), V::broadcast (1.0f)); }); // now s
            else if constexpr (level == 7)
                each ([&] (auto k, auto)
                      { y0[k] = V::rsqrtEstimate (p[k]); });
            else if constexpr (level == 8)
                each ([&] (auto k, auto)
                      { q[k] = V::add (V::mul (V::mul (p[k], y0[k]), y0[k]), V::broadcast (-3.0f)); });
            else
                each ([&] (auto k, auto c)
                      {
                      const auto result = V::mul (V::mul (scaled<V> (y0[k], c (scaleTerm), c (scaleBitsTerm)), q[k]), z[k]);

                      if constexpr (k >= numSigmoid && k < numSigmoid + numTanh)
                          z[k] = result;
                      else
                          z[k] = V::add (result, c (offsetTerm)); });
        }

        Batch<V, size> z, w, p, y0, q; // z: the values, then the results
    };

    // The whole activation of z in place.
    template <typename V, int numSigmoid, int numTanh, int numHalves = 0>
    inline LSTM_STEP_INLINE void activate (Batch<V, numSigmoid + numTanh + numHalves>& z) noexcept
    {
        Activation<V, numSigmoid, numTanh, numHalves> batch;
        forEachIndex<batch.size> ([&] (auto k) LSTM_STEP_INLINE
                                  { batch.z[k] = z[k]; });
        forEachIndex<batch.numLevels> ([&] (auto level) LSTM_STEP_INLINE
                                       { batch.template run<level>(); });
        forEachIndex<batch.size> ([&] (auto k) LSTM_STEP_INLINE
                                  { z[k] = batch.z[k]; });
    }

    template <typename V, int K>
    inline LSTM_STEP_INLINE void fastSigmoid (Batch<V, K>& z) noexcept
    {
        activate<V, K, 0> (z);
    }

    template <typename V, int K>
    inline LSTM_STEP_INLINE void fastTanh (Batch<V, K>& z) noexcept
    {
        activate<V, 0, K> (z);
    }

    //==============================================================================
    constexpr int numUnits = lstmShape::numUnits;

    // The gate arrays and each hidden value's recurrent weights hold the gates in gateIndex order.
    constexpr int numGateValues = lstmShape::numGateValues;

    // How a width covers the step's arrays.
    template <typename V>
    struct Cover
    {
        static_assert (numGateValues % V::width == 0, "the gates fill whole vectors");
        static constexpr int width = V::width;
        static constexpr int numVectors = numGateValues / width;

        // A vector holds values of sigmoid gates (forget, input, output), of the candidate (tanh), or,
        // sixteen wide, sigmoid values in its lower half and candidate values in its upper half.
        enum Kind
        {
            sigmoidVector,
            tanhVector,
            mixedVector
        };

        static constexpr bool isCandidate (int index) noexcept { return lstmShape::gateAt (index) == lstmShape::candidateGate; }

        static constexpr Kind kindOf (int vector) noexcept
        {
            const int first = vector * width;

            if (! isCandidate (first + width - 1))
                return sigmoidVector;

            return isCandidate (first) ? tanhVector : mixedVector;
        }

        static constexpr bool holdsCandidates (int vector) noexcept { return kindOf (vector) != sigmoidVector; }

        static constexpr int count (Kind kind) noexcept
        {
            int n = 0;

            for (int v = 0; v < numVectors; ++v)
                n += kindOf (v) == kind ? 1 : 0;

            return n;
        }

        static constexpr int numSigmoidVectors = count (sigmoidVector);
        static constexpr int numTanhVectors = count (tanhVector);
        static constexpr int numMixedVectors = count (mixedVector);

        // A vector's place among the others when the sigmoid vectors go first, then the tanh ones,
        // then the mixed ones.
        static constexpr int batchPlace (int vector) noexcept
        {
            int place = 0;

            for (int v = 0; v < numVectors; ++v)
                if (kindOf (v) < kindOf (vector) || (kindOf (v) == kindOf (vector) && v < vector))
                    ++place;

            return place;
        }

        // A mixed vector's halves are what the mixed activation computes.
        static constexpr bool mixedVectorsSplitInHalves() noexcept
        {
            for (int v = 0; v < numVectors; ++v)
                if (kindOf (v) == mixedVector && (width != 16 || isCandidate (v * width + 7) || ! isCandidate (v * width + 8)))
                    return false;

            return true;
        }

        static_assert (mixedVectorsSplitInHalves());

        // Units are updated a vector at a time; the last group may be partial.
        static constexpr bool hasPartialVectors = numUnits % width != 0;
        static constexpr int numGroups = (numUnits + width - 1) / width;
        static constexpr int groupSize (int group) noexcept { return smaller (width, numUnits - group * width); }

        // The recurrent sums keep every accumulator of a pass in a register, with a few left for a
        // weight and the broadcast hidden values: AVX-512 has 32 vector registers, the narrower
        // instruction sets 16. The passes split the vectors evenly.
        static constexpr int maxAccumulators = width == 16 ? 20 : 10;

        static constexpr int vectorsPerPass (int numLayers) noexcept
        {
            return smaller (numVectors, maxAccumulators / numLayers);
        }
    };

    // The layers one step advances: numLayers layers with the same weights, each with its own state,
    // scratch and input frame. The step reads every weight from the first; each layer's lanes see the
    // operations of its own single step, in the same order, so the layers come out bit for bit as if
    // stepped one after the other. Two layers share every load of a weight and fill each other's waits.
    template <int numInputs, int numLayers>
    struct LayerSet
    {
        LstmLayer<numInputs>* layers[numLayers];
        const float* frames[numLayers];

        const LstmLayer<numInputs>& weights() const noexcept { return *layers[0]; }
    };

    // The first n lanes of a vector from or to memory (lanes past n read as 0, not written).
    template <typename V>
    inline LSTM_STEP_INLINE typename V::Vec loadLanes (const float* p, int n) noexcept
    {
        if constexpr (Cover<V>::hasPartialVectors)
            if (n < V::width)
                return V::loadFirst (p, n);

        return V::load (p);
    }

    template <typename V>
    inline LSTM_STEP_INLINE void storeLanes (float* p, typename V::Vec v, int n) noexcept
    {
        if constexpr (Cover<V>::hasPartialVectors)
        {
            if (n < V::width)
            {
                V::storeFirst (p, v, n);
                return;
            }
        }

        V::store (p, v);
    }

    // The vector of values offset to offset + width - 1 of the side-by-side values held in count
    // vectors; lanes past the last vector are left undefined.
    template <typename V, int offset, int count>
    inline LSTM_STEP_INLINE typename V::Vec valuesAt (const typename V::Vec* vectors) noexcept
    {
        constexpr int index = offset / V::width;
        constexpr int shift = offset % V::width;

        if constexpr (shift == 0)
            return vectors[index];
        else
            return V::template slice<shift> (vectors[index], vectors[smaller (index + 1, count - 1)]);
    }

    //==============================================================================
    // Steps with two or three inputs: every gate's input term k[u] = sum over the inputs in order of
    // inputWeights[G][input][u] * x(input), started from 0, into the layer's gateValues (free until
    // the recurrent sums are done) and, for the candidate, into inputSums. A group of units is a run
    // of each gate's values in the gate arrays.
    template <typename V, int numInputs, int numLayers>
    inline LSTM_STEP_INLINE void storeInputTerms (const LayerSet<numInputs, numLayers>& set, int p) noexcept
    {
        using C = Cover<V>;
        const auto& weights = set.weights();
        auto& layer = *set.layers[p];

        for (int gate = 0; gate < lstmShape::numGates; ++gate)
        {
            for (int group = 0; group < C::numGroups; ++group)
            {
                const int offset = group * V::width;
                const int size = C::groupSize (group);
                auto sum = V::zero();

                for (int k = 0; k < numInputs; ++k)
                    sum = V::add (sum, V::mul (loadLanes<V> (weights.inputWeights[gate][k] + offset, size), V::broadcast (set.frames[p][k])));

                storeLanes<V> (layer.gateValues + lstmShape::gateIndex (gate, offset), sum, size);

                if (gate == lstmShape::candidateGate)
                    storeLanes<V> (layer.inputSums + offset, sum, size);
            }
        }
    }

    // The input term of vector v of the side-by-side gate values of layer p.
    template <typename V, int numInputs, int numLayers>
    inline LSTM_STEP_INLINE typename V::Vec inputTerm (const LayerSet<numInputs, numLayers>& set, int p, int v) noexcept
    {
        const int offset = v * V::width;

        if constexpr (numInputs == 1)
            return V::mul (V::load (set.weights().firstInputWeights + offset), V::broadcast (set.frames[p][0]));
        else
            return V::load (set.layers[p]->gateValues + offset);
    }

    // One pass over the vectors first to first + count - 1 of the gates of every layer:
    // a = sum over j ascending of recurrentWeights[j][gateIndex (G, u)] * h[j], started from 0,
    // each hidden value broadcast once for all the pass's vectors and each weight loaded once for all
    // layers; then z = (a + bias) + k, and the candidate's recurrent sums into gateValues.
    template <typename V, int first, int count, int numInputs, int numLayers, int numVectors>
    inline LSTM_STEP_INLINE void gatePass (const LayerSet<numInputs, numLayers>& set, typename V::Vec (&z)[numLayers][numVectors]) noexcept
    {
        using C = Cover<V>;
        const auto& weights = set.weights();
        typename V::Vec acc[numLayers][count];

        for (auto& layerAcc : acc)
            for (auto& a : layerAcc)
                a = V::zero();

        for (int j = 0; j < numUnits; ++j)
        {
            const float* row = weights.recurrentWeights[j] + first * V::width;
            typename V::Vec hj[numLayers];

            for (int p = 0; p < numLayers; ++p)
                hj[p] = V::broadcast (set.layers[p]->hiddenState[j]);

            for (int v = 0; v < count; ++v)
            {
                auto w = V::load (row + v * V::width);

                if constexpr (numLayers > 1)
                    holdInRegister (w);

                for (int p = 0; p < numLayers; ++p)
                    acc[p][v] = V::add (acc[p][v], V::mul (w, hj[p]));
            }
        }

        for (int p = 0; p < numLayers; ++p)
        {
            for (int v = 0; v < count; ++v)
            {
                const int offset = (first + v) * V::width;
                z[p][first + v] = V::add (V::add (acc[p][v], V::load (weights.gateBias + offset)), inputTerm<V> (set, p, first + v));

                if (C::holdsCandidates (first + v))
                    V::store (set.layers[p]->gateValues + offset, acc[p][v]);
            }
        }
    }

    // Cell and hidden values of every layer from the gate inputs z: f, i and o = fastSigmoid of their
    // z (into gateValues), c = (fastTanh (z) * i) + (f * c) and h = fastTanh (c) * o. The hidden value
    // of a unit needs only its own cell, so computing them unit group by unit group equals computing
    // all hidden values after all cells. All gate vectors of all layers are one batch, and all cells
    // another: the chains of dependent operations then overlap.
    template <typename V, int numInputs, int numLayers, int numVectors>
    inline LSTM_STEP_INLINE void updateUnits (const LayerSet<numInputs, numLayers>& set, const typename V::Vec (&z)[numLayers][numVectors]) noexcept
    {
        using namespace lstmShape;
        using C = Cover<V>;

        // Vector v of layer p goes to place numLayers * batchPlace (v) + p of the batch, and back.
        Batch<V, numLayers * numVectors> gates;

        forEachIndex<numVectors> ([&] (auto v) LSTM_STEP_INLINE
                                  {
                                  for (int p = 0; p < numLayers; ++p)
                                      gates[numLayers * C::batchPlace (v) + p] = z[p][v]; });

        activate<V, numLayers * C::numSigmoidVectors, numLayers * C::numTanhVectors, numLayers * C::numMixedVectors> (gates);

        typename V::Vec values[numLayers][numVectors];

        forEachIndex<numVectors> ([&] (auto v) LSTM_STEP_INLINE
                                  {
                                  constexpr auto kind = C::kindOf (v);

                                  for (int p = 0; p < numLayers; ++p)
                                  {
                                      values[p][v] = gates[numLayers * C::batchPlace (v) + p];

                                      if constexpr (kind != C::tanhVector)
                                          storeLanes<V> (set.layers[p]->gateValues + v * V::width, values[p][v], kind == C::mixedVector ? V::width / 2 : V::width);
                                  } });

        Batch<V, numLayers * C::numGroups> cells;

        forEachIndex<C::numGroups> ([&] (auto g) LSTM_STEP_INLINE
                                    {
                                    constexpr int unit = g * V::width;
                                    constexpr int size = C::groupSize (g);

                                    for (int p = 0; p < numLayers; ++p)
                                    {
                                        auto* cellState = set.layers[p]->cellState + unit;
                                        const auto kept = V::mul (valuesAt<V, gateIndex (forgetGate, unit), numVectors> (values[p]), loadLanes<V> (cellState, size));
                                        auto& cell = cells[g * numLayers + p];
                                        cell = V::add (V::mul (valuesAt<V, gateIndex (candidateGate, unit), numVectors> (values[p]), valuesAt<V, gateIndex (inputGate, unit), numVectors> (values[p])), kept);
                                        storeLanes<V> (cellState, cell, size);
                                    } });

        fastTanh<V, numLayers * C::numGroups> (cells);

        forEachIndex<C::numGroups> ([&] (auto g) LSTM_STEP_INLINE
                                    {
                                    constexpr int unit = g * V::width;
                                    constexpr int size = C::groupSize (g);

                                    for (int p = 0; p < numLayers; ++p)
                                        storeLanes<V> (set.layers[p]->hiddenState + unit, V::mul (cells[g * numLayers + p], valuesAt<V, gateIndex (outputGate, unit), numVectors> (values[p])), size); });
    }

    //==============================================================================
    // The dense layer's output for the 40 values at input: four lane sums over the ten four-wide
    // groups, reduced as ((s1 + s3) + (s0 + s2)) + bias. The input is the caller's and may lie
    // anywhere, so its loads are unaligned; the layer's own arrays are aligned by their type, and
    // their aligned loads fold into the products (as many instructions as with an aligned input).
    inline LSTM_STEP_INLINE float denseOutput (const DenseLayer& dense, const float* input) noexcept
    {
        auto sums = FourWide::zero();

        for (int m = 0; m < numUnits; m += FourWide::width)
            sums = FourWide::add (sums, FourWide::mul (FourWide::load (input + m), _mm_load_ps (dense.weights + m)));

        const auto pairs = FourWide::add (sums, _mm_movehl_ps (sums, sums)); // s0 + s2, s1 + s3
        const auto total = _mm_add_ss (_mm_shuffle_ps (pairs, pairs, 1), pairs); // (s1 + s3) + (s0 + s2)
        return _mm_cvtss_f32 (_mm_add_ss (total, _mm_load_ps (dense.bias)));
    }

    //==============================================================================
    template <typename V, int numInputs, int numLayers>
    void forward (const LayerSet<numInputs, numLayers>& set) noexcept
    {
        using C = Cover<V>;
        constexpr int perPass = C::vectorsPerPass (numLayers);

        if constexpr (numInputs > 1)
            for (int p = 0; p < numLayers; ++p)
                storeInputTerms<V> (set, p);

        typename V::Vec z[numLayers][C::numVectors];

        // Every gate reads the hidden state from before the step; it is written only afterwards.
        forEachIndex<C::numVectors / perPass> ([&] (auto pass) LSTM_STEP_INLINE
                                               { gatePass<V, pass * perPass, perPass> (set, z); });

        updateUnits<V> (set, z);
    }

    template <typename V, int numInputs>
    void forward (LstmLayer<numInputs>& layer, const float* inputFrame) noexcept
    {
        forward<V> (LayerSet<numInputs, 1> { { &layer }, { inputFrame } });
    }

    template <typename V, int numInputs>
    void forwardShared (LstmLayer<numInputs>& first, const float* firstFrame, LstmLayer<numInputs>& second, const float* secondFrame) noexcept
    {
        forward<V> (LayerSet<numInputs, 2> { { &first, &second }, { firstFrame, secondFrame } });
    }
} // namespace
} // namespace lstmStep

#undef LSTM_STEP_INLINE
