#include "AudioTestSupport.h"
#include "ProcessorInspector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace AudioTestSupport;
using Inspector = ProcessorInspector;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Gain at the start and end of each switch block, by countdown value; silent blocks have none.
struct Envelope
{
    int countdown;
    bool silent;
    double start, end;
};

constexpr Envelope envelope[] {
    { 12, false, 1.0, 0.75 },
    { 11, false, 0.75, 0.5 },
    { 10, false, 0.5, 0.25 },
    { 9, false, 0.25, 0.0 },
    { 8, true, 0, 0 },
    { 7, true, 0, 0 },
    { 6, true, 0, 0 },
    { 5, true, 0, 0 },
    { 4, false, 0.0, 0.25 },
    { 3, false, 0.25, 0.5 },
    { 2, false, 0.5, 0.75 },
    { 1, false, 0.75, 1.0 },
};
} // namespace

//==============================================================================
// Two equal processors take the same audio; one sees a type change that keeps the same networks
// (type B switched on beside A), so its output is the other's times the switch envelope.
TEST (ModelSwitch, TwelveBlockEnvelopeScalesTheProcessedSignal)
{
    auto switching = makeProcessor();
    auto reference = makeProcessor();

    for (auto* p : { switching.get(), reference.get() })
    {
        prepare (*p, sampleRate, blockSize);
        run (*p, 2, blockSize, 10); // the first switch after construction ends here
        ASSERT_EQ (Inspector::modelSwitchCountdown (*p), 0);
    }

    setParameter (*switching, ParameterIds::typeBbutton, 1.0f);
    const auto* networkBefore = Inspector::currentLeftModel (*switching);

    long long position = 10LL * blockSize;

    for (const auto& step : envelope)
    {
        const auto out = run (*switching, 2, blockSize, 1, position);
        const auto expected = run (*reference, 2, blockSize, 1, position);
        position += blockSize;

        // The swap resets the switching processor's 10 Hz high-pass after it ran; do the same here.
        if (step.countdown == 8)
            Inspector::resetHighPass (*reference);

        for (int c = 0; c < 2; ++c)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto gain = step.silent ? 0.0 : step.start + i * (step.end - step.start) / blockSize;
                const auto want = gain * (double) expected[(size_t) c][(size_t) i];
                ASSERT_NEAR (out[(size_t) c][(size_t) i], want, 1.0e-6 + 1.0e-5 * std::abs (want))
                    << "countdown " << step.countdown << ", channel " << c << ", sample " << i;
            }
        }
    }

    EXPECT_EQ (Inspector::modelSwitchCountdown (*switching), 0);
    EXPECT_EQ (Inspector::currentLeftModel (*switching), networkBefore);

    // Afterwards the two run in step again.
    const auto out = run (*switching, 2, blockSize, 2, position);
    const auto expected = run (*reference, 2, blockSize, 2, position);
    EXPECT_EQ (out, expected);
}

TEST (ModelSwitch, WarmUpConsumesOneStepPerCallAndLeavesTheRestToTheHost)
{
    // First preparation after construction: the first warm-up block starts a twelve-block switch,
    // and the warm-up runs ceil (5000 / B) blocks of it. A second preparation starts at 3.
    struct Case
    {
        int blockSize, warmUpCalls;
    };

    const Case cases[] { { 512, 10 }, { 1024, 5 }, { 4096, 2 }, { 5000, 1 }, { 8192, 1 } };

    for (const auto& c : cases)
    {
        auto processor = makeProcessor();
        prepare (*processor, 44100.0, c.blockSize);
        EXPECT_EQ (Inspector::modelSwitchCountdown (*processor), 12 - c.warmUpCalls) << "block " << c.blockSize;

        prepare (*processor, 44100.0, c.blockSize);
        EXPECT_EQ (Inspector::modelSwitchCountdown (*processor), std::max (0, 3 - c.warmUpCalls)) << "block " << c.blockSize;
    }
}

