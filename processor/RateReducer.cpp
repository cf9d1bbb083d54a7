/*
 * Configures the sample-and-hold that process runs: prepare caches the host rate's reciprocal, and
 * only a changed target rate restarts the hold cycle.
 */
#include "RateReducer.h"

void RateReducer::prepare (const juce::dsp::ProcessSpec& processSpec) noexcept
{
    sampleRate = processSpec.sampleRate;
    inverseSampleRate = 1.0 / sampleRate;
}

void RateReducer::setRate (double newTargetRate) noexcept
{
    // Exact comparison: setting the same rate again keeps the counter and held sample, so periods
    // continue without a jump.
    if (newTargetRate == targetRate)
        return;

    targetRate = newTargetRate;
    reset();
}

void RateReducer::reset() noexcept
{
    counter = 0;
    lastIndex = 0;
    heldSample = 0.0f;
}
