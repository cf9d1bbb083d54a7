#include "DecibelRampGain.h"

#include <algorithm>
#include <cmath>

void DecibelRampGain::prepare (const juce::dsp::ProcessSpec& processSpec) noexcept
{
    sampleRate = processSpec.sampleRate;
    reset();
}

void DecibelRampGain::setRampDurationSeconds (double seconds) noexcept
{
    rampSeconds = seconds;
    reset();
}

void DecibelRampGain::setStartDelaySamples (int samples) noexcept
{
    startDelay = std::max (samples, 0);
}

void DecibelRampGain::reset() noexcept
{
    // As the framework's stage: no ramp until a sample rate is known.
    rampLength = sampleRate > 0.0 ? static_cast<int> (std::floor (rampSeconds * sampleRate)) : 0;
    target = getGainLinear();
    current = target;
    countdown = 0;
    waiting = 0;
}

void DecibelRampGain::setGainLinear (float newGain) noexcept
{
    if (newGain == getGainLinear())
        return;

    // A rise from 0 has no glide before it to line up with.
    if (startDelay > 0 && rampLength > 0 && current != 0.0f)
    {
        if (waiting == 0)
            waiting = startDelay;

        waitingTarget = newGain;
        return;
    }

    startRamp (newGain);
}

void DecibelRampGain::restartRamp() noexcept
{
    // A waiting target starts a whole ramp anyway.
    if (countdown <= 0 || waiting > 0)
        return;

    if (startDelay > 0)
    {
        waiting = startDelay;
        waitingTarget = target;
        return;
    }

    startRamp (target);
}

void DecibelRampGain::startRamp (float newTarget) noexcept
{
    target = newTarget;

    if (rampLength <= 0)
    {
        current = target;
        countdown = 0;
        return;
    }

    countdown = rampLength;
    linear = current == 0.0f;

    if (linear)
    {
        linearStep = (target - current) / static_cast<float> (countdown);
        return;
    }

    // From the present gain to the target, or toward silence no higher than where it starts.
    const auto from = static_cast<double> (current);
    const auto to = static_cast<double> (target) > silenceGain ? static_cast<double> (target) : std::min (silenceGain, from);
    glideGain = from;
    glideFactor = std::exp ((std::log (to) - std::log (from)) / static_cast<double> (countdown));
}

float DecibelRampGain::nextGain() noexcept
{
    auto gain = target;

    if (countdown > 0)
    {
        // The last sample of a ramp is the target itself.
        if (--countdown == 0)
        {
            current = target;
        }
        else if (linear)
        {
            current += linearStep;
        }
        else
        {
            glideGain *= glideFactor;
            current = static_cast<float> (glideGain);
        }

        gain = current;
    }

    // A waiting target's glide takes over from the next sample: the delay's samples keep the
    // ramp that was running, as the samples still on their way through the latency do.
    if (waiting > 0 && --waiting == 0)
        startRamp (waitingTarget);

    return gain;
}

void DecibelRampGain::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    auto& block = context.getOutputBlock();
    const auto numSamples = block.getNumSamples();
    const auto numChannels = block.getNumChannels();

    if (! isSmoothing())
    {
        for (size_t channel = 0; channel < numChannels; ++channel)
            juce::FloatVectorOperations::multiply (block.getChannelPointer (channel), target, static_cast<int> (numSamples));

        return;
    }

    // One gain per sample for every channel, formed a sub-block at a time on the stack.
    constexpr size_t subBlockLength = 64;
    float gains[subBlockLength];

    for (size_t start = 0; start < numSamples; start += subBlockLength)
    {
        const auto length = std::min (subBlockLength, numSamples - start);

        for (size_t i = 0; i < length; ++i)
            gains[i] = nextGain();

        for (size_t channel = 0; channel < numChannels; ++channel)
            juce::FloatVectorOperations::multiply (block.getChannelPointer (channel) + start, gains, static_cast<int> (length));
    }
}
