#pragma once

#include "FilmStripKnobLookAndFeel.h"

//==============================================================================
// The output knob's look: 59 frames of 99 x 84; index multiplier 56, so frames 57 and 58 are
// never drawn.
class CustomLookAndFeelC : public FilmStripKnobLookAndFeel
{
public:
    CustomLookAndFeelC();
    ~CustomLookAndFeelC() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomLookAndFeelC)
};
