#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
// The tooltip window's look: white text on a nearly opaque black box with a faint outline, placed
// below and left of the mouse and never moved back onto the screen.
class CustomLookAndFeelTT : public juce::LookAndFeel_V2
{
public:
    // The area is not used: the tip may reach past the screen's edges.
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos, juce::Rectangle<int> parentArea) override;

    // Drawn on one line at a larger height than it was measured at.
    void drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height) override;
};
