/*
 * Hands the bidirectional strip to the shared drawing, centre-out: proportion 0.5 gives index 64,
 * shown as frame 0.
 */
#include "CustomLookAndFeelBI.h"

#include <BinaryData.h>

CustomLookAndFeelBI::CustomLookAndFeelBI()
    : FilmStripKnobLookAndFeel ({ BinaryData::knob_bidirectional_png, BinaryData::knob_bidirectional_pngSize, 130, 128, true })
{
}

CustomLookAndFeelBI::~CustomLookAndFeelBI() = default;
