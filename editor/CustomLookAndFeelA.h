#pragma once

#include "FilmStripKnobLookAndFeel.h"

//==============================================================================
// The drive fader's look: 59 frames of 465 x 102, the cap travelling left to right; index
// multiplier 58 reaches the last frame.
class CustomLookAndFeelA : public FilmStripKnobLookAndFeel
{
public:
    CustomLookAndFeelA();
    ~CustomLookAndFeelA() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomLookAndFeelA)
};
