#include "DesktopCapture.h"

// Xlib's macros (None, Bool, Status, ...) clash with the framework's names: this file includes no
// framework header after it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>
#include <set>

namespace
{
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}

// Before main, so it is in place before the framework opens its display.
const auto previousHandler = XSetErrorHandler (ignoreXError);

struct DisplayCloser
{
    void operator() (Display* display) const { XCloseDisplay (display); }
};

using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

// The low byte of a channel mask's value, whatever the mask's position.
juce::uint8 channel (unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;

    int shift = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;

    const auto value = (pixel & mask) >> shift;
    const auto maximum = mask >> shift;
    return (juce::uint8) ((value * 255 + maximum / 2) / maximum);
}
} // namespace

namespace DesktopCapture
{
int distinctColours (const juce::Image& image)
{
    std::set<juce::uint32> colours;

    for (int y = 0; y < image.getHeight(); y += 3)
        for (int x = 0; x < image.getWidth(); x += 3)
            colours.insert (image.getPixelAt (x, y).getARGB());

    return (int) colours.size();
}

bool displayAvailable()
{
    return DisplayHandle (XOpenDisplay (nullptr)) != nullptr;
}

juce::Image captureWindow (juce::Component& topLevel)
{
    juce::ignoreUnused (previousHandler);

    auto* handle = topLevel.getWindowHandle();
    DisplayHandle display (XOpenDisplay (nullptr));

    if (handle == nullptr || display == nullptr)
        return {};

    const auto window = (Window) (juce::pointer_sized_uint) handle;
    XWindowAttributes attributes;

    if (XGetWindowAttributes (display.get(), window, &attributes) == 0 || attributes.map_state != IsViewable)
        return {};

    // From the root window, so children (an embedded plug-in window too) come with it.
    const auto root = DefaultRootWindow (display.get());
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates (display.get(), window, root, 0, 0, &x, &y, &child);

    auto* image = XGetImage (display.get(), root, x, y, (unsigned int) attributes.width, (unsigned int) attributes.height, AllPlanes, ZPixmap);

    if (image == nullptr)
        return {};

    juce::Image captured (juce::Image::RGB, attributes.width, attributes.height, false);

    for (int py = 0; py < attributes.height; ++py)
    {
        for (int px = 0; px < attributes.width; ++px)
        {
            const auto pixel = XGetPixel (image, px, py);
            captured.setPixelAt (px, py, juce::Colour (channel (pixel, image->red_mask), channel (pixel, image->green_mask), channel (pixel, image->blue_mask)));
        }
    }

    XDestroyImage (image);
    return captured;
}
} // namespace DesktopCapture
