#pragma once

#include "FastActivations.h"
#include "LstmNetwork.h"

// The LSTM step and the two approximations, written once for a vector type. Each vector source
// file supplies an operations struct V with:
//   Vec, width (floats per vector), gatesPerPass (see recurrentSums), load, store, broadcast,
//   zero, add, sub, mul, min (a < b ? a : b), max (a > b ? a : b),
//   rsqrtEstimate (relative error <= 1.5 * 2^-12).
// Every lane computes its own unit with the same operations in the same order, so any width gives
// the same bits. Include this only from source files that give the operations structs internal
// linkage.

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

// For every gate, a[u] = sum over j ascending of weights[G][j][u] * h[j], started from 0.
// V::gatesPerPass gates share each broadcast of h[j]: as many as keep their accumulators in
// registers and give enough independent sums to hide the latency of the additions.
template <typename V, typename Tail>
inline void recurrentSums (const float (&weights)[lstmShape::numGates][numUnits][numUnits],
                           const float* h,
                           float (&sums)[lstmShape::numGates][numUnits]) noexcept
{
    using C = Cover<V, Tail>;
    constexpr int gatesPerPass = V::gatesPerPass;

    for (int first = 0; first < lstmShape::numGates; first += gatesPerPass)
    {
        typename V::Vec acc[gatesPerPass][C::numWide];
        typename Tail::Vec tailAcc[gatesPerPass];

        for (int g = 0; g < gatesPerPass; ++g)
        {
            for (auto& a : acc[g])
                a = V::zero();

            tailAcc[g] = Tail::zero();
        }

        for (int j = 0; j < numUnits; ++j)
        {
            const auto hj = V::broadcast (h[j]);

            for (int g = 0; g < gatesPerPass; ++g)
            {
                const float* row = weights[first + g][j];

                for (int m = 0; m < C::numWide; ++m)
                    acc[g][m] = V::add (acc[g][m], V::mul (V::load (row + m * V::width), hj));

                if constexpr (C::hasTail)
                    tailAcc[g] = Tail::add (tailAcc[g], Tail::mul (Tail::load (row + C::tailStart), Tail::broadcast (h[j])));
            }
        }

        for (int g = 0; g < gatesPerPass; ++g)
        {
            for (int m = 0; m < C::numWide; ++m)
                V::store (sums[first + g] + m * V::width, acc[g][m]);

            if constexpr (C::hasTail)
                Tail::store (sums[first + g] + C::tailStart, tailAcc[g]);
        }
    }
}

// The input term of one gate for the units at offset
template <typename W, int numInputs>
inline typename W::Vec inputTerm (LstmLayer<numInputs>& layer, int gate, int offset, const float* inputFrame) noexcept
{
    if constexpr (numInputs == 1)
    {
        return W::mul (W::load (layer.firstInputWeights[gate] + offset), W::broadcast (inputFrame[0]));
    }
    else
    {
        auto sum = W::zero();

        for (int k = 0; k < numInputs; ++k)
            sum = W::add (sum, W::mul (W::load (layer.inputWeights[gate][k] + offset), W::broadcast (inputFrame[k])));

        W::store (layer.inputSums + offset, sum);
        return W::load (layer.inputSums + offset);
    }
}

// z = (a + bias) + k, with a the gate's recurrent sum in gateValues
template <typename W, int numInputs>
inline typename W::Vec gateInput (LstmLayer<numInputs>& layer, int gate, int offset, const float* inputFrame) noexcept
{
    const auto a = W::load (layer.gateValues[gate] + offset);
    return W::add (W::add (a, W::load (layer.gateBias[gate] + offset)), inputTerm<W> (layer, gate, offset, inputFrame));
}

// Gates, cell and hidden value of the units at offset. The hidden value of a unit needs only
// its own cell, so computing it here equals computing all hidden values after all cells.
template <typename W, int numInputs>
inline void updateUnits (LstmLayer<numInputs>& layer, int offset, const float* inputFrame) noexcept
{
    using namespace lstmShape;

    Batch<W, 3> gates { gateInput<W> (layer, forgetGate, offset, inputFrame),
                        gateInput<W> (layer, inputGate, offset, inputFrame),
                        gateInput<W> (layer, outputGate, offset, inputFrame) };
    fastSigmoid<W, 3> (gates);

    Batch<W, 1> candidate { gateInput<W> (layer, candidateGate, offset, inputFrame) };
    fastTanh<W, 1> (candidate);

    // c = (tanh (z) * i) + (f * c)
    const auto kept = W::mul (gates[0], W::load (layer.cellState + offset));
    Batch<W, 1> cell { W::add (W::mul (candidate[0], gates[1]), kept) };
    W::store (layer.cellState + offset, cell[0]);

    for (int g = 0; g < 3; ++g)
        W::store (layer.gateValues[forgetGate + g] + offset, gates[g]);

    // h = tanh (c) * o
    fastTanh<W, 1> (cell);
    W::store (layer.hiddenState + offset, W::mul (cell[0], gates[2]));
}

//==============================================================================
template <typename V, typename Tail, int numInputs>
void forward (LstmLayer<numInputs>& layer, const float* inputFrame) noexcept
{
    using C = Cover<V, Tail>;

    // Every gate reads the hidden state from before the step; it is written only afterwards.
    recurrentSums<V, Tail> (layer.recurrentWeights, layer.hiddenState, layer.gateValues);

    for (int m = 0; m < C::numWide; ++m)
        updateUnits<V> (layer, m * V::width, inputFrame);

    if constexpr (C::hasTail)
        updateUnits<Tail> (layer, C::tailStart, inputFrame);
}
} // namespace lstmStep
