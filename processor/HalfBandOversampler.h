#pragma once

#include "HalfBandSums.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

//==============================================================================
/**
    2x oversampling by one half-band equiripple FIR stage up and one down, or none (samples pass
    through with latency 0). Gives the bits of juce::dsp::Oversampling<float> built with one stage
    (or none), filterHalfBandFIREquiripple, maximum quality and no integer latency: the same
    filters, every output summed in the framework's order, the same state from block to block.
    Several outputs are computed at once, one per vector lane, from a linear history per channel
    instead of a delay line that shifts every sample.
*/
class HalfBandOversampler
{
public:
    HalfBandOversampler() = default;

    /** Designs the filters and sizes every buffer for blocks of up to maximumBlockSize samples;
        numStages is 1 for 2x oversampling, 0 for none. Clears all state.
    */
    void prepare (int numChannels, int numStages, int maximumBlockSize);

    /** Clears the filter histories and the oversampled block. */
    void reset() noexcept;

    /** Oversamples the input's channels (at most the prepared ones and samples) into the
        oversampled block and returns it: every prepared channel, twice the input's length
        (the same length without oversampling). Empty before preparation.
    */
    juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<const float>& inputBlock) noexcept;

    /** Filters the oversampled block, as processing has left it, back into the output's channels. */
    void processSamplesDown (juce::dsp::AudioBlock<float>& outputBlock) noexcept;

    /** In samples at the base rate: half the two filters' orders over the factor, 0 without
        oversampling.
    */
    float getLatencyInSamples() const noexcept { return latency; }

    int getOversamplingFactor() const noexcept { return factor; }

private:
    // One direction's filter: a symmetric half-band FIR of order 2 * span whose odd taps are 0
    // but for the centre (0.5). As in the framework, tap k weighs both samples k and order - k.
    struct HalfBand
    {
        void design (float transitionWidth, float stopbandDb);

        std::vector<float> pairTaps; // tap 2m while 2m < span: phase samples m and span - m of the history
        float centreTap = 0.0f;
        int span = 0; // half the filter's order: its latency in samples at the high rate
        int order = 0;
    };

    struct Channel
    {
        // Each history holds the last values of one phase (oldest first), then the current
        // block's; after a block the newest values move to the front.
        std::vector<float> upHistory; // twice the input samples
        std::vector<float> downEvenHistory; // even oversampled samples
        std::vector<float> downOddHistory; // odd oversampled samples
    };

    void upsample (Channel& channel, const float* input, float* output, int numSamples) noexcept;
    void downsample (Channel& channel, const float* input, float* output, int numSamples) noexcept;

    HalfBand up, down;
    int factor = 1;
    int maximumSamples = 0;
    bool isReady = false;
    float latency = 0.0f;

    halfBand::SumsFunction sumsFunction = halfBand::sumsFourWide; // the widest the processor runs
    std::vector<Channel> channels;
    std::vector<float> sums; // one filter's outputs for a block, before they are placed
    juce::AudioBuffer<float> oversampled;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalfBandOversampler)
};
