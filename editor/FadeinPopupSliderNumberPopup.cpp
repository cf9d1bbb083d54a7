/*
 * Supplies the value bubble's fixed 69 x 25 content, paints the slider's current value text
 * centred in it, and repaints it whenever the slider reports a change.
 */
#include "FadeinPopupSlider.h"

namespace
{
constexpr int contentWidth = 69;
constexpr int contentHeight = 25;
} // namespace

FadeinPopupSlider::NumberPopup::NumberPopup (FadeinPopupSlider& owningSlider)
    : owner (&owningSlider)
{
}

FadeinPopupSlider::NumberPopup::~NumberPopup()
{
    // The bubble is a member of its slider, so the slider still exists here; this undoes the
    // addListener made in the slider's set-up.
    owner->removeListener (this);
}

void FadeinPopupSlider::NumberPopup::getContentSize (int& width, int& height)
{
    width = contentWidth;
    height = contentHeight;
}

void FadeinPopupSlider::NumberPopup::paintContent (juce::Graphics& g, int width, int height)
{
    // The slider's own text for its value: the attachment's parameter text, then the suffix.
    const auto text = owner->getTextFromValue (owner->getValue());

    g.setColour (juce::Colours::whitesmoke);
    g.drawFittedText (text, 0, 0, width, height, juce::Justification::centred, 1, 0.0f);
}

void FadeinPopupSlider::NumberPopup::sliderValueChanged (juce::Slider*)
{
    repaint();
}
