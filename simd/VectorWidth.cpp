#include "VectorWidth.h"

namespace
{
int widestSupported() noexcept
{
    // __builtin_cpu_supports also checks that the system saves the wide registers.
    __builtin_cpu_init();

    if (__builtin_cpu_supports ("avx512f"))
        return 16;

    return __builtin_cpu_supports ("avx") ? 8 : 4;
}

// Decided while the library loads, so the audio thread only reads it.
const int chosenWidth = widestSupported();
} // namespace

int simd::widestWidth() noexcept
{
    return chosenWidth;
}
