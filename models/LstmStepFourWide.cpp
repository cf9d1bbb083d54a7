/*
 * Compiles the LSTM step for four-wide vectors and builds the scalar helpers on them: the dense
 * output, fastTanh and fastSigmoid, each of one value broadcast across one vector.
 */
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
    // Four lane sums over the 40 products, added in one fixed order, then the bias.
    return lstmStep::denseOutput (*this, input);
}

float fastTanh (float z) noexcept
{
    // Every lane holds z and computes alike, so lane 0 is the result, with the same bits as the
    // vectorised step gives for z on this processor.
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
