#include "LstmStep.h"

#include <xmmintrin.h>

namespace
{
    struct FourWide
    {
        using Vec = __m128;
        static constexpr int width = 4;

        static Vec load (const float* p) noexcept { return _mm_load_ps (p); }
        static void store (float* p, Vec v) noexcept { _mm_store_ps (p, v); }
        static Vec broadcast (float x) noexcept { return _mm_set1_ps (x); }
        static Vec zero() noexcept { return _mm_setzero_ps(); }
        static Vec add (Vec a, Vec b) noexcept { return _mm_add_ps (a, b); }
        static Vec sub (Vec a, Vec b) noexcept { return _mm_sub_ps (a, b); }
        static Vec mul (Vec a, Vec b) noexcept { return _mm_mul_ps (a, b); }
        static Vec min (Vec a, Vec b) noexcept { return _mm_min_ps (a, b); }
        static Vec max (Vec a, Vec b) noexcept { return _mm_max_ps (a, b); }
        static Vec rsqrtEstimate (Vec s) noexcept { return _mm_rsqrt_ps (s); }
    };
}

template <int numInputs>
void LstmLayer<numInputs>::forwardFourWide (const float* inputFrame) noexcept
{
    lstmStep::forward<FourWide> (*this, inputFrame);
}

template void LstmLayer<1>::forwardFourWide (const float*) noexcept;
template void LstmLayer<2>::forwardFourWide (const float*) noexcept;
template void LstmLayer<3>::forwardFourWide (const float*) noexcept;

float DenseLayer::forward (const float* input) const noexcept
{
    auto sums = _mm_setzero_ps();

    for (int m = 0; m < lstmShape::numUnits; m += FourWide::width)
        sums = _mm_add_ps (sums, _mm_mul_ps (_mm_load_ps (input + m), _mm_load_ps (weights + m)));

    const auto pairs = _mm_add_ps (sums, _mm_movehl_ps (sums, sums));         // s0 + s2, s1 + s3
    const auto total = _mm_add_ss (_mm_shuffle_ps (pairs, pairs, 1), pairs); // (s1 + s3) + (s0 + s2)
    return _mm_cvtss_f32 (_mm_add_ss (total, _mm_load_ps (bias)));
}

float fastTanh (float z) noexcept
{
    return _mm_cvtss_f32 (lstmStep::fastTanh<FourWide> (_mm_set1_ps (z)));
}

float fastSigmoid (float z) noexcept
{
    return _mm_cvtss_f32 (lstmStep::fastSigmoid<FourWide> (_mm_set1_ps (z)));
}
