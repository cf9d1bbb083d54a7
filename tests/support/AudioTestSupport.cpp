/*
 * Drives a processor the way plug-in clients do. prepare stores the rate and size before
 * preparing, setLayout gives matching input and output buses, and HostBlock keeps channel memory
 * outside the buffer it hands over. run fills each block with testSignal, processes it under the
 * callback lock and appends every channel's output, so one signal runs on across the blocks.
 */
#include "AudioTestSupport.h"

#include <algorithm>
#include <cmath>

namespace AudioTestSupport
{
void prepare (juce::AudioProcessor& processor, double sampleRate, int blockSize)
{
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
}

void setLayout (juce::AudioProcessor& processor, int numChannels)
{
    // Any count other than 1 gives stereo, so 0 or 3 channels also ask for stereo.
    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    processor.setBusesLayout (layout);
}

//==============================================================================
HostBlock::HostBlock (int numChannels, int samples)
    // At least one element each, so an empty block still has real channel pointers.
    : storage ((size_t) numChannels, std::vector<float> ((size_t) std::max (samples, 1), 0.0f)),
      numSamples (samples)
{
    for (auto& channelData : storage)
        pointers.push_back (channelData.data());

    // The buffer only refers to these pointers, so storage and pointers must outlive it and must
    // never reallocate.
    buffer.setDataToReferTo (pointers.data(), numChannels, numSamples);
}

void HostBlock::fill (const std::function<float (int, int)>& sampleAt)
{
    for (int c = 0; c < getNumChannels(); ++c)
        for (int i = 0; i < numSamples; ++i)
            storage[(size_t) c][(size_t) i] = sampleAt (c, i);

    // A fresh view: the processor may have marked the old one as cleared.
    buffer.setDataToReferTo (pointers.data(), getNumChannels(), numSamples);
}

void process (juce::AudioProcessor& processor, juce::AudioBuffer<float>& block)
{
    juce::MidiBuffer midi;
    // Holding the callback lock, as the clients do, keeps this block from overlapping any code
    // that takes the same lock.
    const juce::ScopedLock lock (processor.getCallbackLock());
    processor.processBlock (block, midi);
}

//==============================================================================
float testSignal (int channel, long long n, double sampleRate, float level)
{
    const auto t = (double) n / sampleRate;
    const auto twoPi = juce::MathConstants<double>::twoPi;

    // Deterministic noise: a hash of the sample index.
    auto hash = (unsigned) (n * 2654435761ll + channel * 40503);
    hash ^= hash >> 13;
    hash *= 0x5bd1e995u;
    hash ^= hash >> 15;
    // The low 16 bits map onto [-1, 1). For example, 0 gives -1 and 65535 gives about 0.99997.
    const auto noise = (double) (hash & 0xffff) / 32768.0 - 1.0;

    // The weights sum to 1, so every sample stays within the given level. Channel 0's first sine
    // is at 220 Hz and channel 1's at 330 Hz.
    const auto value = 0.6 * std::sin (twoPi * (220.0 + 110.0 * channel) * t)
                       + 0.3 * std::sin (twoPi * 3100.0 * t + channel)
                       + 0.1 * noise;

    return (float) ((double) level * value);
}

std::vector<std::vector<float>> run (juce::AudioProcessor& processor,
                                     int numChannels,
                                     int blockSize,
                                     int numBlocks,
                                     long long firstSample,
                                     float level)
{
    std::vector<std::vector<float>> output ((size_t) numChannels);
    HostBlock block (numChannels, blockSize);
    const auto sampleRate = processor.getSampleRate();

    for (int b = 0; b < numBlocks; ++b)
    {
        // For example, with firstSample 0 and 64-sample blocks, block 2 covers samples 128 to 191.
        const auto start = firstSample + (long long) b * blockSize;
        block.fill ([&] (int c, int i)
                    { return testSignal (c, start + i, sampleRate, level); });
        process (processor, block.view());

        // Reads the host memory, so the output is whatever the processor wrote in place.
        for (int c = 0; c < numChannels; ++c)
            output[(size_t) c].insert (output[(size_t) c].end(), block.channel (c), block.channel (c) + blockSize);
    }

    return output;
}
} // namespace AudioTestSupport
