/*
 * Calls canaryShared from the canary's plain file.
 */
#include "CanaryShared.h"

float canaryPlain (float x) noexcept
{
    return canaryShared (x);
}
