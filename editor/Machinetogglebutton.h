#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
// A type button: a toggle button drawn as the look of its toggle state, stretched over its
// bounds; hovering and pressing change nothing.
class Machinetogglebutton : public juce::ToggleButton
{
public:
    // The name is both the component name and the (never drawn) button text.
    explicit Machinetogglebutton (const juce::String& buttonName);
    ~Machinetogglebutton() override;

    // Off look on top, on look below; null until the owner assigns it.
    juce::Image buttonImage;

    // A checkable toggle button to assistive technology. When a click does not toggle the state
    // (the owner decides what a click means), its toggle action is a click too.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

protected:
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Machinetogglebutton)
};
