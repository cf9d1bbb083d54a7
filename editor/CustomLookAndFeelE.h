#pragma once

#include "FilmStripKnobLookAndFeel.h"

//==============================================================================
// The equaliser gain knobs' look: 60 frames of 130 x 130; index multiplier 57, so frames 58 and
// 59 are never drawn.
class CustomLookAndFeelE : public FilmStripKnobLookAndFeel
{
public:
    CustomLookAndFeelE();
    ~CustomLookAndFeelE() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomLookAndFeelE)
};