TEST (ModelSwitch, FirstHostBlocksCarryTheSilenceAndTheFadeIn)
{
    // B = 1024: countdown 7 after the warm-up, so three silent host blocks, then four fading in.
    auto processor = makeProcessor();
    prepare (*processor, 44100.0, 1024);
    ASSERT_EQ (Inspector::modelSwitchCountdown (*processor), 7);
    ASSERT_TRUE (Inspector::modelActive (*processor));
    EXPECT_EQ (Inspector::currentLeftModel (*processor), &Inspector::leftModel (*processor, 41));

    const auto out = run (*processor, 2, 1024, 7);

    for (int c = 0; c < 2; ++c)
    {
        for (int i = 0; i < 3 * 1024; ++i)
            ASSERT_EQ (out[(size_t) c][(size_t) i], 0.0f) << "channel " << c << ", sample " << i;

        float peak = 0.0f;

        for (int i = 3 * 1024; i < 7 * 1024; ++i)
            peak = std::max (peak, std::abs (out[(size_t) c][(size_t) i]));

        EXPECT_GT (peak, 0.0f);
    }

    EXPECT_EQ (Inspector::modelSwitchCountdown (*processor), 0);
}

TEST (ModelSwitch, PowerOffPausesASwitchAndPassesAudio)
{
    auto processor = makeProcessor();
    prepare (*processor, sampleRate, blockSize);
    run (*processor, 2, blockSize, 4);

    setParameter (*processor, ParameterIds::typeCbutton, 1.0f);
    run (*processor, 2, blockSize, 2);
    ASSERT_EQ (Inspector::modelSwitchCountdown (*processor), 10);

    setParameter (*processor, ParameterIds::powerButton, 0.0f);

    // The input passes, held back by the latency (the first block's first samples come from the
    // powered blocks before).
    const auto latency = processor->getLatencySamples();
    HostBlock block (2, blockSize);

    for (int b = 0; b < 5; ++b)
    {
        block.fill ([&] (int c, int i)
                    { return testSignal (c, b * blockSize + i, sampleRate); });
        process (*processor, block.view());

        for (int c = 0; c < 2; ++c)
            for (int i = b == 0 ? latency : 0; i < blockSize; ++i)
                ASSERT_EQ (block.channel (c)[i], testSignal (c, b * blockSize + i - latency, sampleRate));
    }

    EXPECT_EQ (Inspector::modelSwitchCountdown (*processor), 10);

    // A change made while the power is off waits for the first powered block.
    setParameter (*processor, ParameterIds::typeCbutton, 0.0f);
    EXPECT_EQ (Inspector::modelSwitchCountdown (*processor), 10);

    setParameter (*processor, ParameterIds::powerButton, 1.0f);
    run (*processor, 2, blockSize, 1);
    EXPECT_EQ (Inspector::modelSwitchCountdown (*processor), 11);
}

TEST (ModelSwitch, TypeSwitchesChooseTheFirstTypeOn)
{
    auto processor = makeProcessor();
    prepare (*processor, sampleRate, blockSize);

    struct Case
    {
        std::vector<const char*> on;
        int slot;
    };

    // Applied in turn; each line lists the types switched on, the rest off.
    const Case cases[] {
        { { ParameterIds::typeBbutton }, 42 },
        { { ParameterIds::typeAbutton, ParameterIds::typeBbutton }, 41 },
        { { ParameterIds::typeFbutton }, 46 },
        { {}, 46 }, // all off: the last networks keep running
        { { ParameterIds::typeHbutton, ParameterIds::typeGbutton }, 47 },
    };

    for (const auto& c : cases)
    {
        // Identifiers compared by their text: sanitizer builds keep each file's copy of a string
        // at an address of its own.
        for (auto* id : ParameterIds::typeButtons)
        {
            const auto on = std::any_of (c.on.begin(), c.on.end(), [id] (const char* other)
                                         { return std::strcmp (other, id) == 0; });
            setParameter (*processor, id, on ? 1.0f : 0.0f);
        }

        run (*processor, 2, blockSize, 12);
        EXPECT_EQ (Inspector::currentLeftModel (*processor), &Inspector::leftModel (*processor, c.slot)) << "slot " << c.slot;
        EXPECT_EQ (Inspector::modelSwitchCountdown (*processor), 0);
    }
}
