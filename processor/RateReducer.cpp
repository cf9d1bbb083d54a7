#include "RateReducer.h"

void RateReducer::prepare (const juce::dsp::ProcessSpec& spec) noexcept
{
    sampleRate = spec.sampleRate;
    inverseSampleRate = 1.0 / sampleRate;
}

void RateReducer::setRate (double newTargetRate) noexcept
{
    if (newTargetRate == targetRate)
        return;

    targetRate = newTargetRate;
    reset();
}

float RateReducer::process (float input) noexcept
{
    if (targetRate == sampleRate)
        return input;

    // Time since the cycle restarted, deliberately rounded to single precision: the rounding
    // decides where some period boundaries fall.
    const auto seconds = static_cast<double> (static_cast<float> (counter * inverseSampleRate));
    const auto index = static_cast<int32_t> (targetRate * seconds);

    // Unsigned on purpose: index 0 wraps to the largest value, so samples of period 0 always pass.
    float output;

    if (static_cast<uint32_t> (index) - 1u < static_cast<uint32_t> (lastIndex))
    {
        output = heldSample;
    }
    else
    {
        heldSample = input;
        lastIndex = index;
        output = input;
    }

    if (++counter > static_cast<uint32_t> (sampleRate))
    {
        counter = 0;
        lastIndex = 0;
    }

    return output;
}

void RateReducer::reset() noexcept
{
    counter = 0;
    lastIndex = 0;
    heldSample = 0.0f;
}
