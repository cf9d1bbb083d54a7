#pragma once

#include <cmath>
#include <cstdint>

//==============================================================================
/** The Lo-Fi stage's amplitude grid: a sample moves toward zero onto a multiple of 2^-24.

    Gives exactly x - fmod (x, 2^-24) for every float, the sign of zero included (a value that
    truncates to zero comes out as +0, as x - x does) and infinities turned into NaN, without the
    division. Magnitudes of 0.5 and more already lie on the grid.
*/
namespace LoFiGrid
{
constexpr float stepsPerUnit = 16777216.0f; // 2^24
constexpr float step = 1.0f / stepsPerUnit;

inline float quantise (float x) noexcept
{
    // Below 0.5 the scaled value stays under 2^23, so the truncating conversion and both scalings
    // are exact; a truncated zero converts back as +0.
    if (std::abs (x) < 0.5f)
        return static_cast<float> (static_cast<int32_t> (x * stepsPerUnit)) * step;

    // On the grid already; x - x is +0 for a finite x and NaN for an infinity or a NaN.
    return x + (x - x);
}

/** Quantises numSamples samples in place. */
inline void quantise (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        samples[i] = quantise (samples[i]);
}
} // namespace LoFiGrid
