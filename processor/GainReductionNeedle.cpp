#include "GainReductionNeedle.h"

#include "Levels.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double rampSecondsAtRest = 0.00001; // ramp length that preparation gives: 0 steps below 100 kHz

// Exponent of the mapping: (drive x 5.5 + input gain) x 0.2.
constexpr double exponentDriveWeight = 5.5;
constexpr double exponentScale = 0.2;

constexpr double inputLevelPower = 3.12; // the output is set against input^3.12
constexpr double fullScaleDb = 100.0; // a level of 100 dB puts the needle at its end

// Ramp length in seconds: (distance - 0.106907) x 0.0097 / 6.293093 + 0.0003, in single
// precision; 0.3 ms for no distance, about 1.65 ms for the full travel of 1.
constexpr float rampDistanceOffset = 0.106907f;
constexpr float rampSecondsPerDistance = 0.0097f;
constexpr float rampDistanceScale = 6.293093f;
constexpr float shortestRampSeconds = 0.0003f;
} // namespace

float GainReductionNeedle::prepare (double sampleRate) noexcept
{
    smoother.reset (sampleRate, rampSecondsAtRest);
    lastTarget = restingValue;
    return stepTowardRest();
}

float GainReductionNeedle::stepTowardRest() noexcept
{
    smoother.setTargetValue (restingValue);
    return smoother.getNextValue();
}

float GainReductionNeedle::park() noexcept
{
    smoother.setTargetValue (restingValue);
    return smoother.getTargetValue();
}

float GainReductionNeedle::update (float meanInput, float meanOutput, float exponent, float shown, double sampleRate) noexcept
{
    const auto level = levelDb (meanInput, meanOutput);

    // Not a number for a negative level: kept as the last target, which makes the next ramp
    // length not a number and the needle jump.
    const auto newTarget = target (level, exponent);

    if (level > 0.0)
    {
        // Restart from the value shown, so each block closes 1/steps of the distance to the target.
        const auto steps = rampSteps (newTarget, lastTarget, sampleRate);
        smoother.setCurrentAndTargetValue (shown);
        smoother.reset (steps);
        smoother.setTargetValue (newTarget);
    }
    else
    {
        smoother.setTargetValue (restingValue);
    }

    lastTarget = newTarget;
    return smoother.getNextValue();
}

//==============================================================================
float GainReductionNeedle::exponentFor (float drive, float inputGain) noexcept
{
    return static_cast<float> ((static_cast<double> (drive) * exponentDriveWeight + static_cast<double> (inputGain)) * exponentScale);
}

double GainReductionNeedle::levelDb (float meanInput, float meanOutput) noexcept
{
    if (meanInput == 0.0f)
        return 0.0;

    return juce::Decibels::gainToDecibels (static_cast<double> (meanOutput) / std::pow (static_cast<double> (meanInput), inputLevelPower),
                                           static_cast<double> (Levels::floorDb));
}

float GainReductionNeedle::target (double levelDb, float exponent) noexcept
{
    const auto mapped = static_cast<float> (std::pow (levelDb / fullScaleDb, static_cast<double> (exponent)));
    return mapped < 0.0f ? 0.0f : std::min (mapped, 1.0f);
}

int GainReductionNeedle::rampSteps (float newTarget, float previousTarget, double sampleRate) noexcept
{
    const auto rampSeconds = (std::abs (newTarget - previousTarget) - rampDistanceOffset) * rampSecondsPerDistance / rampDistanceScale + shortestRampSeconds;
    const auto steps = std::floor (static_cast<double> (rampSeconds) * sampleRate);
    return std::isfinite (steps) ? static_cast<int> (juce::jlimit (-1.0, 1.0e9, steps)) : 0;
}
