/*
 * Checks that an AAX-like host prepares the processor again inside its process call only when a
 * block is longer than the prepared size, then processes that block. A lambda sends stereo
 * test-signal blocks and returns copies of their outputs. A running sample position keeps the
 * signal continuous across block lengths. After a 2048-sample block, the block size, meter window
 * and latency must follow the new length, and the output must be finite and audible.
 */
#include "AaxLikeHost.h"
#include "AudioTestSupport.h"
#include "ProcessorInspector.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace AudioTestSupport;
using Inspector = ProcessorInspector;

TEST (AaxClient, LongerBlockPreparesInsideTheCallbackThenProcesses)
{
    auto processor = makeProcessor();
    AaxLikeHost host (*processor, 48000.0, 512);
    ASSERT_EQ (Inspector::preparedBlockSize (*processor), 512);

    // Shared by every sendBlock call, so the test signal continues without a jump when the block
    // length changes.
    long long position = 0;

    auto sendBlock = [&] (int length)
    {
        HostBlock block (2, length);
        block.fill ([&] (int c, int i)
                    { return testSignal (c, position + i, 48000.0); });
        float* channels[] { block.channel (0), block.channel (1) };
        host.process (channels, 2, length);
        position += length;
        return std::vector<std::vector<float>> { block.copyChannel (0), block.copyChannel (1) };
    };

    for (int b = 0; b < 20; ++b)
        sendBlock (512);

    // Shorter blocks change nothing; a longer one prepares again with its length.
    sendBlock (100);
    EXPECT_EQ (host.getPreparationCount(), 1);

    const auto out = sendBlock (2048);
    EXPECT_EQ (host.getPreparationCount(), 2);
    EXPECT_EQ (Inspector::preparedBlockSize (*processor), 2048);
    EXPECT_EQ (Inspector::meterWindowLength (*processor), 7u); // 300 ms of 2048-sample blocks
    EXPECT_EQ (processor->getLatencySamples(), 49);

    // Three warm-up blocks absorb the three-block fade-in: the host's block is at full level.
    EXPECT_EQ (Inspector::modelSwitchCountdown (*processor), 0);

    float peak = 0.0f;

    for (const auto& channel : out)
    {
        for (auto x : channel)
        {
            ASSERT_TRUE (std::isfinite (x));
            peak = std::max (peak, std::abs (x));
        }
    }

    EXPECT_GT (peak, 0.01f);

    // Alternating 2048 and 300 never exceeds the new prepared size, so no third preparation may
    // happen.
    for (int b = 0; b < 5; ++b)
        for (const auto& channel : sendBlock (b % 2 == 0 ? 2048 : 300))
            for (auto x : channel)
                ASSERT_TRUE (std::isfinite (x));

    EXPECT_EQ (host.getPreparationCount(), 2);
}
