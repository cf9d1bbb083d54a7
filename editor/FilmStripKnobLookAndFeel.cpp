#include "FilmStripKnobLookAndFeel.h"

#include <cmath>

FilmStripKnobLookAndFeel::FilmStripKnobLookAndFeel (const Strip& strip)
    : numFrames (strip.numFrames),
      indexMultiplier (strip.indexMultiplier),
      centreOut (strip.centreOut)
{
    filmStrip = juce::ImageCache::getFromMemory (strip.data, strip.dataSize);
}

FilmStripKnobLookAndFeel::~FilmStripKnobLookAndFeel() = default;

int FilmStripKnobLookAndFeel::frameFor (const juce::Slider& slider) const noexcept
{
    const auto value = slider.getValue();
    const auto minimum = slider.getMinimum();
    const auto maximum = slider.getMaximum();

    // An empty range leaves the proportion undefined: it is drawn as the range start.
    auto proportion = (value - minimum) / (maximum - minimum);
    proportion = std::isfinite (proportion) ? juce::jlimit (0.0, 1.0, proportion) : 0.0;

    // A ceiling, not the nearest frame: any value above the range start shows at least index 1.
    const auto index = (int) std::ceil (proportion * indexMultiplier);

    if (centreOut)
        return index >= 65 ? index : 64 - index;

    return index;
}

void FilmStripKnobLookAndFeel::drawRotarySlider (juce::Graphics& g, int, int, int width, int height, float, float, float, juce::Slider& slider)
{
    if (! filmStrip.isValid())
        return;

    const auto stripHeight = filmStrip.getHeight();
    const auto sourceY = (stripHeight * frameFor (slider)) / numFrames;

    g.drawImage (filmStrip, 0, 0, width, height, 0, sourceY, filmStrip.getWidth(), stripHeight / numFrames, false);
}
