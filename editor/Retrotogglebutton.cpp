/*
 * Paints the toggle from its two-look picture over its full bounds, showing the lower look while
 * toggled on.
 */
#include "Retrotogglebutton.h"

#include "TwoLookPicture.h"

Retrotogglebutton::Retrotogglebutton (const juce::String& buttonName)
    : juce::ToggleButton (buttonName)
{
}

Retrotogglebutton::~Retrotogglebutton() = default;

void Retrotogglebutton::paintButton (juce::Graphics& g, bool, bool)
{
    TwoLookPicture::draw (g, buttonImage, getToggleState(), getWidth(), getHeight());
}
