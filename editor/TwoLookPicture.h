#pragma once

#include <juce_graphics/juce_graphics.h>

//==============================================================================
// A button picture holds two equal looks stacked vertically: off (or released) on top, on (or
// pressed) below, each height / 2 rows high; an odd last row belongs to neither look.
namespace TwoLookPicture
{
// Draws the chosen look scaled onto (0, 0, width, height); a null picture draws nothing.
void draw (juce::Graphics& g, const juce::Image& picture, bool lowerLook, int width, int height);
} // namespace TwoLookPicture
