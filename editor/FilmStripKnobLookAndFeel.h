#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
// The knob looks' common drawing: a rotary slider is drawn as one frame of a vertical film strip,
// chosen from the slider's value and range (not from the position the framework passes in).
// Everything other than a rotary slider's body is the framework's V4 look.
class FilmStripKnobLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ~FilmStripKnobLookAndFeel() override;

    // Draws from the component's origin at the passed width and height; x, y, the passed
    // proportion and the angles are not used.
    void drawRotarySlider (juce::Graphics& g,
                           int x,
                           int y,
                           int width,
                           int height,
                           float sliderPosProportional,
                           float rotaryStartAngle,
                           float rotaryEndAngle,
                           juce::Slider& slider) override;

protected:
    struct Strip
    {
        const void* data;
        int dataSize;
        int numFrames; // N: frames the strip holds, frame 0 on top
        int indexMultiplier; // M: the range end's frame index, ceil (proportion * M)
        bool centreOut; // index k shows frame k from 65 up, else 64 - k (the bidirectional strip)
    };

    explicit FilmStripKnobLookAndFeel (const Strip& strip);

private:
    int frameFor (const juce::Slider& slider) const noexcept;

    juce::Image filmStrip;
    const int numFrames;
    const int indexMultiplier;
    const bool centreOut;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilmStripKnobLookAndFeel)
};
