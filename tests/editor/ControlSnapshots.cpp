/*
 * Helpers for editor tests that draw controls off-screen and compare the results. Each new image
 * is a transparent ARGB image, so pixels a control leaves unpainted stay at zero alpha. samePixels
 * reports the first pixel whose full ARGB value differs, while differingPixels counts the pixels
 * that differ by more than a tolerance. stripFrame finds one frame in a strip for drawnRegion to
 * draw, and mouseEventOn builds an event for calling a component's mouse handlers directly.
 */
#include "ControlSnapshots.h"

namespace ControlSnapshots
{
juce::Image resourceImage (const char* data, int size)
{
    // The image cache keys on the data pointer, so repeated calls for one resource return the
    // cached image instead of decoding it again.
    return juce::ImageCache::getFromMemory (data, size);
}

juce::Image snapshot (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    // Passing true ignores the component's own alpha, so a faded component is still drawn at full
    // opacity.
    component.paintEntireComponent (g, true);
    return image;
}

juce::Image drawnRegion (int width, int height, const juce::Image& source, juce::Rectangle<int> sourceArea, juce::Rectangle<int> destination)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    // The final false draws the source with its own alpha rather than filling it with the current
    // brush.
    g.drawImage (source,
                 destination.getX(),
                 destination.getY(),
                 destination.getWidth(),
                 destination.getHeight(),
                 sourceArea.getX(),
                 sourceArea.getY(),
                 sourceArea.getWidth(),
                 sourceArea.getHeight(),
                 false);
    return image;
}

juce::Rectangle<int> stripFrame (const juce::Image& strip, int numFrames, int frame)
{
    // Multiplying before dividing keeps each frame's start at H*f/N. With H = 100, N = 3 and frame
    // 2, the area starts at row 66 and is 33 rows high, so a height that does not divide evenly
    // can leave rows unused.
    return { 0, (strip.getHeight() * frame) / numFrames, strip.getWidth(), strip.getHeight() / numFrames };
}

::testing::AssertionResult samePixels (const juce::Image& actual, const juce::Image& expected)
{
    // Sizes are checked first so the pixel loops never read past either image.
    if (actual.getBounds() != expected.getBounds())
        return ::testing::AssertionFailure() << "size " << actual.getWidth() << " x " << actual.getHeight()
                                             << ", expected " << expected.getWidth() << " x " << expected.getHeight();

    const juce::Image::BitmapData a (actual, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData e (expected, juce::Image::BitmapData::readOnly);

    // Rows run in the outer loop, so the first mismatch reported is the topmost, then the
    // leftmost. Alpha counts, since whole ARGB values are compared.
    for (int y = 0; y < actual.getHeight(); ++y)
        for (int x = 0; x < actual.getWidth(); ++x)
            if (a.getPixelColour (x, y).getARGB() != e.getPixelColour (x, y).getARGB())
                return ::testing::AssertionFailure() << "first difference at (" << x << ", " << y << "): "
                                                     << a.getPixelColour (x, y).toDisplayString (true)
                                                     << ", expected " << e.getPixelColour (x, y).toDisplayString (true);

    return ::testing::AssertionSuccess();
}

bool isFullyTransparent (const juce::Image& image)
{
    // Only alpha is checked, and an image with no pixels counts as transparent.
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (data.getPixelColour (x, y).getAlpha() != 0)
                return false;

    return true;
}

juce::MouseEvent mouseEventOn (juce::Component& component)
{
    const auto now = juce::Time::getCurrentTime();
    // The positions are the component's origin, the event and originating component are both the
    // given one, and it is a single click that was not dragged.
    return { juce::Desktop::getInstance().getMainMouseSource(),
             {},
             {},
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &component,
             &component,
             now,
             {},
             now,
             1,
             false };
}

int differingPixels (const juce::Image& a, const juce::Image& b, int tolerance)
{
    // A size mismatch counts the larger area, so 10x10 against 20x10 gives 200 and goes past any
    // threshold.
    if (a.getBounds() != b.getBounds())
        return juce::jmax (a.getWidth() * a.getHeight(), b.getWidth() * b.getHeight());

    const juce::Image::BitmapData first (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData second (b, juce::Image::BitmapData::readOnly);
    int count = 0;

    for (int y = 0; y < a.getHeight(); ++y)
    {
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = first.getPixelColour (x, y), q = second.getPixelColour (x, y);
            // The distance is the largest single-channel gap. For (100,100,100,255) against
            // (108,95,100,255) it is 8, which is not counted at tolerance 8 because the gap must
            // be strictly greater.
            const auto apart = juce::jmax (std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()), std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()));
            count += apart > tolerance ? 1 : 0;
        }
    }

    return count;
}
} // namespace ControlSnapshots
