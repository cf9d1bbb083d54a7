#pragma once

// The half-band filter sums of HalfBandOversampler, written once for a vector type V of
// simd/VectorOps.h and compiled once per width (HalfBandSums*Wide.cpp). Each lane computes one
// output with the scalar filter's operations in its order, so every width gives the same bits.

namespace halfBand
{
// Outputs are computed tileVectors vectors at a time: x and out must hold maxTile floats more
// than the block needs (their values there are read or written and mean nothing).
constexpr int tileVectors = 4;
constexpr int maxTile = 16 * tileVectors;

// For i from 0 to numOutputs - 1: out[i] = sum over m ascending of (x[i + m] + x[i + span - m])
// * taps[m], started from 0; then, when odd is given, out[i] + odd[i] * centre.
using SumsFunction = void (*) (const float* x, int span, const float* taps, int numTaps, const float* odd, float centre, float* out, int numOutputs) noexcept;

void sumsFourWide (const float*, int, const float*, int, const float*, float, float*, int) noexcept;
void sumsEightWide (const float*, int, const float*, int, const float*, float, float*, int) noexcept; // needs AVX
void sumsSixteenWide (const float*, int, const float*, int, const float*, float, float*, int) noexcept; // needs AVX-512F

template <typename V>
inline void sums (const float* x, int span, const float* taps, int numTaps, const float* odd, float centre, float* out, int numOutputs) noexcept
{
    constexpr int tile = tileVectors * V::width;

    for (int i = 0; i < numOutputs; i += tile)
    {
        typename V::Vec acc[tileVectors];

        for (auto& a : acc)
            a = V::zero();

        for (int m = 0; m < numTaps; ++m)
        {
            const auto tap = V::broadcast (taps[m]);
            const float* older = x + i + m;
            const float* newer = x + i + span - m;

            for (int t = 0; t < tileVectors; ++t)
                acc[t] = V::add (acc[t], V::mul (V::add (V::load (older + t * V::width), V::load (newer + t * V::width)), tap));
        }

        if (odd != nullptr)
        {
            const auto centreTap = V::broadcast (centre);

            for (int t = 0; t < tileVectors; ++t)
                acc[t] = V::add (acc[t], V::mul (V::load (odd + i + t * V::width), centreTap));
        }

        for (int t = 0; t < tileVectors; ++t)
            V::store (out + i + t * V::width, acc[t]);
    }
}
} // namespace halfBand
