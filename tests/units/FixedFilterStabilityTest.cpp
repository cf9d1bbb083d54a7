#include "FixedFilterDesign.h"
#include "SvfEqSection.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>

// Every filter of the path keeps its poles inside the unit circle at every rate from 8 kHz to
// 768 kHz; where the framework's single-precision design already does, its bits are kept.

namespace
{
constexpr int lowestRate = 8000, highestRate = 768000;

FixedFilterDesign::Biquad frameworkHighPass (double sampleRate)
{
    const auto c = juce::dsp::IIR::ArrayCoefficients<float>::makeHighPass (sampleRate, 10.0f);
    return { c[0], c[1], c[2], c[3], c[4], c[5] };
}

// |H| at a frequency, in dB, from the single-precision coefficients.
double magnitudeDb (const FixedFilterDesign::Biquad& c, double frequency, double sampleRate)
{
    const auto w = juce::MathConstants<double>::twoPi * frequency / sampleRate;
    const std::complex<double> z1 = std::polar (1.0, -w), z2 = z1 * z1;
    const auto h = ((double) c[0] + (double) c[1] * z1 + (double) c[2] * z2) / ((double) c[3] + (double) c[4] * z1 + (double) c[5] * z2);
    return 20.0 * std::log10 (std::abs (h));
}

float lowPassFrequency (double sampleRate)
{
    return static_cast<float> (std::min (20000.0, 0.49 * sampleRate));
}
} // namespace

TEST (FixedFilterStability, SinglePrecisionHighPassFailsAtTheRatesThatBlewUp)
{
    // The fault this design mends: a pole on the unit circle or outside it.
    for (auto rate : { 192000.0, 352800.0, 705600.0, 768000.0 })
        EXPECT_FALSE (FixedFilterDesign::isStable (frameworkHighPass (rate))) << rate;

    for (auto rate : { 44100.0, 48000.0, 96000.0 })
        EXPECT_TRUE (FixedFilterDesign::isStable (frameworkHighPass (rate))) << rate;
}

TEST (FixedFilterStability, FixedFiltersAreStableAtEveryRateAndKeepStableBits)
{
    int redesigned = 0;
    double worst10Hz = 0.0, best10Hz = -100.0, worst1kHz = 0.0;

    for (int rate = lowestRate; rate <= highestRate; ++rate)
    {
        const auto sampleRate = static_cast<double> (rate);
        const auto highPass = FixedFilterDesign::highPass (sampleRate, 10.0f);
        const auto lowPass = FixedFilterDesign::lowPass (sampleRate, lowPassFrequency (sampleRate));
        ASSERT_TRUE (FixedFilterDesign::isStable (highPass)) << rate << " Hz high-pass";
        ASSERT_TRUE (FixedFilterDesign::isStable (lowPass)) << rate << " Hz low-pass";

        const auto single = frameworkHighPass (sampleRate);

        if (FixedFilterDesign::isStable (single))
        {
            ASSERT_EQ (std::memcmp (single.data(), highPass.data(), sizeof (single)), 0) << rate << " Hz: stable bits changed";
        }
        else
        {
            // Still a high-pass near 10 Hz, within what single precision resolves at these rates.
            ++redesigned;
            worst1kHz = std::max (worst1kHz, std::abs (magnitudeDb (highPass, 1000.0, sampleRate)));
            worst10Hz = std::min (worst10Hz, magnitudeDb (highPass, 10.0, sampleRate));
            best10Hz = std::max (best10Hz, magnitudeDb (highPass, 10.0, sampleRate));
        }

        // The framework's low-pass is stable everywhere in this range, so it is always kept.
        const auto c = juce::dsp::IIR::ArrayCoefficients<float>::makeLowPass (sampleRate, lowPassFrequency (sampleRate));
        ASSERT_EQ (std::memcmp (c.data(), lowPass.data(), sizeof (lowPass)), 0) << rate << " Hz low-pass";
    }

    // Single precision cannot hold a 10 Hz pole pair close enough to 1 at the highest rates: there
    // the cutoff rises (to about 30 Hz at 768 kHz), but the passband stays flat.
    EXPECT_GT (redesigned, 0);
    EXPECT_LT (worst1kHz, 0.01);
    EXPECT_GT (worst10Hz, -20.0);
    EXPECT_LT (best10Hz, -2.9);
}

TEST (FixedFilterStability, StabilityTriangle)
{
    struct Row
    {
        float a1, a2;
        bool stable;
    };

    const Row rows[] {
        { 0.0f, 0.0f, true },
        { -1.9f, 0.95f, true },
        { -2.0f, 1.0f, false }, // double pole at 1
        { -1.99f, 1.0f, false }, // on the circle
        { 0.2f, -0.5f, true }, // real poles
        { 0.5f, -0.5f, false }, // a real pole at -1
        { 1.5f, 0.5f, false }, // a real pole beyond -1
        { -1.0f, 1.0000001f, false },
    };

    for (const auto& row : rows)
        EXPECT_EQ (FixedFilterDesign::isStable ({ 1.0f, 0.0f, 0.0f, 1.0f, row.a1, row.a2 }), row.stable) << row.a1 << ", " << row.a2;
}

TEST (FixedFilterStability, LoFiLowPassIsStableOverItsCutoffsAtEveryRate)
{
    // Cutoff: a third of the Lo-Fi rate, which runs from 2000 Hz up to the sample rate.
    for (int rate = lowestRate; rate <= highestRate; ++rate)
    {
        for (auto cutoff : { 2000 / 3, rate / 3 })
        {
            const auto c = juce::dsp::IIR::ArrayCoefficients<float>::makeFirstOrderLowPass (rate, static_cast<float> (cutoff));
            ASSERT_LT (std::abs (c[3] / c[2]), 1.0f) << rate << " Hz, cutoff " << cutoff;
        }
    }
}

TEST (FixedFilterStability, EqualiserSectionsRingOutAtEveryRateKind)
{
    // The knobs' extremes: shelf 160 to 320 Hz, high band 5 to 16 kHz, bell at 1 kHz; +-15 dB.
    struct Setting
    {
        bool shelf;
        float cutoff, q;
    };

    const Setting settings[] { { true, 160.0f, 0.3f }, { true, 320.0f, 0.3f }, { false, 5000.0f, 0.3f }, { false, 16000.0f, 0.3f }, { false, 1000.0f, 0.2f } };

    for (auto rate : { 8000.0, 11025.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 352800.0, 705600.0, 768000.0 })
    {
        for (const auto& setting : settings)
        {
            for (auto gainDb : { -15.0f, 15.0f })
            {
                SvfEqSection section;
                section.prepareBell ({ rate, 64, 1 });
                const auto gain = std::pow (10.0f, gainDb / 20.0f);
                const auto run = [&] (float x)
                {
                    if (setting.shelf)
                    {
                        section.updateShelf (setting.cutoff, setting.q, gain);
                        return section.processShelf (0, x);
                    }

                    section.updateBell (setting.cutoff, setting.q, gain);
                    return section.processBell (0, x);
                };

                run (1.0f);

                // Long enough for the slowest pole (160 Hz at 768 kHz) to decay far below 1e-6.
                auto last = 0.0f;

                for (int i = 0; i < 200000; ++i)
                    last = run (0.0f);

                EXPECT_LT (std::abs (last), 1.0e-6f) << rate << " Hz, " << setting.cutoff << " Hz, " << gainDb << " dB";
            }
        }
    }
}
