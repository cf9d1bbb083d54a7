#include "models/FastActivations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <xmmintrin.h>

namespace
{
    std::uint32_t bitsOf (float x)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof (bits));
        return bits;
    }

    float fromBits (std::uint32_t bits)
    {
        float x;
        std::memcpy (&x, &bits, sizeof (x));
        return x;
    }

    float hardwareRsqrt (float s) { return _mm_cvtss_f32 (_mm_rsqrt_ss (_mm_set_ss (s))); }
    float exactRsqrt (float s) { return (float) (1.0 / std::sqrt ((double) s)); }

    // The two approximations transcribed without any limit on z, one operation at a time.
    struct Transcription
    {
        float c1, c3, c5, c7;
        bool isSigmoid;

        template <typename Rsqrt>
        float operator() (float z, Rsqrt rsqrt) const
        {
            const float w = z * z;
            const float t = ((((w * c7) + c5) * w + c3) * w + c1) * z;
            const float s = (t * t) + 1.0f;
            const float y0 = rsqrt (s);
            const float q = ((s * y0) * y0) + (-3.0f);
            return isSigmoid ? 0.5f - ((t * 0.5f) * ((y0 * 0.5f) * q))
                             : ((y0 * (-0.5f)) * q) * t;
        }
    };

    struct Approximation
    {
        const char* name;
        float (*fast) (float) noexcept;
        double (*exact) (double);
        double bound;      // against the exact function
        float limit;       // largest |z| with a finite result
        Transcription transcription;
    };

    double exactSigmoid (double z) { return 1.0 / (1.0 + std::exp (-z)); }
    double exactTanh (double z) { return std::tanh (z); }

    using namespace activationConstants;

    const Approximation approximations[] = {
        { "fastTanh", fastTanh, exactTanh, 1.4e-5, tanhLimit, { 1.0f, tanh3, tanh5, tanh7, false } },
        { "fastSigmoid", fastSigmoid, exactSigmoid, 6.8e-6, sigmoidLimit, { sigmoid1, sigmoid3, sigmoid5, sigmoid7, true } },
    };

    // Every stride-th float from 0 up to limit, and the last thousand floats below it.
    template <typename Check>
    void forFloatsUpTo (float limit, std::uint32_t stride, Check&& check)
    {
        const auto top = bitsOf (limit);

        for (std::uint32_t bits = 0; bits < top; bits += stride)
            check (fromBits (bits));

        for (std::uint32_t bits = top - 1000; bits <= top; ++bits)
            check (fromBits (bits));
    }
}

TEST (FastActivations, ConstantsHaveTheirExactBitPatterns)
{
    const struct
    {
        float value;
        std::uint32_t bits;
    } table[] = {
        { tanh3, 0x3E2AC5BD }, { tanh5, 0x3C060DCB }, { tanh7, 0x397EF6F7 },
        { sigmoid1, 0x3F000000 }, { sigmoid3, 0x3CAACE64 }, { sigmoid5, 0x3985C8F1 }, { sigmoid7, 0x36000C1D },
    };

    for (const auto& entry : table)
        EXPECT_EQ (bitsOf (entry.value), entry.bits) << entry.value;
}

TEST (FastActivations, ExactValuesAtKnownPoints)
{
    EXPECT_EQ (bitsOf (fastTanh (0.0f)), bitsOf (0.0f));
    EXPECT_EQ (fastSigmoid (0.0f), 0.5f);
    EXPECT_NEAR (fastTanh (1.0f), 0.7615925f, 4e-7);
    EXPECT_NEAR (fastSigmoid (2.0f), 0.8807986f, 4e-7);
}

TEST (FastActivations, TanhIsExactlyOdd)
{
    forFloatsUpTo (tanhLimit * 2.0f, 4099, [] (float z)
    {
        ASSERT_EQ (bitsOf (fastTanh (-z)), bitsOf (-fastTanh (z))) << z;
    });
}

TEST (FastActivations, StayWithinTheirBoundsOfTheExactFunctions)
{
    for (const auto& a : approximations)
    {
        double worst = 0.0, worstAt = 0.0;

        for (double z = -40.0; z <= 40.0; z += 1.0 / 4096.0)
        {
            const auto error = std::abs ((double) a.fast ((float) z) - a.exact ((double) (float) z));

            if (error > worst)
            {
                worst = error;
                worstAt = z;
            }
        }

        EXPECT_LE (worst, a.bound) << a.name << " at " << worstAt;
    }
}

// The engine's vector code against a one-operation-at-a-time transcription with this machine's
// estimate: the same bits everywhere below the limit, so the operation order and the constants
// are the ones given, and the limit changes no finite result. With the exact reciprocal square
// root instead of the estimate, results move by at most 3.6e-7.
TEST (FastActivations, MatchTheirTranscriptionBitForBitUpToTheLimit)
{
    for (const auto& a : approximations)
    {
        forFloatsUpTo (a.limit, 7919, [&] (float z)
        {
            ASSERT_EQ (bitsOf (a.fast (z)), bitsOf (a.transcription (z, hardwareRsqrt))) << a.name << " at " << z;
            ASSERT_EQ (bitsOf (a.fast (-z)), bitsOf (a.transcription (-z, hardwareRsqrt))) << a.name << " at " << -z;
            ASSERT_NEAR (a.fast (z), a.transcription (z, exactRsqrt), 3.6e-7) << a.name << " at " << z;
        });
    }
}

TEST (FastActivations, SaturateBeyondTheOverflowLimit)
{
    const auto inf = std::numeric_limits<float>::infinity();

    for (const auto& a : approximations)
    {
        SCOPED_TRACE (a.name);

        // The limit is the last z whose result is finite without it.
        const auto beyond = std::nextafter (a.limit, inf);
        EXPECT_TRUE (std::isfinite (a.transcription (a.limit, hardwareRsqrt)));
        EXPECT_TRUE (std::isnan (a.transcription (beyond, hardwareRsqrt)));

        const auto top = a.fast (a.limit);
        const auto bottom = a.fast (-a.limit);
        EXPECT_NEAR (top, 1.0f, 1e-6f);
        EXPECT_NEAR (bottom, a.transcription.isSigmoid ? 0.0f : -1.0f, 1e-6f);

        for (const float z : { beyond, 1.0e4f, 1.0e30f, inf })
        {
            EXPECT_EQ (bitsOf (a.fast (z)), bitsOf (top)) << z;
            EXPECT_EQ (bitsOf (a.fast (-z)), bitsOf (bottom)) << -z;
        }

        // NaN takes the positive bound, so it cannot stick in a recurrent state.
        EXPECT_EQ (bitsOf (a.fast (std::numeric_limits<float>::quiet_NaN())), bitsOf (top));
    }
}
