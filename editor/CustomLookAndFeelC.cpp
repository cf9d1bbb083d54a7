/*
 * Hands the output knob's strip to the shared drawing: proportion 0.5 shows frame 28.
 */
#include "CustomLookAndFeelC.h"

#include <BinaryData.h>

CustomLookAndFeelC::CustomLookAndFeelC()
    : FilmStripKnobLookAndFeel ({ BinaryData::B_Knob_png, BinaryData::B_Knob_pngSize, 59, 56, false })
{
}

CustomLookAndFeelC::~CustomLookAndFeelC() = default;
