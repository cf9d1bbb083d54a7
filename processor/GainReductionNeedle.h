#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

//==============================================================================
/** The needle's mapping and ramp.

    Once per powered block the output level is set against a steep power of the input level (in
    decibels); that level maps to a needle target from 0 to 1, and the shown value moves toward it
    by one step of a linear ramp whose length grows with the distance the needle has to travel.
    Silence in, or a level at or below 0 dB, lets the needle head back to rest at 1.
*/
class GainReductionNeedle
{
public:
    GainReductionNeedle() = default;

    /** Sets the ramp's length for the sample rate and takes one step toward rest; gives the value
        to show. */
    float prepare (double sampleRate) noexcept;

    /** One step toward rest (the ramp as it was last set); gives the value to show. */
    float stepTowardRest() noexcept;

    /** Heads for rest and gives the resting value itself (the needle while released). */
    float park() noexcept;

    /** One powered block: the mean levels in and out, this block's exponent and the value shown
        now; gives the value to show. */
    float update (float meanInput, float meanOutput, float exponent, float shown, double sampleRate) noexcept;

    float getLastTarget() const noexcept { return lastTarget; }

    //==============================================================================
    /** The mapping's exponent: grows with the drive and the input trim's gain. */
    static float exponentFor (float drive, float inputGain) noexcept;

    /** Output level against input level^3.12 in dB, not below -100; 0 dB for silence in. */
    static double levelDb (float meanInput, float meanOutput) noexcept;

    /** (level / 100)^exponent within 0 to 1; not a number for a negative level. */
    static float target (double levelDb, float exponent) noexcept;

    /** Steps of the ramp toward a new target: longer the further the needle moves. A distance
        that is not a number gives 0 steps (the target is taken at once). */
    static int rampSteps (float newTarget, float previousTarget, double sampleRate) noexcept;

    static constexpr float restingValue = 1.0f;

private:
    juce::SmoothedValue<float> smoother;
    float lastTarget = restingValue; // the target of the previous powered block

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainReductionNeedle)
};
