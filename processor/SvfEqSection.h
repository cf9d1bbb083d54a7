#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

//==============================================================================
/** One equaliser band: a trapezoidal (zero-delay feedback) state-variable filter.

    Two forms share the record: a low shelf (low-frequency gain G) and a peaking bell (centre gain
    G). The caller recomputes the coefficients with update... before every sample, then runs the
    sample through process... of the same form. All arithmetic is single precision.
*/
class SvfEqSection
{
public:
    SvfEqSection() = default;

    /** Each takes 1/fs and one cleared state pair per channel of the ProcessSpec. */
    void prepareShelf (const juce::dsp::ProcessSpec& processSpec);
    void prepareBell (const juce::dsp::ProcessSpec& processSpec);

    /** Coefficients for a cutoff in Hz, a quality factor and a linear gain. Values equal to the
        last ones of the same form leave the coefficients as they are (the same numbers would
        come out), so a section standing still costs no tangent or root per sample. */
    void updateShelf (float newCutoff, float newQ, float newGain) noexcept;
    void updateBell (float newCutoff, float newQ, float newGain) noexcept;

    /** One sample of one channel; channel must be below the prepared channel count. */
    float processShelf (int channel, float input) noexcept;
    float processBell (int channel, float input) noexcept;

    /** Clears every channel's state; coefficients are kept. */
    void reset() noexcept;

private:
    enum class Form
    {
        shelf,
        bell
    };

    void prepareRateAndChannels (const juce::dsp::ProcessSpec& processSpec);
    bool isCurrent (Form form, float newCutoff, float newQ, float newGain) const noexcept;
    void updateCommon (float newCutoff, float newQ, float newGain) noexcept;
    void updateCoefficients (float warpedGain, float dampingSum) noexcept;
    void updateShelfCoefficients() noexcept;
    void updateBellCoefficients() noexcept;

    struct Outputs
    {
        float high, band, low;
    };

    Outputs step (int channel, float input) noexcept;

    std::vector<float> state1, state2; // integrator states, one per channel

    // Starting values: a 1 kHz section at 44100 Hz with unity gain.
    float cutoff = 1000.0f;
    float q = 0.70710677f;
    float gain = 1.0f;
    float g = 0.07135868f; // tan (pi * cutoff / fs), cutoff held below 0.49 fs
    float k = 1.4142135f; // 1 / q
    float a = 1.0f; // sqrt (gain)
    float sqrtA = 1.0f;
    float a1 = 0.90415215f;
    float a2 = 0.06451911f;
    float a3 = 0.004604f;
    float highCoef = 1.3431833f;
    float m1 = 1.4142135f; // weight of the band-pass output
    float m2 = 1.0f; // weight of the low-pass output (shelf only)
    float invSampleRate = 1.0f / 44100.0f;
    Form coefficientForm = Form::shelf; // the form the coefficients were last computed for
};
