#pragma once

#include "FilmStripComponent.h"

//==============================================================================
// One output channel's level: the VU strip over the second level of the pair, and under it a clip
// LED tested 120 times a second against both levels.
class MeterComponent : public juce::Component,
                       public juce::Timer
{
public:
    // levels points at a pair of floats that must outlive the meter; they are only read, without a lock.
    explicit MeterComponent (const std::atomic<float>* levels);
    ~MeterComponent() override;

    void resized() override;

private:
    void timerCallback() override;

    const std::atomic<float>* levels;
    juce::ImageComponent clipLed;
    FilmStripComponent vuStrip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterComponent)
};
