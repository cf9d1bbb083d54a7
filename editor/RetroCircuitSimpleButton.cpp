/*
 * Paints the button from its two-look picture, switching to the pressed look while the button is
 * held down.
 */
#include "RetroCircuitSimpleButton.h"

#include "TwoLookPicture.h"

RetroCircuitSimpleButton::RetroCircuitSimpleButton (const juce::String& buttonName)
    : juce::Button (buttonName)
{
}

RetroCircuitSimpleButton::~RetroCircuitSimpleButton() = default;

void RetroCircuitSimpleButton::paintButton (juce::Graphics& g, bool, bool shouldDrawButtonAsDown)
{
    // Half the height, so the look fills only the top half of the bounds.
    TwoLookPicture::draw (g, buttonImage, shouldDrawButtonAsDown, getWidth(), getHeight() / 2);
}
