#include "LstmNetwork.h"

namespace
{
int widestStep() noexcept
{
    // __builtin_cpu_supports also checks that the system saves the wide registers.
    __builtin_cpu_init();

    if (__builtin_cpu_supports ("avx512f"))
        return 16;

    return __builtin_cpu_supports ("avx") ? 8 : 4;
}

// Decided while the library loads, so the audio thread only reads it (a step run before that
// would take the four-wide path).
const int chosenWidth = widestStep();
} // namespace

int stepWidth() noexcept
{
    return chosenWidth;
}

template <int numInputs>
void LstmLayer<numInputs>::forward (const float* inputFrame) noexcept
{
    switch (chosenWidth)
    {
        case 16:
            forwardSixteenWide (inputFrame);
            break;
        case 8:
            forwardEightWide (inputFrame);
            break;
        default:
            forwardFourWide (inputFrame);
            break;
    }
}

template <int numInputs>
float LstmNetwork<numInputs>::step() noexcept
{
    lstm.forward (inputFrame);
    return dense.forward (lstm.hiddenState);
}

template void LstmLayer<1>::forward (const float*) noexcept;
template void LstmLayer<2>::forward (const float*) noexcept;
template void LstmLayer<3>::forward (const float*) noexcept;

template float LstmNetwork<1>::step() noexcept;
template float LstmNetwork<2>::step() noexcept;
template float LstmNetwork<3>::step() noexcept;
