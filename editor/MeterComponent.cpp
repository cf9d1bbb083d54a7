#include "MeterComponent.h"

#include <BinaryData.h>

namespace
{
// Strict thresholds; NaN fails both. The first is compared in double precision.
constexpr double firstLevelClip = 6.789582;
constexpr float secondLevelClip = 6.0f;
constexpr juce::uint64 vuFrames = 27;
} // namespace

MeterComponent::MeterComponent (const std::atomic<float>* levelPair)
    : levels (levelPair),
      clipLed (juce::String()),
      vuStrip (levelPair + 1, 1.0f)
{
    clipLed.setImage (juce::ImageCache::getFromMemory (BinaryData::clip_led_png, BinaryData::clip_led_pngSize));
    addAndMakeVisible (clipLed);

    // Added second, the VU picture lies over the LED, which shows only where the frame is transparent.
    vuStrip.setImage (juce::ImageCache::getFromMemory (BinaryData::VU_png, BinaryData::VU_pngSize), vuFrames);
    addAndMakeVisible (vuStrip);

    // The LED stays lit until the first tick.
    startTimerHz (120);
}

MeterComponent::~MeterComponent()
{
    stopTimer();
}

void MeterComponent::resized()
{
    // The LED's rectangle reaches past the meter's right and bottom edges; the meter clips it.
    clipLed.setBounds (2, 50, getWidth(), getHeight());
    vuStrip.setBounds (0, 0, getWidth(), getHeight());
}

void MeterComponent::timerCallback()
{
    const auto lit = (double) levels[0].load (std::memory_order_relaxed) > firstLevelClip
                     || levels[1].load (std::memory_order_relaxed) > secondLevelClip;
    clipLed.setVisible (lit);
}
