#pragma once

// The canary of the symbol tests: faults that a file compiled for AVX-512F could bring into a
// module, each made on purpose.

/** An inline function that a wide and a plain file both call: each object holds its own copy,
    compiled for its own instruction set, and the linker keeps one of them for both callers.
*/
__attribute__ ((noinline)) inline float canaryShared (float x) noexcept
{
    return x * x + 1.0f;
}

/** The canary's wide entry point: with an out-of-line std::min<float> of its own and a static
    value computed while the module loads.
*/
float canarySixteenWide (const float* x, int n) noexcept;

/** The plain caller of canaryShared. */
float canaryPlain (float x) noexcept;
