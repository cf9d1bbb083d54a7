#include "AudioTestSupport.h"
#include "RealtimeGuard.h"

#include <gtest/gtest.h>

using namespace AudioTestSupport;

// A host may hand over a buffer that owns its sample memory (a standalone host, an offline
// render): the callback still allocates nothing, in the powered path, with the power off and in
// the host's bypass.

TEST (OwningBlockRealtime, OwningBlocksAndTheBypassNeitherAllocateNorLock)
{
    if (! RealtimeGuard::isAvailable())
        GTEST_SKIP() << "allocation counting is not available in sanitizer builds";

    auto processor = makeProcessor();
    prepare (*processor, 48000.0, 512);

    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    int heap = 0, locks = 0;

    for (int b = 0; b < 300; ++b)
    {
        setParameter (*processor, ParameterIds::powerButton, b % 100 < 80 ? 1.0f : 0.0f);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                block.setSample (c, i, testSignal (c, (long long) b * 512 + i, 48000.0));

        const juce::ScopedLock lock (processor->getCallbackLock());
        RealtimeGuard guard;

        if (b % 50 == 49)
            processor->processBlockBypassed (block, midi);
        else
            processor->processBlock (block, midi);

        heap += guard.getHeapCalls();
        locks += guard.getLockCalls();
    }

    EXPECT_EQ (heap, 0);
    EXPECT_EQ (locks, 0);
}
