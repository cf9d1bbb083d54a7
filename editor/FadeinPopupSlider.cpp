#include "FadeinPopupSlider.h"

namespace
{
constexpr int bubbleDistance = 15; // reserved on every side of the 69 x 25 content: a 99 x 55 bubble
constexpr int arrowLength = 10;
constexpr int fadeMilliseconds = 200;
} // namespace

FadeinPopupSlider::FadeinPopupSlider()
{
    initialisePopup();
}

FadeinPopupSlider::FadeinPopupSlider (const juce::String& name)
    : juce::Slider (name)
{
    initialisePopup();
}

FadeinPopupSlider::FadeinPopupSlider (juce::Slider::SliderStyle style, juce::Slider::TextEntryBoxPosition textBoxPosition)
    : juce::Slider (style, textBoxPosition)
{
    initialisePopup();
}

FadeinPopupSlider::~FadeinPopupSlider() = default;

void FadeinPopupSlider::initialisePopup()
{
    popup.setColour (juce::BubbleComponent::backgroundColourId, juce::Colour::fromRGB (75, 71, 61));
    popup.setColour (juce::BubbleComponent::outlineColourId, juce::Colours::white);
    popup.setAllowedPlacement (juce::BubbleComponent::left);
    addListener (&popup);
}

void FadeinPopupSlider::mouseEnter (const juce::MouseEvent&)
{
    getTopLevelComponent()->addChildComponent (popup);
    popup.setPosition (this, bubbleDistance, arrowLength);

    // Restarts the animator's one task for the bubble: a fade-out still running is dropped.
    popup.animator.fadeIn (&popup, fadeMilliseconds);
}

void FadeinPopupSlider::mouseExit (const juce::MouseEvent&)
{
    // A snapshot fades out in the bubble's place; the bubble itself is hidden at once.
    popup.animator.fadeOut (&popup, fadeMilliseconds);

    if (auto* parent = popup.getParentComponent())
        parent->removeChildComponent (&popup);
}
