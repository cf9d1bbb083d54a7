/*
 * Hands the equaliser strip to the shared drawing: proportion 0.5 rounds up to frame 29.
 */
#include "CustomLookAndFeelE.h"

#include <BinaryData.h>

CustomLookAndFeelE::CustomLookAndFeelE()
    : FilmStripKnobLookAndFeel ({ BinaryData::SKnob_png, BinaryData::SKnob_pngSize, 60, 57, false })
{
}

CustomLookAndFeelE::~CustomLookAndFeelE() = default;
