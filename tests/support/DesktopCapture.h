#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
// For tests that put real windows on an X display (run under xvfb-run). Linking this also installs
// an Xlib error handler that ignores protocol errors: without one, Xlib's default handler ends the
// process on the first harmless error (a BadAtom from a property the bare server lacks), since a
// test binary is not an application to the framework and it installs none of its own.
namespace DesktopCapture
{
// What the screen shows where the component's window lies, window and children included;
// a null image when the component has no window or the display cannot be read.
juce::Image captureWindow (juce::Component& topLevel);

// How many different colours a sample of every third pixel of every third row holds: a window
// that shows its picture has hundreds, a blank one a few.
int distinctColours (const juce::Image& image);

// Whether an X display is there to open windows on.
bool displayAvailable();
} // namespace DesktopCapture
