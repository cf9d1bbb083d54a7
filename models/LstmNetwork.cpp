#include "LstmNetwork.h"

#include <cstring>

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
void LstmLayer<numInputs>::forwardShared (LstmLayer& first, const float* firstFrame, LstmLayer& second, const float* secondFrame) noexcept
{
    switch (chosenWidth)
    {
        case 16:
            forwardSharedSixteenWide (first, firstFrame, second, secondFrame);
            break;
        case 8:
            forwardSharedEightWide (first, firstFrame, second, secondFrame);
            break;
        default:
            forwardSharedFourWide (first, firstFrame, second, secondFrame);
            break;
    }
}

template <int numInputs>
bool LstmLayer<numInputs>::hasSameWeights (const LstmLayer& other) const noexcept
{
    const auto same = [] (const auto& a, const auto& b)
    { return std::memcmp (&a, &b, sizeof (a)) == 0; };

    return same (recurrentWeights, other.recurrentWeights)
           && same (inputWeights, other.inputWeights)
           && same (firstInputWeights, other.firstInputWeights)
           && same (gateBias, other.gateBias);
}

template <int numInputs>
float LstmNetwork<numInputs>::step() noexcept
{
    lstm.forward (inputFrame);
    return dense.forward (lstm.hiddenState);
}

template <int numInputs>
void LstmNetwork<numInputs>::stepShared (LstmNetwork& first, float& firstOutput, LstmNetwork& second, float& secondOutput) noexcept
{
    LstmLayer<numInputs>::forwardShared (first.lstm, first.inputFrame, second.lstm, second.inputFrame);
    firstOutput = first.dense.forward (first.lstm.hiddenState);
    secondOutput = second.dense.forward (second.lstm.hiddenState);
}

template struct LstmLayer<1>;
template struct LstmLayer<2>;
template struct LstmLayer<3>;

template struct LstmNetwork<1>;
template struct LstmNetwork<2>;
template struct LstmNetwork<3>;
