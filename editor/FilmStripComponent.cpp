#include "FilmStripComponent.h"

namespace
{
// No frame above this is ever shown, whatever the strip's frame count.
constexpr juce::uint64 highestFrameShown = 60;
} // namespace

FilmStripComponent::FilmStripComponent (const std::atomic<float>* source, float drawingOpacity)
    : valueSource (source),
      opacity (drawingOpacity)
{
}

FilmStripComponent::~FilmStripComponent()
{
    stripImage = {};
    stopTimer();
}

void FilmStripComponent::setImage (juce::Image image, juce::uint64 frameCount)
{
    stripImage = std::move (image);
    numFrames = frameCount;
    startTimerHz (30);
}

void FilmStripComponent::timerCallback()
{
    repaint();
}

void FilmStripComponent::paint (juce::Graphics& g)
{
    if (! stripImage.isValid() || numFrames == 0)
        return;

    const auto value = valueSource->load (std::memory_order_relaxed);

    // frame = trunc (max (0, v) * N), at most N - 1. Written so that NaN shows frame 0 and a
    // product beyond any integer (infinity included) shows N - 1 without an undefined conversion.
    const auto product = (value > 0.0f ? value : 0.0f) * (float) numFrames;
    auto frame = product >= (float) numFrames ? numFrames - 1 : (juce::uint64) product;
    frame = std::min (frame, highestFrameShown);

    const auto frameHeight = (int) ((juce::uint64) stripImage.getHeight() / numFrames);

    g.setOpacity (opacity);
    g.drawImage (stripImage, 0, 0, getWidth(), getHeight(), 0, (int) frame * frameHeight, stripImage.getWidth(), frameHeight, false);
}
