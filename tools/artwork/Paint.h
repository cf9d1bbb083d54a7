#pragma once

#include "Catalogue.h"
#include "Palette.h"

#include <functional>

// Drawing helpers that the pictures share: the font, printed legends, shadows and glows, grain,
// screws, knobs and key caps.
namespace artwork
{
//==============================================================================
void setTypeface (juce::Typeface::Ptr typeface);
juce::Font legendFont (float height, float kerning = 0.0f);

// The outline of a line of text, centred on a point.
juce::Path textPath (const juce::String& text, const juce::Font& font, juce::Point<float> centre);

// A printed legend centred on a point, with a faint dark edge below it so it sits on the paint.
void drawLegend (juce::Graphics& g, const juce::String& text, juce::Point<float> centre, float height, juce::Colour colour = palette::legend, float kerning = 0.1f);

//==============================================================================
void drawShadow (juce::Graphics& g, const juce::Path& shape, int radius, juce::Point<int> offset, float alpha);
void drawGlow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, int radius);

// Fine grain over an area, the same on every run.
void addGrain (juce::Image& image, juce::Rectangle<int> area, int amount, juce::uint32 seed);

//==============================================================================
// A recess cut into the panel: dark fill, shadowed upper edge, lit lower edge.
void drawRecess (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour fill);
// A plate standing proud of the panel.
void drawPlate (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour top, juce::Colour bottom);
void drawScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle);

//==============================================================================
enum class PointerStyle
{
    line,
    litDot
};

// A bakelite knob with a knurled skirt, turned to an angle (radians, 0 up, clockwise).
void drawKnob (juce::Graphics& g, juce::Point<float> centre, float skirt, float cap, float angle, PointerStyle style);

// Engraved marks around a knob: `marks` evenly spread ticks over the 270 degree travel, every
// `majorEvery`-th one longer.
void drawRotaryMarks (juce::Graphics& g, juce::Point<float> centre, float inner, float outer, int marks, int majorEvery, juce::Colour colour);

// A rounded key cap within its frame, lifted when up and pressed into the panel when down.
juce::Rectangle<float> drawKeyCap (juce::Graphics& g, juce::Rectangle<float> area, float corner, bool pressed);

//==============================================================================
// A film strip painted frame by frame: each call gets a context whose origin is the frame's corner.
juce::Image paintStrip (const StripLayout& layout, const std::function<void (juce::Graphics&, int frame)>& paintFrame);
} // namespace artwork
