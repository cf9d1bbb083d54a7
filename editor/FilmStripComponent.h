#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

//==============================================================================
// Shows a float that another thread keeps up to date as one frame of a vertical film strip,
// repainting 30 times a second once it has a strip.
class FilmStripComponent : public juce::Component,
                           public juce::Timer
{
public:
    // The value must outlive the component; it is only read, once per paint, without a lock.
    FilmStripComponent (const std::atomic<float>* valueSource, float opacity);
    ~FilmStripComponent() override;

    // Shares the strip's pixels, keeps its frame count (not 0) and (re)starts the 30 Hz repaint.
    void setImage (juce::Image image, juce::uint64 numFrames);

    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override;

    const std::atomic<float>* valueSource;
    juce::Image stripImage;
    juce::uint64 numFrames = 0;
    float opacity;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilmStripComponent)
};
