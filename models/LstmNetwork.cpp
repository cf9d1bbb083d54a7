#include "LstmNetwork.h"

bool hasEightWideStep() noexcept
{
    static const bool available = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx") != 0; // also checks that the system saves the wide registers
    }();

    return available;
}

template <int numInputs>
void LstmLayer<numInputs>::forward (const float* inputFrame) noexcept
{
    if (hasEightWideStep())
        forwardEightWide (inputFrame);
    else
        forwardFourWide (inputFrame);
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
