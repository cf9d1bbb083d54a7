/*
 * Runs one equaliser band as a trapezoidal state-variable filter whose single integrator pair
 * serves both a low shelf and a bell. A prepare call stores 1/fs, gives each channel a cleared
 * pair of states and rebuilds the coefficients for its form. An update call caches cutoff, q and
 * gain with their derived values and skips all work when nothing changed. Each process call runs
 * the shared step, which yields high, band and low outputs, and then mixes them with the weights
 * of its form.
 */
#include "SvfEqSection.h"

#include <algorithm>
#include <cmath>

namespace
{
// tan (pi f / fs) runs to infinity at half the sample rate and turns negative beyond, which
// makes the section unstable; cutoffs are held below 0.49 fs (only rates under 32.7 kHz ever
// reach this with the plug-in's knob ranges).
constexpr float highestWarpArgument = 0.49f * juce::MathConstants<float>::pi;

float warpedCutoff (float cutoff, float invSampleRate) noexcept
{
    // The argument is clamped before the tangent. At fs 32000 a 16000 Hz cutoff gives pi/2, which
    // is held at 0.49 pi, so g is about 31.8 instead of infinite.
    return std::tan (std::min (cutoff * juce::MathConstants<float>::pi * invSampleRate, highestWarpArgument));
}
} // namespace

void SvfEqSection::prepareRateAndChannels (const juce::dsp::ProcessSpec& processSpec)
{
    invSampleRate = static_cast<float> (1.0 / processSpec.sampleRate);

    state1.resize (processSpec.numChannels);
    state2.resize (processSpec.numChannels);
    reset();

    // The old g was warped with the previous sample rate, so it is rebuilt here. prepareShelf and
    // prepareBell then derive a1 through highCoef from this new g.
    g = warpedCutoff (cutoff, invSampleRate);
}

void SvfEqSection::prepareShelf (const juce::dsp::ProcessSpec& processSpec)
{
    prepareRateAndChannels (processSpec);
    updateShelfCoefficients();
}

void SvfEqSection::prepareBell (const juce::dsp::ProcessSpec& processSpec)
{
    prepareRateAndChannels (processSpec);
    updateBellCoefficients();
}

void SvfEqSection::updateCommon (float newCutoff, float newQ, float newGain) noexcept
{
    cutoff = newCutoff;
    g = warpedCutoff (newCutoff, invSampleRate);
    q = newQ;
    k = 1.0f / q;
    gain = newGain;
    // m2 = a * a gives back the linear gain. For example, gain 4 gives a = 2, sqrtA about 1.414,
    // m2 = 4 and m1 = 2k.
    a = std::sqrt (newGain);
    sqrtA = std::sqrt (a);
    m2 = a * a;
    m1 = a * k;
}

bool SvfEqSection::isCurrent (Form form, float newCutoff, float newQ, float newGain) const noexcept
{
    // The values are compared exactly, and the form must match too. The same values under the
    // other form give different coefficients, so switching form always recomputes them.
    return form == coefficientForm && newCutoff == cutoff && newQ == q && newGain == gain;
}

void SvfEqSection::updateShelf (float newCutoff, float newQ, float newGain) noexcept
{
    if (isCurrent (Form::shelf, newCutoff, newQ, newGain))
        return;

    updateCommon (newCutoff, newQ, newGain);
    updateShelfCoefficients();
}

void SvfEqSection::updateBell (float newCutoff, float newQ, float newGain) noexcept
{
    if (isCurrent (Form::bell, newCutoff, newQ, newGain))
        return;

    updateCommon (newCutoff, newQ, newGain);
    updateBellCoefficients();
}

void SvfEqSection::updateCoefficients (float warpedGain, float dampingSum) noexcept
{
    // With the defaults (g 0.07135868, k 1.4142135, a 1), the shelf's dampingSum is 1.4855722.
    // That gives a1 = 1 / 1.1060 = 0.90415 and highCoef = 1.34318, the starting values in the
    // header.
    a1 = 1.0f / (warpedGain * dampingSum + 1.0f);
    a2 = warpedGain * a1;
    a3 = warpedGain * a2;
    highCoef = a1 * dampingSum;
}

void SvfEqSection::updateShelfCoefficients() noexcept
{
    // The shelf moves its corner by sqrt (a) so the gain step sits at the cutoff.
    const auto warped = g / sqrtA;
    updateCoefficients (warped, k + warped);
    coefficientForm = Form::shelf;
}

void SvfEqSection::updateBellCoefficients() noexcept
{
    // Damping k / a narrows a boost and widens a cut symmetrically in decibels.
    updateCoefficients (g, k / a + g);
    coefficientForm = Form::bell;
}

SvfEqSection::Outputs SvfEqSection::step (int channel, float input) noexcept
{
    jassert (juce::isPositiveAndBelow (channel, static_cast<int> (state1.size())));

    auto& s1 = state1[static_cast<size_t> (channel)];
    auto& s2 = state2[static_cast<size_t> (channel)];

    const auto t = input - s2;
    const auto band = a1 * s1 + a2 * t;
    const auto low = s2 + a2 * s1 + a3 * t;
    const auto high = a1 * t - highCoef * s1;

    // Each trapezoidal integrator's new state is twice its output minus its old state.
    s1 = 2.0f * band - s1;
    s2 = 2.0f * low - s2;

    return { high, band, low };
}

float SvfEqSection::processShelf (int channel, float input) noexcept
{
    const auto out = step (channel, input);
    // At DC only low passes, so the shelf's gain there is m2 = gain. At gain 1 the outputs satisfy
    // high + k band + low = input, so the section passes the signal through unchanged.
    return out.high + m1 * out.band + m2 * out.low;
}

float SvfEqSection::processBell (int channel, float input) noexcept
{
    const auto out = step (channel, input);
    // At the centre frequency high + low cancels, and band is input * a / k. Weighted by m1 = a k,
    // this gives a^2 = gain: with gain 4, band is 2 / k times the input and the output is 4 times
    // the input.
    return out.high + m1 * out.band + out.low;
}

void SvfEqSection::reset() noexcept
{
    std::fill (state1.begin(), state1.end(), 0.0f);
    std::fill (state2.begin(), state2.end(), 0.0f);
}
