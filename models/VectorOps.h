#pragma once

#include <immintrin.h>

// The vector operations the LSTM step is written in (see LstmStep.h), one struct per width. Each
// source file that runs a step includes this and gets the structs its compiler target allows.
// They sit in an unnamed namespace on purpose: every file keeps its own copies, compiled for its
// own target, so no AVX code can stand in for a shared function elsewhere.

namespace
{
// Keeps a loaded vector in a register for all its uses: the compiler would otherwise fold the
// load into each of them and load it again every time.
template <typename Vec>
void holdInRegister (Vec& v) noexcept
{
    asm(""
        : "+v"(v));
}

struct FourWide
{
    using Vec = __m128;
    static constexpr int width = 4;
    static constexpr int gatesPerPass = 1;
    static constexpr int sharedGatesPerPass = 1;

    static Vec load (const float* p) noexcept { return _mm_loadu_ps (p); }
    static void store (float* p, Vec v) noexcept { _mm_storeu_ps (p, v); }
    static Vec broadcast (float x) noexcept { return _mm_set1_ps (x); }
    static Vec zero() noexcept { return _mm_setzero_ps(); }
    static Vec add (Vec a, Vec b) noexcept { return _mm_add_ps (a, b); }
    static Vec sub (Vec a, Vec b) noexcept { return _mm_sub_ps (a, b); }
    static Vec mul (Vec a, Vec b) noexcept { return _mm_mul_ps (a, b); }
    static Vec min (Vec a, Vec b) noexcept { return _mm_min_ps (a, b); }
    static Vec max (Vec a, Vec b) noexcept { return _mm_max_ps (a, b); }
    static Vec rsqrtEstimate (Vec s) noexcept { return _mm_rsqrt_ps (s); }
};

#if defined(__AVX__)
struct EightWide
{
    using Vec = __m256;
    static constexpr int width = 8;
    static constexpr int gatesPerPass = 2;
    static constexpr int sharedGatesPerPass = 1;

    static Vec load (const float* p) noexcept { return _mm256_loadu_ps (p); }
    static void store (float* p, Vec v) noexcept { _mm256_storeu_ps (p, v); }
    static Vec broadcast (float x) noexcept { return _mm256_set1_ps (x); }
    static Vec zero() noexcept { return _mm256_setzero_ps(); }
    static Vec add (Vec a, Vec b) noexcept { return _mm256_add_ps (a, b); }
    static Vec sub (Vec a, Vec b) noexcept { return _mm256_sub_ps (a, b); }
    static Vec mul (Vec a, Vec b) noexcept { return _mm256_mul_ps (a, b); }
    static Vec min (Vec a, Vec b) noexcept { return _mm256_min_ps (a, b); }
    static Vec max (Vec a, Vec b) noexcept { return _mm256_max_ps (a, b); }
    static Vec rsqrtEstimate (Vec s) noexcept { return _mm256_rsqrt_ps (s); }
};
#endif

#if defined(__AVX512F__)
struct SixteenWide
{
    using Vec = __m512;
    static constexpr int width = 16;
    static constexpr int gatesPerPass = 4;
    static constexpr int sharedGatesPerPass = 4;

    static Vec load (const float* p) noexcept { return _mm512_loadu_ps (p); }
    static void store (float* p, Vec v) noexcept { _mm512_storeu_ps (p, v); }
    static Vec broadcast (float x) noexcept { return _mm512_set1_ps (x); }
    static Vec zero() noexcept { return _mm512_setzero_ps(); }
    static Vec add (Vec a, Vec b) noexcept { return _mm512_add_ps (a, b); }
    static Vec sub (Vec a, Vec b) noexcept { return _mm512_sub_ps (a, b); }
    static Vec mul (Vec a, Vec b) noexcept { return _mm512_mul_ps (a, b); }
    static Vec min (Vec a, Vec b) noexcept { return _mm512_min_ps (a, b); }
    static Vec max (Vec a, Vec b) noexcept { return _mm512_max_ps (a, b); }

    // The 512-bit estimate has another precision; two 256-bit ones give the narrower widths' bits.
    static Vec rsqrtEstimate (Vec s) noexcept
    {
        const auto low = _mm256_rsqrt_ps (_mm512_castps512_ps256 (s));
        const auto high = _mm256_rsqrt_ps (_mm256_castpd_ps (_mm512_extractf64x4_pd (_mm512_castps_pd (s), 1)));
        return _mm512_castpd_ps (_mm512_insertf64x4 (_mm512_castps_pd (_mm512_castps256_ps512 (low)), _mm256_castps_pd (high), 1));
    }

    // Lanes 0 to 7 as an eight-wide vector (free: the same register), lanes 8 to 15, and two
    // eight-wide vectors as one.
    static __m256 lowerHalf (Vec v) noexcept { return _mm512_castps512_ps256 (v); }
    static __m256 upperHalf (Vec v) noexcept { return _mm256_castpd_ps (_mm512_extractf64x4_pd (_mm512_castps_pd (v), 1)); }

    static Vec join (__m256 lower, __m256 upper) noexcept
    {
        return _mm512_castpd_ps (_mm512_insertf64x4 (_mm512_castps_pd (_mm512_castps256_ps512 (lower)), _mm256_castps_pd (upper), 1));
    }
};
#endif
} // namespace
