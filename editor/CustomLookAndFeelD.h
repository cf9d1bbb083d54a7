#pragma once

#include "FilmStripKnobLookAndFeel.h"

//==============================================================================
// The look of the knobs "SdriveKnob", "reduxKnob" and "drymixKnob": 59 frames of 129 x 135; index multiplier 55, so
// frames 56 to 58 are never drawn.
class CustomLookAndFeelD : public FilmStripKnobLookAndFeel
{
public:
    CustomLookAndFeelD();
    ~CustomLookAndFeelD() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomLookAndFeelD)
};
