/*
 * Draws one half of a stacked two-look picture, scaled to the given size.
 */
#include "TwoLookPicture.h"

namespace TwoLookPicture
{
void draw (juce::Graphics& g, const juce::Image& picture, bool lowerLook, int width, int height)
{
    if (! picture.isValid())
        return;

    // With a 41-row picture, the looks start at rows 0 and 20 and are 20 rows each.
    const auto half = picture.getHeight() / 2;
    g.drawImage (picture, 0, 0, width, height, 0, lowerLook ? half : 0, picture.getWidth(), half, false);
}
} // namespace TwoLookPicture
