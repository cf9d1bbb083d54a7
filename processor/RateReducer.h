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
    void prepare (const juce::dsp::ProcessSpec& spec) noexcept;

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
