/*
 * Hands the growing ring's strip to the shared drawing: proportion 0.01 already shows frame 1.
 */
#include "CustomLookAndFeelKn.h"

#include <BinaryData.h>

CustomLookAndFeelKn::CustomLookAndFeelKn()
    : FilmStripKnobLookAndFeel ({ BinaryData::knob_png, BinaryData::knob_pngSize, 60, 58, false })
{
}

CustomLookAndFeelKn::~CustomLookAndFeelKn() = default;
