// Compiled for AVX; runs only where the processor has it (LstmLayer::forward checks).

#include "LstmStep.h"

// One step of this layer in eight-wide vectors; every recurrent sum reads the hidden state from
// before the step, which is overwritten only at the end.
template <int numInputs>
void LstmLayer<numInputs>::forwardEightWide (const float* inputFrame) noexcept
{
    lstmStep::forward<EightWide> (*this, inputFrame);
}

template <int numInputs>
void LstmLayer<numInputs>::forwardSharedEightWide (LstmLayer& first, const float* firstFrame, LstmLayer& second, const float* secondFrame) noexcept
{
    // Weights come from first only, so second must hold the same ones; each layer still matches
    // its own single step bit for bit.
    lstmStep::forwardShared<EightWide> (first, firstFrame, second, secondFrame);
}

template void LstmLayer<1>::forwardEightWide (const float*) noexcept;
template void LstmLayer<2>::forwardEightWide (const float*) noexcept;
template void LstmLayer<3>::forwardEightWide (const float*) noexcept;

template void LstmLayer<1>::forwardSharedEightWide (LstmLayer&, const float*, LstmLayer&, const float*) noexcept;
template void LstmLayer<2>::forwardSharedEightWide (LstmLayer&, const float*, LstmLayer&, const float*) noexcept;
template void LstmLayer<3>::forwardSharedEightWide (LstmLayer&, const float*, LstmLayer&, const float*) noexcept;
