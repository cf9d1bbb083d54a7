// Compiled for AVX; runs only where the processor has it (HalfBandOversampler checks).

#include "HalfBandSums.h"
#include "simd/VectorOps.h"

void halfBand::sumsEightWide (const float* x, int span, const float* taps, int numTaps, const float* odd, float centre, float* out, int numOutputs) noexcept
{
    sums<EightWide> (x, span, taps, numTaps, odd, centre, out, numOutputs);
}
