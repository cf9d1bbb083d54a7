#include "AutoGainTracker.h"

#include "Levels.h"

#include <cmath>

namespace
{
    // Sum of the channel RMS values of `buffer` over the first `numChannels` channels (missing ones
    // count 0), divided by the buffer's own channel count.
    float meanRms (const juce::AudioBuffer<float>& buffer, int numChannels) noexcept
    {
        if (buffer.getNumChannels() == 0)
            return 0.0f;

        float sum = 0.0f;

        for (int channel = 0; channel < numChannels; ++channel)
            sum += Levels::channelRms (buffer, channel);

        return sum / static_cast<float> (buffer.getNumChannels());
    }
}

void AutoGainTracker::update (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output) noexcept
{
    const auto numChannels = input.getNumChannels();

    inputDbSum += Levels::gainToDecibels (meanRms (input, numChannels));
    outputDbSum += Levels::gainToDecibels (meanRms (output, numChannels));

    if (++blockCount >= blocksPerUpdate)
    {
        constexpr auto count = static_cast<float> (blocksPerUpdate);
        offset += coefficient * (inputDbSum / count - outputDbSum / count - offset);
        inputDbSum = 0.0f;
        outputDbSum = 0.0f;
        blockCount = 0;
    }
}

float AutoGainTracker::getLevel (float typeOffsetDb, float drive, bool autoGainOn) const noexcept
{
    if (! autoGainOn)
        return Levels::decibelsToGain (Levels::gainToDecibels (drive));

    const auto decibels = 1.2f * offset + (typeOffsetDb - Levels::gainToDecibels (std::pow (drive, 0.9f)));
    return Levels::decibelsToGain (decibels);
}
