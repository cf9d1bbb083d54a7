#pragma once

#include "Geometry.h"
#include "Paint.h"

#include <vector>

// Every picture of the window, and the two sheets made from them.
namespace artwork
{
struct Picture
{
    juce::String fileName;
    StripLayout layout;
    juce::Image image;
};

using PictureSet = std::vector<Picture>;

const Picture& findPicture (const PictureSet& pictures, const juce::String& fileName);

//==============================================================================
// Knobs.cpp
juce::Image paintTrimStrip();
juce::Image paintRingStrip (const KnobLook& look, bool reverse);
juce::Image paintRotaryStrip (const KnobLook& look, const geometry::Rotary& rotary, PointerStyle style);
juce::Image paintFaderStrip();

// Buttons.cpp
enum class PresetGlyph
{
    save,
    erase,
    previous,
    next
};

juce::Image paintTypeButton (int typeIndex);
juce::Image paintAutoGainButton();
juce::Image paintSmallButton();
juce::Image paintPowerSwitch();
juce::Image paintPresetButton (const StripLayout& layout, PresetGlyph glyph);

// Displays.cpp
juce::Image paintScreen (int typeIndex);
juce::Image paintNeedleStrip();
juce::Image paintVuStrip();
juce::Image paintClipLed();

// The screen glass with nothing selected, and a meter's housing with its clip lamp unlit:
// the panel shows both, and every VU frame repeats the housing around the lamp.
void paintScreenGlass (juce::Graphics& g, juce::Rectangle<float> area);
void paintMeterHousing (juce::Graphics& g);

// Panel.cpp
juce::Image paintBackground();

// Sheets.cpp
juce::Image composeContactSheet (const PictureSet& pictures);
} // namespace artwork
