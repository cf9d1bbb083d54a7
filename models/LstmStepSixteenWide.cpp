// Compiled for AVX-512F; runs only where the processor has it (LstmLayer::forward checks).

#include "LstmStep.h"

template <int numInputs>
void LstmLayer<numInputs>::forwardSixteenWide (const float* inputFrame) noexcept
{
    lstmStep::forward<SixteenWide> (*this, inputFrame);
}

template <int numInputs>
void LstmLayer<numInputs>::forwardSharedSixteenWide (LstmLayer& first, const float* firstFrame, LstmLayer& second, const float* secondFrame) noexcept
{
    lstmStep::forwardShared<SixteenWide> (first, firstFrame, second, secondFrame);
}

template void LstmLayer<1>::forwardSixteenWide (const float*) noexcept;
template void LstmLayer<2>::forwardSixteenWide (const float*) noexcept;
template void LstmLayer<3>::forwardSixteenWide (const float*) noexcept;

template void LstmLayer<1>::forwardSharedSixteenWide (LstmLayer&, const float*, LstmLayer&, const float*) noexcept;
template void LstmLayer<2>::forwardSharedSixteenWide (LstmLayer&, const float*, LstmLayer&, const float*) noexcept;
template void LstmLayer<3>::forwardSharedSixteenWide (LstmLayer&, const float*, LstmLayer&, const float*) noexcept;
