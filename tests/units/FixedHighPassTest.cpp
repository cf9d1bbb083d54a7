#include "FixedHighPass.h"
#include "FixedFilterDesign.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Steady-state gain of a sine through the filter: the peak of the last half second.
double gainAt (double frequency, double sampleRate)
{
    FixedHighPass filter;
    filter.prepare (FixedFilterDesign::highPass (sampleRate, 10.0f), 1);

    const auto numSamples = (int) (4.0 * sampleRate);
    std::vector<float> samples ((size_t) numSamples);

    for (int i = 0; i < numSamples; ++i)
        samples[(size_t) i] = (float) (0.5 * std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate));

    float* channels[] { samples.data() };
    filter.process (juce::dsp::AudioBlock<float> (channels, 1, (size_t) numSamples));

    double peak = 0.0;

    for (auto i = (size_t) (3.5 * sampleRate); i < samples.size(); ++i)
        peak = std::max (peak, (double) std::abs (samples[i]));

    return peak / 0.5;
}
} // namespace

// A second-order Butterworth high-pass at 10 Hz: |H (f)| = 1 / sqrt (1 + (10 / f)^4).
TEST (FixedHighPass, GainIsTheButterworthCurve)
{
    const struct
    {
        double frequency, gain;
    } points[] = {
        { 2.5, 0.0623783 },
        { 10.0, 0.7071068 },
        { 40.0, 0.9980525 },
        { 1000.0, 1.0 },
    };

    for (const auto sampleRate : { 44100.0, 96000.0 })
        for (const auto& point : points)
            EXPECT_NEAR (gainAt (point.frequency, sampleRate), point.gain, 2.0e-3) << point.frequency << " Hz at " << sampleRate;
}

// Channels are filtered on their own; a channel without a filter passes unchanged; reset forgets.
TEST (FixedHighPass, ChannelsAreIndependentAndResetClearsTheState)
{
    FixedHighPass filter;
    filter.prepare (FixedFilterDesign::highPass (48000.0, 10.0f), 2);

    std::vector<float> a (64, 1.0f), b (64, 0.0f), c (64, 0.25f);
    float* channels[] { a.data(), b.data(), c.data() };
    filter.process (juce::dsp::AudioBlock<float> (channels, 3, 64));

    EXPECT_NEAR (a[0], 0.9990748, 1.0e-6); // b0 of the design at 48 kHz
    EXPECT_TRUE (std::all_of (b.begin(), b.end(), [] (float x)
                              { return x == 0.0f; }));
    EXPECT_TRUE (std::all_of (c.begin(), c.end(), [] (float x)
                              { return x == 0.25f; }));

    filter.reset();
    std::vector<float> again (64, 1.0f);
    float* one[] { again.data() };
    filter.process (juce::dsp::AudioBlock<float> (one, 1, 64));
    EXPECT_EQ (again, a);
}
