#pragma once

#include <juce_dsp/juce_dsp.h>

//==============================================================================
/** The Lo-Fi stage's first-order low-pass for one channel.

    Computes what juce::dsp::IIR::Filter<float>::processSample computes for a first-order section,
    operation for operation, but inline and with its coefficients and state in registers for a
    whole block (Running). The coefficients are the framework's object, rewritten in place when
    the cutoff moves; until then the section passes its input.
*/
struct LoFiLowPass
{
    /** A block's copy of the coefficients and the state. */
    struct Running
    {
        float process (float input) noexcept
        {
            const auto output = (b0 * input) + state;
            state = (b1 * input) - (a1 * output);
            return output;
        }

        float b0, b1, a1, state;
    };

    Running start() const noexcept
    {
        const auto* c = coefficients->getRawCoefficients();
        return { c[0], c[1], c[2], state };
    }

    void finish (const Running& running) noexcept { state = running.state; }

    void reset() noexcept { state = 0.0f; }

    juce::dsp::IIR::Coefficients<float>::Ptr coefficients { new juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 1.0f, 0.0f) };
    float state = 0.0f;
};
