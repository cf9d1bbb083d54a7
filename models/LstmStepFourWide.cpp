#include "LstmStep.h"

template <int numInputs>
void LstmLayer<numInputs>::forwardFourWide (const float* inputFrame) noexcept
{
    lstmStep::forward<FourWide> (*this, inputFrame);
}

template <int numInputs>
void LstmLayer<numInputs>::forwardSharedFourWide (LstmLayer& first, const float* firstFrame, LstmLayer& second, const float* secondFrame) noexcept
{
    lstmStep::forwardShared<FourWide> (first, firstFrame, second, secondFrame);
}

template void LstmLayer<1>::forwardFourWide (const float*) noexcept;
template void LstmLayer<2>::forwardFourWide (const float*) noexcept;
template void LstmLayer<3>::forwardFourWide (const float*) noexcept;

template void LstmLayer<1>::forwardSharedFourWide (LstmLayer&, const float*, LstmLayer&, const float*) noexcept;
template void LstmLayer<2>::forwardSharedFourWide (LstmLayer&, const float*, LstmLayer&, const float*) noexcept;
template void LstmLayer<3>::forwardSharedFourWide (LstmLayer&, const float*, LstmLayer&, const float*) noexcept;

//==============================================================================
float DenseLayer::forward (const float* input) const noexcept
{
    auto sums = _mm_setzero_ps();

    for (int m = 0; m < lstmShape::numUnits; m += FourWide::width)
        sums = _mm_add_ps (sums, _mm_mul_ps (_mm_load_ps (input + m), _mm_load_ps (weights + m)));

    const auto pairs = _mm_add_ps (sums, _mm_movehl_ps (sums, sums)); // s0 + s2, s1 + s3
    const auto total = _mm_add_ss (_mm_shuffle_ps (pairs, pairs, 1), pairs); // (s1 + s3) + (s0 + s2)
    return _mm_cvtss_f32 (_mm_add_ss (total, _mm_load_ps (bias)));
}

float fastTanh (float z) noexcept
{
    lstmStep::Batch<FourWide, 1> lanes { _mm_set1_ps (z) };
    lstmStep::fastTanh<FourWide, 1> (lanes);
    return _mm_cvtss_f32 (lanes[0]);
}

float fastSigmoid (float z) noexcept
{
    lstmStep::Batch<FourWide, 1> lanes { _mm_set1_ps (z) };
    lstmStep::fastSigmoid<FourWide, 1> (lanes);
    return _mm_cvtss_f32 (lanes[0]);
}
