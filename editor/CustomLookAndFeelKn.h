#pragma once

#include "FilmStripKnobLookAndFeel.h"

//==============================================================================
// A ring whose arc grows from empty at frame 0: 60 frames of 64 x 64; index multiplier 58, so
// frame 59 is never drawn.
class CustomLookAndFeelKn : public FilmStripKnobLookAndFeel
{
public:
    CustomLookAndFeelKn();
    ~CustomLookAndFeelKn() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomLookAndFeelKn)
};
