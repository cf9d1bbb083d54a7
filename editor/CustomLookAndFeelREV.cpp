/*
 * Hands the shrinking ring's strip to the shared drawing: the range start, proportion 0, shows the
 * full ring.
 */
#include "CustomLookAndFeelREV.h"

#include <BinaryData.h>

CustomLookAndFeelREV::CustomLookAndFeelREV()
    : FilmStripKnobLookAndFeel ({ BinaryData::knob_reverse_png, BinaryData::knob_reverse_pngSize, 60, 58, false })
{
}

CustomLookAndFeelREV::~CustomLookAndFeelREV() = default;
