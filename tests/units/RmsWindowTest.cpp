/*
 * Pins RmsWindow's slot count and its reading. prepare derives the slot count from the sample
 * rate, the block size and a window length in milliseconds. The reading is the root mean square of
 * pushed values over all slots, with unfilled slots counted as zero and the oldest slot
 * overwritten once the window is full.
 */
#include "RmsWindow.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (RmsWindow, LengthCoversThreeHundredMillisecondsOfBlocks)
{
    const float blockSizes[] = { 64, 256, 512, 1024, 4096, 8192, 16384 };

    struct Row
    {
        float sampleRate;
        size_t lengths[7];
    };

    // 300 ms at 44.1 kHz is 13230 samples. 13230 / 512 = 25.8 gives 25 slots, and 13230 / 16384 =
    // 0.81 gives 0, so lengths round down.
    const Row rows[] = {
        { 44100.0f, { 206, 51, 25, 12, 3, 1, 0 } },
        { 48000.0f, { 225, 56, 28, 14, 3, 1, 0 } },
        { 96000.0f, { 450, 112, 56, 28, 7, 3, 1 } },
    };

    for (const auto& row : rows)
    {
        for (size_t i = 0; i < std::size (blockSizes); ++i)
        {
            RmsWindow window;
            window.prepare (row.sampleRate, blockSizes[i], 300);
            EXPECT_EQ (window.getLength(), row.lengths[i]) << row.sampleRate << " Hz, block " << blockSizes[i];
        }
    }

    RmsWindow exact;
    exact.prepare (44100.0f, 13230.0f, 300);
    EXPECT_EQ (exact.getLength(), 1u);
}

TEST (RmsWindow, DegenerateSizesGiveAnEmptyWindow)
{
    // 13231 is one sample more than the window. Pushing into the resulting empty window is
    // harmless and the reading stays 0.
    for (auto blockSize : { 13231.0f, 0.0f, -1.0f })
    {
        RmsWindow window;
        window.prepare (44100.0f, blockSize, 300);
        EXPECT_EQ (window.getLength(), 0u) << blockSize;

        window.push (0.5f);
        EXPECT_EQ (window.read(), 0.0f);
    }
}

TEST (RmsWindow, ReadingRisesAsTheWindowFills)
{
    RmsWindow window;
    window.prepare (44100.0f, 512.0f, 300); // 25 slots
    ASSERT_EQ (window.getLength(), 25u);
    EXPECT_EQ (window.read(), 0.0f);

    window.push (-0.5f);
    // Unfilled slots count as zero: sqrt(0.25 / 25) = 0.1, and the sign of the pushed value does
    // not matter.
    EXPECT_FLOAT_EQ (window.read(), 0.5f / 5.0f);

    for (int k = 2; k <= 25; ++k)
    {
        window.push (0.5f);
        // After k values of magnitude 0.5, the mean square is 0.25 * k / 25.
        EXPECT_NEAR (window.read(), 0.5f * std::sqrt (static_cast<float> (k) / 25.0f), 1e-6f) << k;
    }
}

TEST (RmsWindow, OldestValueIsOverwrittenAndPrepareClears)
{
    RmsWindow window;
    window.prepare (44100.0f, 512.0f, 300);

    window.push (1.0f); // overwritten by the 26th push
    for (int k = 0; k < 25; ++k)
        window.push (0.25f);

    EXPECT_FLOAT_EQ (window.read(), 0.25f);

    window.prepare (44100.0f, 512.0f, 300);
    EXPECT_EQ (window.read(), 0.0f);

    // The reading is sqrt(0.25 / 25) = 0.1 again, so prepare emptied every slot.
    window.push (0.5f); // lands in the first slot again
    EXPECT_FLOAT_EQ (window.read(), 0.1f);

    RmsWindow single;
    single.prepare (44100.0f, 13230.0f, 300);
    single.push (0.3f);
    single.push (-0.7f);
    // With one slot only the last push counts, read as its magnitude.
    EXPECT_FLOAT_EQ (single.read(), 0.7f);
}
