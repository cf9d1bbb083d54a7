/*
 * Filters each channel in place with one second-order section in transposed direct form, using
 * double-precision coefficients divided by a0 and two double state values per channel. prepare
 * sets the coefficients, sizes the state and clears it; process loads each channel's state, runs
 * the block, flushes tiny values and stores the state back for the next block.
 */
#include "FixedHighPass.h"

#include <algorithm>

void FixedHighPass::prepare (const std::array<float, 6>& design, int numChannels)
{
    const auto [b0, b1, b2, a0, a1, a2] = design;
    const auto normalise = [a0 = static_cast<double> (a0)] (float c)
    { return static_cast<double> (c) / a0; };
    coefficients = { normalise (b0), normalise (b1), normalise (b2), normalise (a1), normalise (a2) };

    // A negative count gives no filters, so process then changes nothing.
    state.resize ((size_t) std::max (numChannels, 0));
    reset();
}

void FixedHighPass::reset() noexcept
{
    std::fill (state.begin(), state.end(), std::array<double, 2> {});
}

void FixedHighPass::process (const juce::dsp::AudioBlock<float>& block) noexcept
{
    // An empty block has no channel pointers to give (the framework asserts on asking).
    if (block.getNumSamples() == 0)
        return;

    const auto [b0, b1, b2, a1, a2] = coefficients;
    // Channels beyond the prepared count pass through unchanged.
    const auto numChannels = std::min (block.getNumChannels(), state.size());

    for (size_t channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = block.getChannelPointer (channel);
        auto [s1, s2] = state[channel];

        for (size_t i = 0; i < block.getNumSamples(); ++i)
        {
            const auto x = static_cast<double> (samples[i]);
            const auto y = b0 * x + s1;
            // s1 must take the old s2 before s2 is overwritten on the next line.
            s1 = b1 * x - a1 * y + s2;
            s2 = b2 * x - a2 * y;
            samples[i] = static_cast<float> (y);
        }

        // The framework filter's rule: state this close to 0 is 0 (no lingering tiny values).
        for (auto* value : { &s1, &s2 })
            if (std::abs (*value) <= 1.0e-8)
                *value = 0.0;

        // Stored back so the next block continues the same filter without a jump.
        state[channel] = { s1, s2 };
    }
}
