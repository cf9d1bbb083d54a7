/*
 * Hands the embedded fader strip to the shared film-strip drawing: proportion 0.5 shows frame 29.
 */
#include "CustomLookAndFeelA.h"

#include <BinaryData.h>

CustomLookAndFeelA::CustomLookAndFeelA()
    : FilmStripKnobLookAndFeel ({ BinaryData::SL_ider_png, BinaryData::SL_ider_pngSize, 59, 58, false })
{
}

CustomLookAndFeelA::~CustomLookAndFeelA() = default;
