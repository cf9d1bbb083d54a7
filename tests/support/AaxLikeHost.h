#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

//==============================================================================
/** Drives a processor the way the framework's AAX client does.

    Initialisation prepares with the host's block size. Each block runs under the processor's
    callback lock; when its length differs from the last one the size is stored, and when it is
    longer than any before, the processor is prepared again, inside the callback, before the block
    is processed. Blocks are handed over as buffers that refer to the host's channel memory.
*/
class AaxLikeHost
{
public:
    AaxLikeHost (juce::AudioProcessor& processorToDrive, double sampleRate, int blockSize);

    void process (float* const* channels, int numChannels, int numSamples);

    int getMaxBlockSize() const noexcept { return maxBufferSize; }
    int getPreparationCount() const noexcept { return preparations; }

private:
    void prepare (int blockSize);

    juce::AudioProcessor& processor;
    double sampleRate;
    int lastBufferSize, maxBufferSize;
    int preparations = 0;
    juce::MidiBuffer midi;
};
