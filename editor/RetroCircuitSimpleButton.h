#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
// A push button of the preset row: draws its released or pressed look into the top half of its
// bounds only (the whole bounds still take clicks).
class RetroCircuitSimpleButton : public juce::Button
{
public:
    // The name is both the component name and the (never drawn) button text.
    explicit RetroCircuitSimpleButton (const juce::String& buttonName);
    ~RetroCircuitSimpleButton() override;

    // Released look on top, pressed look below; null until the owner assigns it.
    juce::Image buttonImage;

protected:
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RetroCircuitSimpleButton)
};
