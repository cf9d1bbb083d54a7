/*
 * Checks softClip at values that fit x / sqrt(1 + x²): 1 gives 1/√2, -3 gives -3/√10, and small
 * inputs pass nearly unchanged. The function is odd and stays below 1 in magnitude.
 */
#include "SoftClip.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (SoftClip, IsOddBoundedAndLinearAtZero)
{
    EXPECT_EQ (softClip (0.0f), 0.0f);
    EXPECT_FLOAT_EQ (softClip (1.0f), 1.0f / std::sqrt (2.0f));
    EXPECT_FLOAT_EQ (softClip (-3.0f), -3.0f / std::sqrt (10.0f));
    EXPECT_NEAR (softClip (1.0e-4f), 1.0e-4f, 1.0e-12f);

    for (auto x : { 0.1f, 0.7f, 2.0f, 20.0f, 400.0f })
    {
        EXPECT_EQ (softClip (-x), -softClip (x));
        EXPECT_LT (std::abs (softClip (x)), 1.0f);
    }
}
