#include "LstmNetwork.h"

int stepWidth() noexcept
{
    // __builtin_cpu_supports also checks that the system saves the wide registers.
    static const int width = []
    {
        __builtin_cpu_init();

        if (__builtin_cpu_supports ("avx512f"))
            return 16;

        return __builtin_cpu_supports ("avx") ? 8 : 4;
    }();

    return width;
}

template <int numInputs>
void LstmLayer<numInputs>::forward (const float* inputFrame) noexcept
{
    switch (stepWidth())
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
