#include "Machinetogglebutton.h"

#include "TwoLookPicture.h"

Machinetogglebutton::Machinetogglebutton (const juce::String& buttonName)
    : juce::ToggleButton (buttonName)
{
}

Machinetogglebutton::~Machinetogglebutton() = default;

void Machinetogglebutton::paintButton (juce::Graphics& g, bool, bool)
{
    TwoLookPicture::draw (g, buttonImage, getToggleState(), getWidth(), getHeight());
}
