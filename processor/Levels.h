#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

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
        0 for an empty or cleared buffer and for a channel the buffer does not have. */
inline float channelRms (const juce::AudioBuffer<float>& buffer, int channel) noexcept
{
    if (! juce::isPositiveAndBelow (channel, buffer.getNumChannels()))
        return 0.0f;

    return buffer.getRMSLevel (channel, 0, buffer.getNumSamples());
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

    return sum / static_cast<float> (divisor);
}
} // namespace Levels
