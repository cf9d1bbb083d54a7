#pragma once

#include <immintrin.h>

// Single-precision vector operations, one struct per width, for code written once for a vector
// type (the engine's LSTM step, the oversampler's filter sums). Each source file that uses them
// includes this and gets the structs its compiler target allows (korvalune_vector_source). They
// sit in an unnamed namespace on purpose: every file keeps its own copies, compiled for its own
// target, so no AVX code can stand in for a shared function elsewhere.
//
// Every struct has Vec, width (floats per vector), load, store (unaligned), broadcast, zero, add,
// sub, mul, min (a < b ? a : b), max (a > b ? a : b) and rsqrtEstimate (relative error at most
// 1.5 * 2^-12, the same bits at every width on a given processor).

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

    // The lanes' bits added as 32-bit integers.
    static Vec addBits (Vec v, Vec bits) noexcept { return _mm512_castsi512_ps (_mm512_add_epi32 (_mm512_castps_si512 (v), _mm512_castps_si512 (bits))); }

    // The first n lanes (1 to 16) from or to memory; the other lanes read as 0 and are not written.
    static __mmask16 firstLanes (int n) noexcept { return (__mmask16) ((1u << n) - 1u); }
    static Vec loadFirst (const float* p, int n) noexcept { return _mm512_maskz_loadu_ps (firstLanes (n), p); }
    static void storeFirst (float* p, Vec v, int n) noexcept { _mm512_mask_storeu_ps (p, firstLanes (n), v); }

    // Lanes shift to shift + 15 of the 32 lanes of lower followed by upper.
    template <int shift>
    static Vec slice (Vec lower, Vec upper) noexcept
    {
        return _mm512_castsi512_ps (_mm512_alignr_epi32 (_mm512_castps_si512 (upper), _mm512_castps_si512 (lower), shift));
    }
};
#endif
} // namespace
