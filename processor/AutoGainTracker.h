#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <limits>

//==============================================================================
/** Slowly tracked level offset of the automatic gain.

    Sums the per-block input and output levels in decibels and, every 200 blocks, moves the offset
    a share of the way towards the mean difference (input minus output).
*/
class AutoGainTracker
{
public:
    AutoGainTracker() = default;

    /** Adds one block's levels; input and output may share their samples. */
    void update (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output) noexcept;

    /** Linear level of the level stage.
        With automatic gain on: the type offset, less 0.9 of the drive in decibels, plus 1.2 x the
        tracked offset. Off: the drive itself. */
    float getLevel (float typeOffsetDb, float drive, bool autoGainOn) noexcept;

    float getOffset() const noexcept { return offset; }
    void setOffset (float newOffset) noexcept { offset = newOffset; }

    /** Sums, count and offset back to their starting values. */
    void reset() noexcept;

    bool hasFiniteState() const noexcept;

    static constexpr int blocksPerUpdate = 200;

private:
    float inputDbSum = 0.0f;
    float outputDbSum = 0.0f;
    int blockCount = 0;
    float coefficient = 0.05f; // share of the difference taken per update
    float offset = 0.0f; // dB

    // The last level and what it was formed from: it changes only when one of them does.
    struct LevelInputs
    {
        float typeOffsetDb, drive, offset;
        bool autoGainOn;
    };

    LevelInputs lastLevelInputs { 0.0f, std::numeric_limits<float>::quiet_NaN(), 0.0f, false }; // none yet
    float lastLevel = 0.0f;

    static constexpr float offsetWeight = 1.2f; // of the tracked offset in the level
    static constexpr float drivePower = 0.9f; // the level takes back drive^0.9
};
