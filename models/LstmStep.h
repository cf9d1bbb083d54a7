#pragma once

#include "FastActivations.h"
#include "LstmNetwork.h"

// The LSTM step and the two approximations, written once for a vector type. Each vector source
// file supplies an operations struct V with:
//   Vec, width (floats per vector), load, store, broadcast, zero, add, sub, mul,
//   min (a < b ? a : b), max (a > b ? a : b), rsqrtEstimate (relative error <= 1.5 * 2^-12).
// Every lane computes its own unit with the same operations in the same order, so any width gives
// the same bits. Include this only from source files that give V internal linkage.

namespace lstmStep
{
    // The shared part of both approximations: z limited to +-bound (a NaN z to +bound), the odd
    // polynomial t = c1 z + c3 z^3 + c5 z^5 + c7 z^7 by Horner's rule in w = z * z, the estimate
    // y0 of 1 / sqrt (s) for s = t * t + 1, and q = s * y0 * y0 - 3 of the Newton step
    // y1 = y0 * (3 - s * y0 * y0) / 2 = -0.5 * y0 * q.
    template <typename V>
    struct RatioTerms
    {
        typename V::Vec t, y0, q;
    };

    template <typename V>
    inline RatioTerms<V> ratioTerms (typename V::Vec z, float bound, float c1, float c3, float c5, float c7) noexcept
    {
        z = V::max (V::min (z, V::broadcast (bound)), V::broadcast (-bound));
        const auto w = V::mul (z, z);
        auto p = V::add (V::mul (w, V::broadcast (c7)), V::broadcast (c5));
        p = V::add (V::mul (p, w), V::broadcast (c3));
        p = V::add (V::mul (p, w), V::broadcast (c1));
        const auto t = V::mul (p, z);
        const auto s = V::add (V::mul (t, t), V::broadcast (1.0f));
        const auto y0 = V::rsqrtEstimate (s);
        return { t, y0, V::add (V::mul (V::mul (s, y0), y0), V::broadcast (-3.0f)) };
    }

    // t * y1, with t / sqrt (1 + t * t) close to tanh z
    template <typename V>
    inline typename V::Vec fastTanh (typename V::Vec z) noexcept
    {
        using namespace activationConstants;
        const auto r = ratioTerms<V> (z, tanhLimit, 1.0f, tanh3, tanh5, tanh7);
        return V::mul (V::mul (V::mul (r.y0, V::broadcast (-0.5f)), r.q), r.t);
    }

    // 0.5 + 0.5 * t * y1, with t / sqrt (1 + t * t) close to tanh (z / 2)
    template <typename V>
    inline typename V::Vec fastSigmoid (typename V::Vec z) noexcept
    {
        using namespace activationConstants;
        const auto r = ratioTerms<V> (z, sigmoidLimit, sigmoid1, sigmoid3, sigmoid5, sigmoid7);
        const auto half = V::broadcast (0.5f);
        return V::sub (half, V::mul (V::mul (r.t, half), V::mul (V::mul (r.y0, half), r.q)));
    }

    //==============================================================================
    constexpr int numUnits = lstmShape::numUnits;

    // a[u] = sum over j ascending of weights[j][u] * h[j], started from 0
    template <typename V>
    inline void recurrentSum (const float (&weights)[numUnits][numUnits], const float* h, float* sums) noexcept
    {
        constexpr int numGroups = numUnits / V::width;
        typename V::Vec acc[numGroups];

        for (auto& a : acc)
            a = V::zero();

        for (int j = 0; j < numUnits; ++j)
        {
            const auto hj = V::broadcast (h[j]);

            for (int m = 0; m < numGroups; ++m)
                acc[m] = V::add (acc[m], V::mul (V::load (weights[j] + m * V::width), hj));
        }

        for (int m = 0; m < numGroups; ++m)
            V::store (sums + m * V::width, acc[m]);
    }

    // The input term of one gate for the units at offset
    template <typename V, int numInputs>
    inline typename V::Vec inputTerm (LstmLayer<numInputs>& layer, int gate, int offset, const float* inputFrame) noexcept
    {
        if constexpr (numInputs == 1)
        {
            return V::mul (V::load (layer.firstInputWeights[gate] + offset), V::broadcast (inputFrame[0]));
        }
        else
        {
            auto sum = V::zero();

            for (int k = 0; k < numInputs; ++k)
                sum = V::add (sum, V::mul (V::load (layer.inputWeights[gate][k] + offset), V::broadcast (inputFrame[k])));

            V::store (layer.inputSums + offset, sum);
            return V::load (layer.inputSums + offset);
        }
    }

    // z = (a + bias) + k
    template <typename V, int numInputs>
    inline typename V::Vec gateInput (LstmLayer<numInputs>& layer, int gate, int offset, const float* inputFrame) noexcept
    {
        const auto a = V::load (layer.gateValues[gate] + offset);
        return V::add (V::add (a, V::load (layer.gateBias[gate] + offset)), inputTerm<V> (layer, gate, offset, inputFrame));
    }

    //==============================================================================
    template <typename V, int numInputs>
    void forward (LstmLayer<numInputs>& layer, const float* inputFrame) noexcept
    {
        using namespace lstmShape;

        // Every gate reads the hidden state from before the step; it is written only at the end.
        for (int gate = 0; gate < numGates; ++gate)
            recurrentSum<V> (layer.recurrentWeights[gate], layer.hiddenState, layer.gateValues[gate]);

        for (int gate = forgetGate; gate <= outputGate; ++gate)
            for (int u = 0; u < numUnits; u += V::width)
                V::store (layer.gateValues[gate] + u, fastSigmoid<V> (gateInput<V> (layer, gate, u, inputFrame)));

        // c = (tanh (z) * i) + (f * c)
        for (int u = 0; u < numUnits; u += V::width)
        {
            const auto candidate = fastTanh<V> (gateInput<V> (layer, candidateGate, u, inputFrame));
            const auto kept = V::mul (V::load (layer.gateValues[forgetGate] + u), V::load (layer.cellState + u));
            V::store (layer.cellState + u, V::add (V::mul (candidate, V::load (layer.gateValues[inputGate] + u)), kept));
        }

        // h = tanh (c) * o
        for (int u = 0; u < numUnits; u += V::width)
            V::store (layer.hiddenState + u, V::mul (fastTanh<V> (V::load (layer.cellState + u)), V::load (layer.gateValues[outputGate] + u)));
    }
}
