#include "AudioTestSupport.h"
#include "RealtimeGuard.h"

#include <gtest/gtest.h>

#include <memory>

using namespace AudioTestSupport;

namespace
{
struct Counts
{
    int heap = 0, locks = 0;
};

// Counts what `action` does on this thread; the counts are read before any assertion, since
// reporting a failure locks and allocates itself.
template <typename Action>
Counts countDuring (Action&& action)
{
    RealtimeGuard guard;
    action();
    return { guard.getHeapCalls(), guard.getLockCalls() };
}

// One block callback as a client makes it: the callback lock is held around it, not counted.
Counts processCounted (juce::AudioProcessor& processor, juce::AudioBuffer<float>& block)
{
    juce::MidiBuffer midi;
    const juce::ScopedLock lock (processor.getCallbackLock());
    return countDuring ([&]
                        { processor.processBlock (block, midi); });
}
} // namespace

TEST (RealtimeSafety, CanariesProveTheCountersWork)
{
    if (! RealtimeGuard::isAvailable())
        GTEST_SKIP() << "allocation counting is not available in sanitizer builds";

    // A new coefficient object per block, as the Lo-Fi filters once had.
    const auto allocating = countDuring ([]
                                         {
        auto coefficients = juce::dsp::IIR::Coefficients<float>::makeFirstOrderLowPass (48000.0, 1000.0f);
        juce::ignoreUnused (coefficients); });

    EXPECT_GE (allocating.heap, 2); // the object and its coefficient array, then their release
    EXPECT_EQ (allocating.locks, 0);

    juce::CriticalSection section;
    const auto locking = countDuring ([&]
                                      { const juce::ScopedLock lock (section); });
    EXPECT_EQ (locking.locks, 1);
    EXPECT_EQ (locking.heap, 0);
}

TEST (RealtimeSafety, HostBlocksNeitherAllocateNorLock)
{
    if (! RealtimeGuard::isAvailable())
        GTEST_SKIP() << "allocation counting is not available in sanitizer builds";

    struct Case
    {
        int numChannels;
        double sampleRate;
        int blockSize;
    };

    const Case cases[] { { 2, 48000.0, 512 }, { 1, 44100.0, 256 }, { 2, 96000.0, 1024 } };

    for (const auto& c : cases)
    {
        auto processor = makeProcessor();
        setLayout (*processor, c.numChannels);
        setParameter (*processor, ParameterIds::sm2Button, 1.0f);
        setParameter (*processor, ParameterIds::smButton, 1.0f);
        prepare (*processor, c.sampleRate, c.blockSize);

        Counts total;

        for (int b = 0; b < 1000; ++b)
        {
            // What a host changes between blocks: knobs every block, a type switch, the power.
            setParameter (*processor, ParameterIds::reduxKnob, 0.01f + 0.001f * (float) (b % 900));
            setParameter (*processor, ParameterIds::driveKnob, 0.05f + 0.001f * (float) (b % 1000));
            setParameter (*processor, ParameterIds::HFKnob, (float) (b % 30) - 15.0f);
            setParameter (*processor, ParameterIds::typeCbutton, (b / 100) % 2 == 1 ? 1.0f : 0.0f);
            setParameter (*processor, ParameterIds::powerButton, b % 250 < 240 ? 1.0f : 0.0f);

            // Mostly the prepared size, sometimes shorter, now and then longer than prepared.
            const auto length = b % 97 == 0 ? 3 * c.blockSize + 17 : (b % 7 == 0 ? c.blockSize / 3 : c.blockSize);
            HostBlock block (c.numChannels, length);
            block.fill ([&] (int ch, int i)
                        { return testSignal (ch, (long long) b * c.blockSize + i, c.sampleRate); });

            const auto counts = processCounted (*processor, block.view());
            total.heap += counts.heap;
            total.locks += counts.locks;
        }

        EXPECT_EQ (total.heap, 0) << c.numChannels << " channels, " << c.sampleRate << " Hz";
        EXPECT_EQ (total.locks, 0) << c.numChannels << " channels, " << c.sampleRate << " Hz";
    }
}
