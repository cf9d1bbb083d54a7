// Compiled for AVX; runs only where the processor has it (LstmLayer::forward checks).

#include "LstmStep.h"
#include "VectorOps.h"

template <int numInputs>
void LstmLayer<numInputs>::forwardEightWide (const float* inputFrame) noexcept
{
    lstmStep::forward<EightWide, EightWide> (*this, inputFrame);
}

template void LstmLayer<1>::forwardEightWide (const float*) noexcept;
template void LstmLayer<2>::forwardEightWide (const float*) noexcept;
template void LstmLayer<3>::forwardEightWide (const float*) noexcept;
