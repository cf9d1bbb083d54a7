#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <limits>

//==============================================================================
/** Level arithmetic shared by the automatic gain, the needle and the meters. */
namespace Levels
{
/** Decibels never read below this; a gain at or below it is silence. */
constexpr float floorDb = -100.0f;

/** 20 log10 (x), not below -100 dB; -100 dB for x <= 0. */
inline float gainToDecibels (float gain) noexcept
{
    return juce::Decibels::gainToDecibels (gain, floorDb);
}

/** 10^(d/20); 0 at or below -100 dB. */
inline float decibelsToGain (float decibels) noexcept
{
    return juce::Decibels::decibelsToGain (decibels, floorDb);
}

/** RMS of one channel over the whole buffer: squares in single precision, summed in double.
        0 for an empty or cleared buffer and for a channel the buffer does not have. Finite for
        any finite samples: where a square overflows single precision, the squares are formed in
        double precision instead. */
inline float channelRms (const juce::AudioBuffer<float>& buffer, int channel) noexcept
{
    if (! juce::isPositiveAndBelow (channel, buffer.getNumChannels()))
        return 0.0f;

    const auto rms = buffer.getRMSLevel (channel, 0, buffer.getNumSamples());

    if (std::isfinite (rms))
        return rms;

    const auto* samples = buffer.getReadPointer (channel);
    double sum = 0.0;

    for (int i = 0; i < buffer.getNumSamples(); ++i)
        sum += static_cast<double> (samples[i]) * static_cast<double> (samples[i]);

    return static_cast<float> (std::sqrt (sum / buffer.getNumSamples()));
}

/** The channel levels of channels 0 to numChannels - 1 added up (missing channels count 0),
        divided by `divisor`; 0 for a divisor of 0 or less. */
inline float meanRms (const juce::AudioBuffer<float>& buffer, int numChannels, int divisor) noexcept
{
    if (divisor <= 0)
        return 0.0f;

    float sum = 0.0f;

    for (int channel = 0; channel < numChannels; ++channel)
        sum += channelRms (buffer, channel);

    if (std::isfinite (sum))
        return sum / static_cast<float> (divisor);

    // Levels near the largest float overflow the single-precision sum; their mean does not.
    double wideSum = 0.0;

    for (int channel = 0; channel < numChannels; ++channel)
        wideSum += static_cast<double> (channelRms (buffer, channel));

    return static_cast<float> (wideSum / divisor);
}
/** 10^(d/20) with no floor: the equaliser's band gains. */
inline float equaliserGain (float decibels) noexcept
{
    return std::pow (10.0f, decibels / 20.0f);
}

//==============================================================================
/** The last result of a conversion, computed again only when its argument changes: a knob at
        rest costs no power per block, and the result keeps its bits. */
template <float (*convert) (float)>
class LastConversion
{
public:
    float operator() (float argument) noexcept
    {
        if (! (argument == lastArgument))
        {
            lastArgument = argument;
            lastResult = convert (argument);
        }

        return lastResult;
    }

private:
    float lastArgument = std::numeric_limits<float>::quiet_NaN();
    float lastResult = 0.0f;
};
} // namespace Levels
