#pragma once

#include "GuipluginAudioProcessorEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class GuipluginAudioProcessor;

//==============================================================================
// The pictures in docs/, drawn by the same code for the picture tool, which writes them, and for
// the tests, which check what they show: the contact sheet of every control (docs/controls.png)
// and the window at full size (docs/window.png).
namespace DocumentPictures
{
//==============================================================================
// One picture of the contact sheet: a control in one state, with what the same area shows without
// it (the window's background there, or nothing for the parts drawn on their own).
struct Shot
{
    juce::String row; // the sheet's row it stands in
    juce::String control; // the control it shows; a control's shots show its different states
    juce::String caption;
    juce::Image picture;
    juce::Image without;
};

// Every control, in the sheet's order: the type buttons off and on, the switches, the preset buttons
// released and pressed, each knob look at its range's start, middle and end (the trim knob at a few
// more values), the needle strip and the meters at three levels, the value bubble, the tooltip, the
// preset box and its menu.
std::vector<Shot> controlShots();

// The shots laid out in labelled rows, and where each shot's picture lies on the sheet.
struct Sheet
{
    juce::Image image;
    std::vector<juce::Rectangle<int>> placements; // one per shot, in the shots' order
};

Sheet contactSheet (const std::vector<Shot>& shots);

//==============================================================================
// The window at scale 1, type A on, the "Default" preset's name shown, after a second of music
// through the processor, so that the meters and the needle show a level; its own snapshot, taken
// once every meter has looked at its levels. The window stays open for checking; the processor
// must outlive it. Opening it writes the settings file for all users: hold a SettingsFileGuard.
struct Window
{
    std::unique_ptr<GuipluginAudioProcessorEditor> editor;
    juce::Image picture;
};

Window drawWindow (GuipluginAudioProcessor& processor);

//==============================================================================
// Replaces the file with the picture as PNG; false if it could not be written.
bool writePng (const juce::Image& picture, const juce::File& file);
} // namespace DocumentPictures
