#pragma once

#include "FilmStripKnobLookAndFeel.h"

//==============================================================================
// A ring whose arc shrinks from full at frame 0: 60 frames of 64 x 64; index multiplier 58, so
// frame 59 is never drawn.
class CustomLookAndFeelREV : public FilmStripKnobLookAndFeel
{
public:
    CustomLookAndFeelREV();
    ~CustomLookAndFeelREV() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomLookAndFeelREV)
};
