#pragma once

#include <juce_dsp/juce_dsp.h>

//==============================================================================
/** A gain stage whose ramps glide in decibels: the gain moves by the same factor at every sample
    of a ramp, so two stages ramping over the same time multiply to a gain that moves one way
    only, from the product of their starting gains to the product of their targets, whichever
    way each of them goes.

    A stage that works on the signal some samples after the stage it answers (behind a latency)
    can start its glides that many samples after their targets are set, so that both glides meet
    the same samples.

    At rest it multiplies exactly as juce::dsp::Gain does (each sample by the target). A target
    at or below -100 dB glides to -100 dB and lands on the target at the ramp's last sample. A
    stage at 0 (as constructed) has no level in decibels to glide from: its ramp rises linearly,
    at once, with the framework stage's arithmetic.
*/
class DecibelRampGain
{
public:
    DecibelRampGain() = default;

    /** Takes the sample rate; the gain stays where it was, and no ramp runs. */
    void prepare (const juce::dsp::ProcessSpec& processSpec) noexcept;

    /** The ramp's length is floor (seconds x sample rate) samples; the gain stays, no ramp runs. */
    void setRampDurationSeconds (double seconds) noexcept;

    /** Glides start this many samples after their target is set; 0 by default. A target set
        while another waits takes its place and keeps its start. */
    void setStartDelaySamples (int samples) noexcept;

    /** The gain jumps to the last target set; no ramp runs or waits. */
    void reset() noexcept;

    /** Starts a ramp from the present gain to a new target (none for the last target set). */
    void setGainLinear (float newGain) noexcept;

    /** A running ramp starts again from the present gain to the same target, over the whole
        ramp time (after the start delay); nothing happens at rest. */
    void restartRamp() noexcept;

    float getGainLinear() const noexcept { return waiting > 0 ? waitingTarget : target; }
    bool isSmoothing() const noexcept { return countdown > 0 || waiting > 0; }

    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    /** Gains at or below this (-100 dB) are silence: a ramp toward silence glides down to it. */
    static constexpr double silenceGain = 1.0e-5;

private:
    void startRamp (float newTarget) noexcept;
    float nextGain() noexcept;

    double sampleRate = 0.0;
    double rampSeconds = 0.0;
    int rampLength = 0; // samples
    int startDelay = 0; // samples

    float current = 0.0f;
    float target = 0.0f;
    int countdown = 0; // samples left in the running ramp

    bool linear = false; // a rise from 0
    float linearStep = 0.0f;
    double glideGain = 0.0; // the gain in double precision while it glides
    double glideFactor = 1.0; // per sample

    float waitingTarget = 0.0f; // a target whose glide has not started yet
    int waiting = 0; // samples until it starts; 0 when none waits

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DecibelRampGain)
};
