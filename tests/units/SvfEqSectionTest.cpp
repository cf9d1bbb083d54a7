/*
 * Measures SvfEqSection's shelf and bell magnitude responses against cookbook analogue prototypes,
 * prewarped as the bilinear transform maps frequency. It also checks unity gain, per-channel
 * state, reset, stability at cutoffs near or beyond half the sample rate, and re-preparation at
 * another rate. A response is measured by feeding an impulse through the section for 2^17 samples,
 * calling the matching update before every sample, and taking the DFT at a single frequency.
 */
#include "SvfEqSection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace
{
using Complex = std::complex<double>;

enum class Form
{
    shelf,
    bell
};

// Analogue prototypes (cookbook forms) with A = sqrt (G), evaluated at the frequency that the
// bilinear transform maps f to, relative to the cutoff.
double prototypeMagnitudeDb (Form form, double f, double cutoff, double q, double gain, double sampleRate)
{
    const auto pi = juce::MathConstants<double>::pi;
    // s is the prewarped frequency relative to the cutoff, so f equal to cutoff gives s = j.
    const auto s = Complex (0.0, std::tan (pi * f / sampleRate) / std::tan (pi * cutoff / sampleRate));
    const auto a = std::sqrt (gain);

    // Shelf: s = 0 gives a·a = G and large s tends to 1, so it boosts or cuts the lows. Bell: at s
    // = j the ratio is (a/q)/(1/(aq)) = a² = G, and both ends tend to 1.
    const auto h = form == Form::shelf
                       ? a * (s * s + std::sqrt (a) / q * s + a) / (a * s * s + std::sqrt (a) / q * s + 1.0)
                       : (s * s + a / q * s + 1.0) / (s * s + 1.0 / (a * q) * s + 1.0);

    return 20.0 * std::log10 (std::abs (h));
}

void prepare (SvfEqSection& section, Form form, double sampleRate)
{
    const juce::dsp::ProcessSpec processSpec { sampleRate, 512, 2 };

    if (form == Form::shelf)
        section.prepareShelf (processSpec);
    else
        section.prepareBell (processSpec);
}

// The section's own response: DFT of its impulse response at f, coefficients updated before
// every sample as the processor does.
double sectionMagnitudeDb (SvfEqSection& section, Form form, double f, float cutoff, float q, float gain, double sampleRate)
{
    const auto omega = 2.0 * juce::MathConstants<double>::pi * f / sampleRate;
    Complex sum;

    // 1 << 17 is 131072 samples. Only sample 0 is nonzero, so sum is the DFT of the impulse
    // response at omega.
    for (int n = 0; n < (1 << 17); ++n)
    {
        const auto x = n == 0 ? 1.0f : 0.0f;
        float y;

        if (form == Form::shelf)
        {
            section.updateShelf (cutoff, q, gain);
            y = section.processShelf (1, x);
        }
        else
        {
            section.updateBell (cutoff, q, gain);
            y = section.processBell (1, x);
        }

        sum += static_cast<double> (y) * std::polar (1.0, -omega * n);
    }

    // The reset lets the same section be measured again, as the re-preparation test does.
    section.reset();
    return 20.0 * std::log10 (std::abs (sum));
}

double sectionMagnitudeDb (Form form, double f, float cutoff, float q, float gain, double sampleRate)
{
    SvfEqSection section;
    prepare (section, form, sampleRate);
    return sectionMagnitudeDb (section, form, f, cutoff, q, gain, sampleRate);
}
} // namespace

TEST (SvfEqSection, MagnitudeMatchesTheAnaloguePrototype)
{
    struct Case
    {
        Form form;
        double sampleRate;
        float cutoff, q, gainDb;
    };

    const Case cases[] = {
        { Form::shelf, 48000.0, 160.0f, 0.3f, 15.0f }, // low shelf, +15 dB
        { Form::shelf, 44100.0, 320.0f, 0.3f, -15.0f },
        { Form::bell, 44100.0, 16000.0f, 0.3f, 15.0f }, // the high band is a peak, not a shelf
        { Form::bell, 96000.0, 5000.0f, 0.3f, -9.0f },
        { Form::bell, 48000.0, 1000.0f, 0.2f, -15.0f }, // the mid bell
        { Form::bell, 88200.0, 1000.0f, 0.2f, 6.0f },
    };

    const double frequencies[] = { 20.0, 80.0, 160.0, 500.0, 1000.0, 3000.0, 8000.0, 16000.0, 20000.0 };

    for (const auto& c : cases)
    {
        // 15 dB gives about 5.623 and -15 dB about 0.178; the tolerance below is 0.02 dB.
        const auto gain = std::pow (10.0f, c.gainDb / 20.0f);

        for (auto f : frequencies)
        {
            const auto expected = prototypeMagnitudeDb (c.form, f, c.cutoff, c.q, gain, c.sampleRate);
            const auto measured = sectionMagnitudeDb (c.form, f, c.cutoff, c.q, gain, c.sampleRate);
            EXPECT_NEAR (measured, expected, 0.02)
                << (c.form == Form::shelf ? "shelf" : "bell") << " at " << c.cutoff << " Hz, "
                << c.gainDb << " dB, fs " << c.sampleRate << ", f " << f;
        }
    }
}

