#include "AutoGainTracker.h"

#include "Levels.h"

#include <cmath>

namespace
{
bool sharesSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b) noexcept
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples() || a.hasBeenCleared() != b.hasBeenCleared())
        return false;

    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        if (a.getReadPointer (channel) != b.getReadPointer (channel))
            return false;

    return true;
}
} // namespace

void AutoGainTracker::update (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output) noexcept
{
    const auto numChannels = input.getNumChannels();

    // Both over the input's channels, each divided by its own channel count. When the two share
    // their samples (every host block) the output's level is the input's.
    const auto inputLevel = Levels::meanRms (input, numChannels, input.getNumChannels());
    const auto outputLevel = sharesSamples (input, output) ? inputLevel : Levels::meanRms (output, numChannels, output.getNumChannels());
    inputDbSum += Levels::gainToDecibels (inputLevel);
    outputDbSum += Levels::gainToDecibels (outputLevel);

    // Finite levels keep the sums finite; should they not be, the window starts again rather
    // than carry a non-finite value into the offset for good.
    if (! (std::isfinite (inputDbSum) && std::isfinite (outputDbSum)))
    {
        inputDbSum = 0.0f;
        outputDbSum = 0.0f;
        blockCount = 0;
        return;
    }

    if (++blockCount >= blocksPerUpdate)
    {
        constexpr auto count = static_cast<float> (blocksPerUpdate);
        offset += coefficient * (inputDbSum / count - outputDbSum / count - offset);
        inputDbSum = 0.0f;
        outputDbSum = 0.0f;
        blockCount = 0;
    }

    if (! std::isfinite (offset))
        offset = 0.0f;
}

void AutoGainTracker::reset() noexcept
{
    inputDbSum = 0.0f;
    outputDbSum = 0.0f;
    blockCount = 0;
    offset = 0.0f;
}

bool AutoGainTracker::hasFiniteState() const noexcept
{
    return std::isfinite (inputDbSum) && std::isfinite (outputDbSum) && std::isfinite (offset);
}

float AutoGainTracker::getLevel (float typeOffsetDb, float drive, bool autoGainOn) noexcept
{
    const auto& last = lastLevelInputs;

    if (typeOffsetDb == last.typeOffsetDb && drive == last.drive && offset == last.offset && autoGainOn == last.autoGainOn)
        return lastLevel;

    lastLevelInputs = { typeOffsetDb, drive, offset, autoGainOn };

    if (! autoGainOn)
    {
        lastLevel = Levels::decibelsToGain (Levels::gainToDecibels (drive));
        return lastLevel;
    }

    const auto decibels = offsetWeight * offset + (typeOffsetDb - Levels::gainToDecibels (std::pow (drive, drivePower)));
    lastLevel = Levels::decibelsToGain (decibels);
    return lastLevel;
}
