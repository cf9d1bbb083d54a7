#include "AutoGainTracker.h"

#include "Levels.h"

#include <cmath>

void AutoGainTracker::update (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output) noexcept
{
    const auto numChannels = input.getNumChannels();

    // Both over the input's channels, each divided by its own channel count.
    inputDbSum += Levels::gainToDecibels (Levels::meanRms (input, numChannels, input.getNumChannels()));
    outputDbSum += Levels::gainToDecibels (Levels::meanRms (output, numChannels, output.getNumChannels()));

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
