#pragma once

#include "GuipluginAudioProcessor.h"
#include "ProcessorTestHelpers.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

//==============================================================================
/** Helpers for driving the processor as the framework's clients do. */
namespace AudioTestSupport
{
/** Stores the rate and size, then prepares: the order both clients use. */
void prepare (juce::AudioProcessor& processor, double sampleRate, int blockSize);

/** Mono in and out, or stereo in and out. */
void setLayout (juce::AudioProcessor& processor, int numChannels);

//==============================================================================
/** Channel memory of the host's own, handed to the processor as a buffer that does not own it,
        the way the clients deliver blocks. */
class HostBlock
{
public:
    HostBlock (int numChannels, int numSamples);

    juce::AudioBuffer<float>& view() noexcept { return buffer; }
    float* channel (int index) noexcept { return storage[(size_t) index].data(); }
    int getNumChannels() const noexcept { return (int) storage.size(); }
    int getNumSamples() const noexcept { return numSamples; }

    /** Fills every channel: sample (channel, index) from the function. */
    void fill (const std::function<float (int channel, int index)>& sampleAt);

    std::vector<float> copyChannel (int index) const { return storage[(size_t) index]; }

private:
    std::vector<std::vector<float>> storage;
    std::vector<float*> pointers;
    int numSamples;
    juce::AudioBuffer<float> buffer;
};

/** One block callback under the processor's callback lock. */
void process (juce::AudioProcessor& processor, juce::AudioBuffer<float>& block);

//==============================================================================
/** A test signal with content across the band: two sines and a little deterministic noise,
        sample n of channel c, at the given peak level. */
float testSignal (int channel, long long n, double sampleRate, float level = 0.25f);

/** Runs `numBlocks` host blocks of the test signal and returns each channel's output, joined. */
std::vector<std::vector<float>> run (juce::AudioProcessor& processor,
                                     int numChannels,
                                     int blockSize,
                                     int numBlocks,
                                     long long firstSample = 0,
                                     float level = 0.25f);
} // namespace AudioTestSupport
