// Compiled with AVX enabled and run only where the processor has it (hasEightWideStep). Nothing
// with external linkage is instantiated here except the step itself, so no AVX code can stand in
// for a shared inline function elsewhere.

#include "LstmStep.h"

#include <immintrin.h>

namespace
{
    struct EightWide
    {
        using Vec = __m256;
        static constexpr int width = 8;

        // Rows are 160 bytes apart, so eight-unit groups are only 16-byte aligned.
        static Vec load (const float* p) noexcept { return _mm256_loadu_ps (p); }
        static void store (float* p, Vec v) noexcept { _mm256_storeu_ps (p, v); }
        static Vec broadcast (float x) noexcept { return _mm256_set1_ps (x); }
        static Vec zero() noexcept { return _mm256_setzero_ps(); }
        static Vec add (Vec a, Vec b) noexcept { return _mm256_add_ps (a, b); }
        static Vec sub (Vec a, Vec b) noexcept { return _mm256_sub_ps (a, b); }
        static Vec mul (Vec a, Vec b) noexcept { return _mm256_mul_ps (a, b); }
        static Vec min (Vec a, Vec b) noexcept { return _mm256_min_ps (a, b); }
        static Vec max (Vec a, Vec b) noexcept { return _mm256_max_ps (a, b); }
        static Vec rsqrtEstimate (Vec s) noexcept { return _mm256_rsqrt_ps (s); }
    };
}

template <int numInputs>
void LstmLayer<numInputs>::forwardEightWide (const float* inputFrame) noexcept
{
    lstmStep::forward<EightWide> (*this, inputFrame);
}

template void LstmLayer<1>::forwardEightWide (const float*) noexcept;
template void LstmLayer<2>::forwardEightWide (const float*) noexcept;
template void LstmLayer<3>::forwardEightWide (const float*) noexcept;
