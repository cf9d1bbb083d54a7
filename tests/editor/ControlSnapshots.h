#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
// Headless pictures of controls and the pictures they should match, drawn with the same Graphics
// calls from the same decoded resources, so the comparison can be exact on any machine.
namespace ControlSnapshots
{
// A compiled-in picture, decoded once through the image cache as the controls decode it.
juce::Image resourceImage (const char* data, int size);

// The component and its children painted into a transparent ARGB image of its size.
juce::Image snapshot (juce::Component& component);

// A transparent ARGB image of width x height with the source area drawn scaled into destination.
juce::Image drawnRegion (int width, int height, const juce::Image& source, juce::Rectangle<int> sourceArea, juce::Rectangle<int> destination);

// Frame f of a strip of N frames, rows (H * f) / N onward, H / N high.
juce::Rectangle<int> stripFrame (const juce::Image& strip, int numFrames, int frame);

// Equal size and every pixel equal; on failure names the first pixel that differs.
::testing::AssertionResult samePixels (const juce::Image& actual, const juce::Image& expected);

bool isFullyTransparent (const juce::Image& image);

// A mouse event of the main mouse source on the component, for calling its mouse hooks directly.
juce::MouseEvent mouseEventOn (juce::Component& component);

// How many pixels of two pictures of the same size differ by more than the tolerance in any channel
// (alpha included); every pixel when the sizes differ.
int differingPixels (const juce::Image& a, const juce::Image& b, int tolerance = 0);
} // namespace ControlSnapshots
