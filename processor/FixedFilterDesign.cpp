#include "FixedFilterDesign.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <limits>

namespace FixedFilterDesign
{
namespace
{
    constexpr int searchSteps = 8; // single-precision steps each way around the rounded coefficients

    template <typename Design>
    Biquad stableDesign (Design design)
    {
        const auto single = design (float {});

        if (isStable (single))
            return single;

        const auto precise = design (double {});
        Biquad rounded;

        for (size_t i = 0; i < rounded.size(); ++i)
            rounded[i] = static_cast<float> (precise[i] / precise[3]);

        // At the highest rates 1 + a1 + a2 (about the square of the cutoff in radians per sample)
        // is finer than single precision resolves, and plain rounding can put a real pole on or
        // beyond 1. Among the feedback pairs a few steps around the rounded ones, the stable pair
        // closest to the precise design in 1 + a1 + a2 and in 1 - a2 (which set the poles'
        // distance from 1 and their radius) is taken.
        if (! isStable (rounded))
        {
            const auto idealSum = 1.0 + precise[4] / precise[3] + precise[5] / precise[3];
            const auto idealGap = 1.0 - precise[5] / precise[3];
            auto bestScore = std::numeric_limits<double>::max();
            auto best = rounded;

            const auto stepFrom = [] (float x, int steps)
            {
                for (; steps > 0; --steps)
                    x = std::nextafter (x, std::numeric_limits<float>::max());

                for (; steps < 0; ++steps)
                    x = std::nextafter (x, std::numeric_limits<float>::lowest());

                return x;
            };

            for (int i = -searchSteps; i <= searchSteps; ++i)
            {
                for (int j = -searchSteps; j <= searchSteps; ++j)
                {
                    auto candidate = rounded;
                    candidate[4] = stepFrom (rounded[4], i);
                    candidate[5] = stepFrom (rounded[5], j);

                    if (! isStable (candidate))
                        continue;

                    const auto sum = 1.0 + static_cast<double> (candidate[4]) + static_cast<double> (candidate[5]);
                    const auto gap = 1.0 - static_cast<double> (candidate[5]);
                    const auto score = std::abs (sum / idealSum - 1.0) + std::abs (gap / idealGap - 1.0);

                    if (score < bestScore)
                    {
                        bestScore = score;
                        best = candidate;
                    }
                }
            }

            rounded = best;
        }

        jassert (isStable (rounded));
        return rounded;
    }
} // namespace

Biquad highPass (double sampleRate, float frequency)
{
    return stableDesign ([=] (auto type)
                         {
                             using Type = decltype (type);
                             const auto c = juce::dsp::IIR::ArrayCoefficients<Type>::makeHighPass (sampleRate, static_cast<Type> (frequency));
                             return std::array<Type, 6> { c[0], c[1], c[2], c[3], c[4], c[5] }; });
}

Biquad lowPass (double sampleRate, float frequency)
{
    return stableDesign ([=] (auto type)
                         {
                             using Type = decltype (type);
                             const auto c = juce::dsp::IIR::ArrayCoefficients<Type>::makeLowPass (sampleRate, static_cast<Type> (frequency));
                             return std::array<Type, 6> { c[0], c[1], c[2], c[3], c[4], c[5] }; });
}

bool isStable (const Biquad& coefficients) noexcept
{
    // 1 + a1 z^-1 + a2 z^-2 after division by a0: both roots lie inside the unit circle exactly
    // when |a2| < 1 and |a1| < 1 + a2 (the stability triangle). For a0 = 1 and single-precision
    // a1, a2 every step below is exact in double precision.
    const auto a1 = static_cast<double> (coefficients[4]) / static_cast<double> (coefficients[3]);
    const auto a2 = static_cast<double> (coefficients[5]) / static_cast<double> (coefficients[3]);
    return std::abs (a2) < 1.0 && std::abs (a1) < 1.0 + a2;
}
} // namespace FixedFilterDesign
