#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
// A slider that shows its value in a bubble to its left while the mouse is over it. The bubble
// fades in and out over 200 ms and lives in the slider's top-level component, so it keeps its size
// whatever transform the window applies to its content.
class FadeinPopupSlider : public juce::Slider
{
public:
    FadeinPopupSlider();
    explicit FadeinPopupSlider (const juce::String& name);
    FadeinPopupSlider (juce::Slider::SliderStyle style, juce::Slider::TextEntryBoxPosition textBoxPosition);
    ~FadeinPopupSlider() override;

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;

    //==============================================================================
    // The value bubble: never takes the mouse, repaints on every value change of its slider.
    class NumberPopup : public juce::BubbleComponent,
                        public juce::Slider::Listener
    {
    public:
        explicit NumberPopup (FadeinPopupSlider& owningSlider);
        ~NumberPopup() override;

        void getContentSize (int& width, int& height) override;
        void paintContent (juce::Graphics& g, int width, int height) override;
        void sliderValueChanged (juce::Slider* slider) override;

    private:
        friend class FadeinPopupSlider;

        juce::ComponentAnimator animator;
        FadeinPopupSlider* const owner;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NumberPopup)
    };

private:
    // The set-up shared by the constructors: the bubble's colours and placement, and its listening.
    void initialisePopup();

    NumberPopup popup { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FadeinPopupSlider)
};
