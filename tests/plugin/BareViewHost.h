#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

//==============================================================================
// The built module's window hosted through the plain VST3 interfaces, as a host that sizes the
// view itself does: the component and controller made from the module's factory and connected, the
// controller's view attached into a window of this process on the desktop, then sized with onSize
// alone, never asking checkSizeConstraint first (Ardour 7 does so with its first size when no window
// manager runs, and on every resize of its frame when one does). Needs an X display.
class BareViewHost
{
public:
    BareViewHost();
    ~BareViewHost();

    // Whether the module, its view and the window it lies in are all there.
    bool isOpen() const noexcept;

    // The host's onSize with a view of width x height at the window's top left.
    bool setViewSize (int width, int height);

    // What the desktop shows of the view's area, width x height from the window's top left; a null
    // image when it cannot be read.
    juce::Image capture (int width, int height);

private:
    struct Parts;
    std::unique_ptr<Parts> parts;

    JUCE_DECLARE_NON_COPYABLE (BareViewHost)
};