TEST (SvfEqSection, UnityGainPassesTheSignal)
{
    const juce::dsp::ProcessSpec processSpec { 44100.0, 512, 1 };
    SvfEqSection shelf, bell;
    shelf.prepareShelf (processSpec);
    bell.prepareBell (processSpec);

    juce::Random random (7);

    for (int n = 0; n < 10000; ++n)
    {
        const auto x = random.nextFloat() * 2.0f - 1.0f;
        shelf.updateShelf (160.0f, 0.3f, 1.0f);
        bell.updateBell (1000.0f, 0.2f, 1.0f);
        // At gain 1 both forms reduce to 1 in the prototype, so every output must stay within 1e-5
        // of its input.
        ASSERT_NEAR (shelf.processShelf (0, x), x, 1.0e-5f) << n;
        ASSERT_NEAR (bell.processBell (0, x), x, 1.0e-5f) << n;
    }
}

TEST (SvfEqSection, ChannelsKeepSeparateStateAndResetClearsThem)
{
    const juce::dsp::ProcessSpec processSpec { 48000.0, 512, 2 };
    SvfEqSection section;
    section.prepareShelf (processSpec);
    section.updateShelf (160.0f, 0.3f, 4.0f);

    // first is compared exactly below, so each later equality needs state that is cleared in
    // exactly the same way.
    const auto first = section.processShelf (0, 1.0f);
    section.processShelf (0, 0.5f);

    // Channel 1 has not run yet: the same impulse gives the same first output.
    EXPECT_EQ (section.processShelf (1, 1.0f), first);

    section.reset();
    EXPECT_EQ (section.processShelf (0, 1.0f), first);

    // A fresh preparation clears the state too.
    section.prepareShelf (processSpec);
    section.updateShelf (160.0f, 0.3f, 4.0f);
    EXPECT_EQ (section.processShelf (1, 1.0f), first);
}

TEST (SvfEqSection, CutoffAtOrAboveHalfTheSampleRateStaysStable)
{
    struct Case
    {
        double sampleRate;
        float cutoff;
    };

    // The high band's 16 kHz at low rates: beyond, at and just below half the sample rate.
    const Case cases[] { { 22050.0, 16000.0f }, { 32000.0, 16000.0f }, { 32100.0, 16000.0f }, { 8000.0, 320.0f } };

    for (const auto& c : cases)
    {
        const juce::dsp::ProcessSpec processSpec { c.sampleRate, 512, 1 };
        SvfEqSection bell, shelf;
        bell.prepareBell (processSpec);
        shelf.prepareShelf (processSpec);

        juce::Random random (3);
        float peak = 0.0f;

        // One second of noise runs at the +15 dB boost. A peak below 20 means the filter stayed
        // bounded, since input magnitude is below 1 and the gain is about 5.6.
        for (int n = 0; n < (int) c.sampleRate; ++n)
        {
            bell.updateBell (c.cutoff, 0.3f, 5.6234f); // +15 dB
            shelf.updateShelf (c.cutoff, 0.3f, 5.6234f);
            const auto x = random.nextFloat() * 2.0f - 1.0f;
            peak = std::max ({ peak, std::abs (bell.processBell (0, x)), std::abs (shelf.processShelf (0, x)) });
        }

        EXPECT_TRUE (std::isfinite (peak)) << c.sampleRate << " Hz, cutoff " << c.cutoff;
        EXPECT_LT (peak, 20.0f) << c.sampleRate << " Hz, cutoff " << c.cutoff;
    }
}

TEST (SvfEqSection, PreparingAtAnotherRateRecomputesUnchangedSettings)
{
    // The same knob values before and after the preparation: the coefficients must follow the rate.
    for (auto form : { Form::shelf, Form::bell })
    {
        SvfEqSection section;
        prepare (section, form, 44100.0);
        // This run only leaves the knobs at 2000 Hz, Q 0.3 and gain 4, and resets the state. Its
        // result is discarded.
        sectionMagnitudeDb (section, form, 1000.0, 2000.0f, 0.3f, 4.0f, 44100.0);

        prepare (section, form, 96000.0);

        // update receives the same values as before the preparation, yet the response must match
        // the 96 kHz prototype.
        for (auto f : { 500.0, 2000.0, 8000.0 })
            EXPECT_NEAR (sectionMagnitudeDb (section, form, f, 2000.0f, 0.3f, 4.0f, 96000.0),
                         prototypeMagnitudeDb (form, f, 2000.0, 0.3, 4.0, 96000.0),
                         0.02)
                << (form == Form::shelf ? "shelf" : "bell") << ", f " << f;
    }
}
