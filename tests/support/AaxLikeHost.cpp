/*
 * Replays the AAX client's call order against a processor: preparation at construction, then, for
 * each block, a size check under the callback lock. The processor is prepared again only when a
 * block is longer than every earlier one.
 */
#include "AaxLikeHost.h"

AaxLikeHost::AaxLikeHost (juce::AudioProcessor& processorToDrive, double rate, int blockSize)
    : processor (processorToDrive),
      sampleRate (rate),
      lastBufferSize (blockSize),
      maxBufferSize (blockSize)
{
    prepare (blockSize);
}

void AaxLikeHost::prepare (int blockSize)
{
    // The maximum never shrinks. After blocks of 512 and then 256 samples, the processor stays
    // prepared for 512.
    maxBufferSize = juce::jmax (maxBufferSize, blockSize);
    processor.setRateAndBufferSizeDetails (sampleRate, maxBufferSize);
    processor.prepareToPlay (sampleRate, maxBufferSize);
    ++preparations;
}

void AaxLikeHost::process (float* const* channels, int numChannels, int numSamples)
{
    const juce::ScopedLock lock (processor.getCallbackLock());

    if (lastBufferSize != numSamples)
    {
        lastBufferSize = numSamples;
        processor.setRateAndBufferSizeDetails (sampleRate, lastBufferSize);

        if (numSamples > maxBufferSize)
            prepare (numSamples);
    }

    juce::AudioBuffer<float> buffer (channels, numChannels, numSamples);
    midi.clear();
    processor.processBlock (buffer, midi);
}
