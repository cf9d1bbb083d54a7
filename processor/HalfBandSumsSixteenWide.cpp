// Compiled for AVX-512F; runs only where the processor has it (HalfBandOversampler checks).

#include "HalfBandSums.h"
#include "simd/VectorOps.h"

void halfBand::sumsSixteenWide (const float* x, int span, const float* taps, int numTaps, const float* odd, float centre, float* out, int numOutputs) noexcept
{
    sums<SixteenWide> (x, span, taps, numTaps, odd, centre, out, numOutputs);
}
