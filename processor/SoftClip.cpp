/*
 * Computes the soft-clip curve in single precision; for example, x = 1 gives 1 / sqrt (2), about
 * 0.707.
 */
#include "SoftClip.h"

#include <cmath>

float softClip (float x) noexcept
{
    return x / std::sqrt (1.0f + x * x);
}
