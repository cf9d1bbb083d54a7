/*
 * Delays each channel by a fixed count of samples, keeping one ring of samples per channel.
 * prepare sizes and zeroes the rings; push records a block into them without changing it; process
 * swaps every sample with the oldest stored one, so the block comes out delayed. Both calls move
 * the same ring position, so a push and a process of the same samples would each shift the line.
 * Channels beyond those prepared are left as they are.
 */
#include "LatencyDelay.h"

#include <algorithm>

void LatencyDelay::prepare (int numChannels, int delaySamples)
{
    delay = std::max (delaySamples, 0);
    // A delay of 0 makes no lines, so push and process then change nothing.
    lines.resize (static_cast<size_t> (delay > 0 ? std::max (numChannels, 0) : 0));

    for (auto& line : lines)
    {
        line.samples.assign (static_cast<size_t> (delay), 0.0f);
        line.oldest = 0;
    }
}

void LatencyDelay::push (const juce::AudioBuffer<float>& block) noexcept
{
    const auto numSamples = block.getNumSamples();
    const auto numChannels = std::min (block.getNumChannels(), static_cast<int> (lines.size()));

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto& line = lines[static_cast<size_t> (channel)];
        const auto* input = block.getReadPointer (channel);
        auto* ring = line.samples.data();

        // With delay 4 and a 10-sample block, samples 6 to 9 replace the whole line.
        if (numSamples >= delay)
        {
            // The block's last `delay` samples become the whole line, oldest first.
            std::copy (input + numSamples - delay, input + numSamples, ring);
            line.oldest = 0;
            continue;
        }

        for (int i = 0; i < numSamples; ++i)
        {
            ring[line.oldest] = input[i];
            line.oldest = line.oldest + 1 < delay ? line.oldest + 1 : 0;
        }
    }
}

void LatencyDelay::process (juce::AudioBuffer<float>& block) noexcept
{
    const auto numSamples = block.getNumSamples();
    const auto numChannels = std::min (block.getNumChannels(), static_cast<int> (lines.size()));

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto& line = lines[static_cast<size_t> (channel)];
        auto* samples = block.getWritePointer (channel);
        auto* ring = line.samples.data();

        // Each sample swaps with the oldest in the line: out comes the input of `delay` samples ago.
        for (int i = 0; i < numSamples; ++i)
        {
            // With delay 3 after prepare, the first three outputs are the zeros the line was
            // filled with.
            std::swap (samples[i], ring[line.oldest]);
            line.oldest = line.oldest + 1 < delay ? line.oldest + 1 : 0;
        }
    }
}
