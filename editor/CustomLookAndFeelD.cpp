/*
 * Hands the large knobs' strip to the shared drawing: proportion 0.5 rounds up to frame 28.
 */
#include "CustomLookAndFeelD.h"

#include <BinaryData.h>

CustomLookAndFeelD::CustomLookAndFeelD()
    : FilmStripKnobLookAndFeel ({ BinaryData::YKnob_png, BinaryData::YKnob_pngSize, 59, 55, false })
{
}

CustomLookAndFeelD::~CustomLookAndFeelD() = default;
