#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

//==============================================================================
/** Delay lines that hold the input back by the processor's reported latency, for the paths that
    pass the input through (power off, the host's bypass).

    Fed with every block, whatever path it takes, so that a switch to a pass-through path shows the
    input delayed at once. Lines are made in preparation; nothing here allocates afterwards.
*/
class LatencyDelay
{
public:
    LatencyDelay() = default;

    /** One cleared line of delaySamples per channel (none for a delay of 0). */
    void prepare (int numChannels, int delaySamples);

    /** Feeds the block's channels into the lines, leaving the block unchanged. */
    void push (const juce::AudioBuffer<float>& block) noexcept;

    /** Replaces each channel the lines cover by its input delaySamples earlier, and feeds the lines.
        Channels beyond the prepared ones pass unchanged. */
    void process (juce::AudioBuffer<float>& block) noexcept;

    int getDelay() const noexcept { return delay; }

private:
    struct Line
    {
        std::vector<float> samples; // ring of the last `delay` inputs
        int oldest = 0; // index of the oldest
    };

    std::vector<Line> lines;
    int delay = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LatencyDelay)
};
