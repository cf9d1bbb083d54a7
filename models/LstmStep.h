#pragma once

#include "FastActivations.h"
#include "LstmNetwork.h"
#include "VectorOps.h"

#include <type_traits>

// The LSTM step and the two approximations, written once for a vector type. Each vector source
// file supplies an operations struct V with:
//   Vec, width (floats per vector), gatesPerPass and sharedGatesPerPass (see recurrentSums), load,
//   store, broadcast, zero, add, sub, mul, min (a < b ? a : b), max (a > b ? a : b),
//   rsqrtEstimate (relative error <= 1.5 * 2^-12); a V whose arrays end in a half-width Tail
//   also lowerHalf, upperHalf and join.
// Every lane computes its own unit with the same operations in the same order, so on one processor
// any width gives the same bits. The estimate's bits depend on the processor's maker (after the
// Newton step they differ by about 2e-7 relative), so results from different machines agree within
// that, not bit for bit. Include this only from source files that give the operations structs
// internal linkage.

namespace lstmStep
{
// The approximations work on batches of K independent vectors, one operation across the whole
// batch at a time: each evaluation is a chain of some twenty dependent operations, and
// interleaving them lets the processor overlap the chains.
template <typename V, int K>
using Batch = typename V::Vec[K];

// The shared part of both approximations, in place: z limited to +-bound (a NaN z to +bound),
// the odd polynomial t = c1 z + c3 z^3 + c5 z^5 + c7 z^7 by Horner's rule in w = z * z, the
// estimate y0 of 1 / sqrt (s) for s = t * t + 1, and q = s * y0 * y0 - 3 of the Newton step
// y1 = y0 * (3 - s * y0 * y0) / 2 = -0.5 * y0 * q.
template <typename V, int K>
inline void ratioTerms (Batch<V, K>& zt, Batch<V, K>& y0, Batch<V, K>& q, float bound, float c1, float c3, float c5, float c7) noexcept
{
    Batch<V, K> w, p;

    for (int k = 0; k < K; ++k)
        zt[k] = V::max (V::min (zt[k], V::broadcast (bound)), V::broadcast (-bound));
    for (int k = 0; k < K; ++k)
        w[k] = V::mul (zt[k], zt[k]);
    for (int k = 0; k < K; ++k)
        p[k] = V::add (V::mul (w[k], V::broadcast (c7)), V::broadcast (c5));
    for (int k = 0; k < K; ++k)
        p[k] = V::add (V::mul (p[k], w[k]), V::broadcast (c3));
    for (int k = 0; k < K; ++k)
        p[k] = V::add (V::mul (p[k], w[k]), V::broadcast (c1));
    for (int k = 0; k < K; ++k)
        zt[k] = V::mul (p[k], zt[k]); // now t
    for (int k = 0; k < K; ++k)
        p[k] = V::add (V::mul (zt[k], zt[k]), V::broadcast (1.0f)); // now s
    for (int k = 0; k < K; ++k)
        y0[k] = V::rsqrtEstimate (p[k]);
    for (int k = 0; k < K; ++k)
        q[k] = V::add (V::mul (V::mul (p[k], y0[k]), y0[k]), V::broadcast (-3.0f));
}

// t * y1, with t / sqrt (1 + t * t) close to tanh z; in place
template <typename V, int K>
inline void fastTanh (Batch<V, K>& z) noexcept
{
    using namespace activationConstants;
    Batch<V, K> y0, q;
    ratioTerms<V, K> (z, y0, q, tanhLimit, 1.0f, tanh3, tanh5, tanh7);

    for (int k = 0; k < K; ++k)
        z[k] = V::mul (V::mul (V::mul (y0[k], V::broadcast (-0.5f)), q[k]), z[k]);
}

// 0.5 + 0.5 * t * y1, with t / sqrt (1 + t * t) close to tanh (z / 2); in place
template <typename V, int K>
inline void fastSigmoid (Batch<V, K>& z) noexcept
{
    using namespace activationConstants;
    Batch<V, K> y0, q;
    ratioTerms<V, K> (z, y0, q, sigmoidLimit, sigmoid1, sigmoid3, sigmoid5, sigmoid7);
    const auto half = V::broadcast (0.5f);

    for (int k = 0; k < K; ++k)
        z[k] = V::sub (half, V::mul (V::mul (z[k], half), V::mul (V::mul (y0[k], half), q[k])));
}

//==============================================================================
constexpr int numUnits = lstmShape::numUnits;

// A 40-value array is covered by vectors of V from unit 0 on and, where 40 is no multiple of
// V::width, one vector of the narrower Tail for the last Tail::width units.
template <typename V, typename Tail>
struct Cover
{
    static constexpr int numWide = numUnits / V::width;
    static constexpr int tailStart = numWide * V::width;
    static constexpr bool hasTail = tailStart < numUnits;
    static_assert (! hasTail || tailStart + Tail::width == numUnits, "the tail must close the array");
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

// For every gate and layer, a[u] = sum over j ascending of weights[G][j][u] * h[j], started from 0.
// The gates of a pass share each broadcast of h[j], and the layers each load of a weight: as many
// gates (V::gatesPerPass, V::sharedGatesPerPass for two layers) as keep their accumulators in
// registers and give enough independent sums to hide the latency of the additions.
template <typename V, typename Tail, int numInputs, int numLayers>
inline void recurrentSums (const LayerSet<numInputs, numLayers>& set) noexcept
{
    using C = Cover<V, Tail>;
    constexpr int gatesPerPass = numLayers == 1 ? V::gatesPerPass : V::sharedGatesPerPass;
    // The half-width tails of two gates go in one full vector: half the operations for them.
    constexpr bool joinTails = C::hasTail && numLayers > 1 && V::width == 2 * Tail::width && gatesPerPass % 2 == 0;
    constexpr int numTails = joinTails ? gatesPerPass / 2 : gatesPerPass;
    using TailOps = std::conditional_t<joinTails, V, Tail>;
    const auto& weights = set.weights().recurrentWeights;

    for (int first = 0; first < lstmShape::numGates; first += gatesPerPass)
    {
        typename V::Vec acc[numLayers][gatesPerPass][C::numWide];
        typename TailOps::Vec tailAcc[numLayers][numTails];

        for (int p = 0; p < numLayers; ++p)
        {
            for (int g = 0; g < gatesPerPass; ++g)
                for (auto& a : acc[p][g])
                    a = V::zero();

            for (auto& a : tailAcc[p])
                a = TailOps::zero();
        }

        for (int j = 0; j < numUnits; ++j)
        {
            typename V::Vec hj[numLayers];

            for (int p = 0; p < numLayers; ++p)
                hj[p] = V::broadcast (set.layers[p]->hiddenState[j]);

            for (int g = 0; g < gatesPerPass; ++g)
            {
                const float* row = weights[first + g][j];

                for (int m = 0; m < C::numWide; ++m)
                {
                    auto w = V::load (row + m * V::width);

                    if constexpr (numLayers > 1)
                        holdInRegister (w);

                    for (int p = 0; p < numLayers; ++p)
                        acc[p][g][m] = V::add (acc[p][g][m], V::mul (w, hj[p]));
                }

                if constexpr (joinTails)
                {
                    if (g % 2 == 1)
                    {
                        auto w = V::join (Tail::load (weights[first + g - 1][j] + C::tailStart), Tail::load (row + C::tailStart));
                        holdInRegister (w);

                        for (int p = 0; p < numLayers; ++p)
                            tailAcc[p][g / 2] = V::add (tailAcc[p][g / 2], V::mul (w, hj[p]));
                    }
                }
                else if constexpr (C::hasTail)
                {
                    auto w = Tail::load (row + C::tailStart);

                    if constexpr (numLayers > 1)
                        holdInRegister (w);

                    for (int p = 0; p < numLayers; ++p)
                        tailAcc[p][g] = Tail::add (tailAcc[p][g], Tail::mul (w, V::lowerHalf (hj[p])));
                }
            }
        }

        for (int p = 0; p < numLayers; ++p)
        {
            auto& sums = set.layers[p]->gateValues;

            for (int g = 0; g < gatesPerPass; ++g)
            {
                for (int m = 0; m < C::numWide; ++m)
                    V::store (sums[first + g] + m * V::width, acc[p][g][m]);

                if constexpr (joinTails)
                    Tail::store (sums[first + g] + C::tailStart, g % 2 == 0 ? V::lowerHalf (tailAcc[p][g / 2]) : V::upperHalf (tailAcc[p][g / 2]));
                else if constexpr (C::hasTail)
                    Tail::store (sums[first + g] + C::tailStart, tailAcc[p][g]);
            }
        }
    }
}

// The input term of one gate of layer p for the units at offset
template <typename W, int numInputs, int numLayers>
inline typename W::Vec inputTerm (const LayerSet<numInputs, numLayers>& set, int p, int gate, int offset) noexcept
{
    const auto& weights = set.weights();
    const float* inputFrame = set.frames[p];

    if constexpr (numInputs == 1)
    {
        return W::mul (W::load (weights.firstInputWeights[gate] + offset), W::broadcast (inputFrame[0]));
    }
    else
    {
        auto sum = W::zero();

        for (int k = 0; k < numInputs; ++k)
            sum = W::add (sum, W::mul (W::load (weights.inputWeights[gate][k] + offset), W::broadcast (inputFrame[k])));

        auto* scratch = set.layers[p]->inputSums + offset;
        W::store (scratch, sum);
        return W::load (scratch);
    }
}

// z = (a + bias) + k for layer p, with a the gate's recurrent sum in its gateValues
template <typename W, int numInputs, int numLayers>
inline typename W::Vec gateInput (const LayerSet<numInputs, numLayers>& set, int p, int gate, int offset) noexcept
{
    const auto a = W::load (set.layers[p]->gateValues[gate] + offset);
    return W::add (W::add (a, W::load (set.weights().gateBias[gate] + offset)), inputTerm<W> (set, p, gate, offset));
}

// Gates, cell and hidden value of the units at offset, every layer's activations in one batch.
// The hidden value of a unit needs only its own cell, so computing it here equals computing all
// hidden values after all cells.
template <typename W, int numInputs, int numLayers>
inline void updateUnits (const LayerSet<numInputs, numLayers>& set, int offset) noexcept
{
    using namespace lstmShape;

    // forget, input and output gate of layer p at 3p, 3p + 1, 3p + 2
    Batch<W, 3 * numLayers> gates;

    for (int p = 0; p < numLayers; ++p)
        for (int g = 0; g < 3; ++g)
            gates[3 * p + g] = gateInput<W> (set, p, forgetGate + g, offset);

    fastSigmoid<W, 3 * numLayers> (gates);

    Batch<W, numLayers> candidate;

    for (int p = 0; p < numLayers; ++p)
        candidate[p] = gateInput<W> (set, p, candidateGate, offset);

    fastTanh<W, numLayers> (candidate);

    // c = (tanh (z) * i) + (f * c)
    Batch<W, numLayers> cell;

    for (int p = 0; p < numLayers; ++p)
    {
        auto& layer = *set.layers[p];
        const auto kept = W::mul (gates[3 * p], W::load (layer.cellState + offset));
        cell[p] = W::add (W::mul (candidate[p], gates[3 * p + 1]), kept);
        W::store (layer.cellState + offset, cell[p]);

        for (int g = 0; g < 3; ++g)
            W::store (layer.gateValues[forgetGate + g] + offset, gates[3 * p + g]);
    }

    // h = tanh (c) * o
    fastTanh<W, numLayers> (cell);

    for (int p = 0; p < numLayers; ++p)
        W::store (set.layers[p]->hiddenState + offset, W::mul (cell[p], gates[3 * p + 2]));
}

//==============================================================================
template <typename V, typename Tail, int numInputs, int numLayers>
void forward (const LayerSet<numInputs, numLayers>& set) noexcept
{
    using C = Cover<V, Tail>;

    // Every gate reads the hidden state from before the step; it is written only afterwards.
    recurrentSums<V, Tail> (set);

    for (int m = 0; m < C::numWide; ++m)
        updateUnits<V> (set, m * V::width);

    if constexpr (C::hasTail)
        updateUnits<Tail> (set, C::tailStart);
}

template <typename V, typename Tail, int numInputs>
void forward (LstmLayer<numInputs>& layer, const float* inputFrame) noexcept
{
    forward<V, Tail> (LayerSet<numInputs, 1> { { &layer }, { inputFrame } });
}

template <typename V, typename Tail, int numInputs>
void forwardShared (LstmLayer<numInputs>& first, const float* firstFrame, LstmLayer<numInputs>& second, const float* secondFrame) noexcept
{
    forward<V, Tail> (LayerSet<numInputs, 2> { { &first, &second }, { firstFrame, secondFrame } });
}
} // namespace lstmStep
