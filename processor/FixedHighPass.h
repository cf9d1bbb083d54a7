#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

//==============================================================================
/** The fixed second-order high-pass below the audio band, one filter per channel: the framework
    filter's transposed direct form on the designed coefficients, with its arithmetic and state in
    double precision.

    At 10 Hz the poles lie within 2e-3 of the unit circle. Run in single precision, the filter
    turns the rounding of every sample into a slow wander of the output (some 1e-3 of the level),
    and any change of rounding before it, such as another processor's reciprocal square-root
    estimate in the network, into another wander.
*/
class FixedHighPass
{
public:
    FixedHighPass() = default;

    /** Takes b0, b1, b2, a0, a1, a2 and clears the state; allocates only when numChannels grows. */
    void prepare (const std::array<float, 6>& design, int numChannels);

    void reset() noexcept;

    /** Filters each channel of the block that has a filter; the others stay unchanged. */
    void process (const juce::dsp::AudioBlock<float>& block) noexcept;

private:
    std::array<double, 5> coefficients { 1.0, 0.0, 0.0, 0.0, 0.0 }; // b0, b1, b2, a1, a2 (a0 = 1)
    std::vector<std::array<double, 2>> state; // per channel

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FixedHighPass)
};
