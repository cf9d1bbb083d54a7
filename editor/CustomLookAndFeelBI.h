#pragma once

#include "FilmStripKnobLookAndFeel.h"

//==============================================================================
// The trim knobs' look: 130 frames of 64 x 64, centre-out (frame 0 the centre, 1 to 64 towards
// the range start, 65 to 129 towards the range end); index multiplier 128, so frame 129 is never drawn.
class CustomLookAndFeelBI : public FilmStripKnobLookAndFeel
{
public:
    CustomLookAndFeelBI();
    ~CustomLookAndFeelBI() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomLookAndFeelBI)
};
