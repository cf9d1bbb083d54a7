#include "HalfBandOversampler.h"

#include <gtest/gtest.h>

// An empty block is never asked for its channels: a host's zero-sample block may come with
// channel pointers that point nowhere (here, none at all).
TEST (HalfBandOversamplerEmptyBlock, EmptyBlocksAreNotReadOrWritten)
{
    for (auto stages : { 0, 1 })
    {
        HalfBandOversampler oversampler;
        oversampler.prepare (2, stages, 64);

        const juce::dsp::AudioBlock<const float> emptyInput (static_cast<const float* const*> (nullptr), 2, 0);
        const auto oversampled = oversampler.processSamplesUp (emptyInput);
        EXPECT_EQ (oversampled.getNumSamples(), 0u);

        juce::dsp::AudioBlock<float> emptyOutput (static_cast<float* const*> (nullptr), 2, 0);
        oversampler.processSamplesDown (emptyOutput);
    }
}
