#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cstdint>

//==============================================================================
/** Sample-and-hold of the Lo-Fi stage for one channel.

    Takes a sample at the start of each period of the target rate and repeats it for the rest of
    the period. Periods are counted on a sample counter that restarts after (int) sampleRate + 1
    samples, i.e. about once per second.
*/
class RateReducer
{
public:
    RateReducer() = default;

    /** Takes the host sample rate; the target rate, the counter and the held sample are kept. */
    void prepare (const juce::dsp::ProcessSpec& processSpec) noexcept;

    /** Restarts the cycle when the rate really changes; the same rate again changes nothing. */
    void setRate (double newTargetRate) noexcept;

    float process (float input) noexcept;

    void reset() noexcept;

private:
    double sampleRate = 48000.0;
    double inverseSampleRate = 1.0 / 48000.0;
    double targetRate = 48000.0;
    uint32_t counter = 0;
    int32_t lastIndex = 0; // always compared as unsigned
    float heldSample = 0.0f;
};

// Inline: the callback runs it once per sample and channel.
inline float RateReducer::process (float input) noexcept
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
