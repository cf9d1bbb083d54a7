#pragma once

namespace simd
{
/** The floats per vector of the widest operations this processor runs: 16 with AVX-512F, 8 with
    AVX, otherwise 4. Checked once, while the library loads (code run before that gets 4).
*/
int widestWidth() noexcept;
} // namespace simd
