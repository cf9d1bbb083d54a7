// Compiled for AVX-512F like the engine's wide files; never loaded or run.

#include "CanaryShared.h"

#include <algorithm>
#include <cmath>

// Computed while the module loads.
static const float canaryScale = std::sqrt (canaryPlain (2.0f));

float canarySixteenWide (const float* x, int n) noexcept
{
    // Called through a pointer that the compiler cannot see through, so the instantiation
    // std::min<float> is emitted out of line here (a weak definition).
    const float& (*const volatile smaller) (const float&, const float&) = std::min<float>;
    float total = canaryScale;

    for (int i = 0; i < n; ++i)
        total += canaryShared (smaller (x[i], 1.0f));

    return total;
}
