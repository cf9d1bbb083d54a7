/*
 * Binds the four-lane half-band sums to the shared template, the width chosen when neither wider
 * one is available.
 */
#include "HalfBandSums.h"
#include "simd/VectorOps.h"

void halfBand::sumsFourWide (const float* x, int span, const float* taps, int numTaps, const float* odd, float centre, float* out, int numOutputs) noexcept
{
    sums<FourWide> (x, span, taps, numTaps, odd, centre, out, numOutputs);
}
