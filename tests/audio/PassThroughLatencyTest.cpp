#include "AudioTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace AudioTestSupport;

// Power off and the host's bypass pass the input bit for bit, held back by exactly the latency
// the processor reports, so a switch in mid-playback keeps the track in time with the mix.

namespace
{
enum class PassThrough
{
    powerOff,
    hostBypass
};

// Runs `blocks` blocks of a continuous stream from `position`; the first `poweredBlocks` are
// processed, the rest pass through. Returns channel 0 and 1 of everything that came out.
std::vector<std::vector<float>> runAcrossSwitch (GuipluginAudioProcessor& processor, PassThrough path, const std::vector<int>& sizes, int poweredBlocks, long long& position)
{
    std::vector<std::vector<float>> out (2);
    juce::MidiBuffer midi;

    for (size_t b = 0; b < sizes.size(); ++b)
    {
        const auto passing = (int) b >= poweredBlocks;

        if (path == PassThrough::powerOff)
            setParameter (processor, ParameterIds::powerButton, passing ? 0.0f : 1.0f);

        HostBlock block (2, sizes[b]);
        block.fill ([&] (int c, int i)
                    { return testSignal (c, position + i, processor.getSampleRate()); });

        {
            const juce::ScopedLock lock (processor.getCallbackLock());

            if (passing && path == PassThrough::hostBypass)
                processor.processBlockBypassed (block.view(), midi);
            else
                processor.processBlock (block.view(), midi);
        }

        for (int c = 0; c < 2; ++c)
            out[(size_t) c].insert (out[(size_t) c].end(), block.channel (c), block.channel (c) + sizes[b]);

        position += sizes[b];
    }

    return out;
}
} // namespace

TEST (PassThroughLatency, PowerOffAndHostBypassAreTheInputDelayedByTheReportedLatency)
{
    struct Case
    {
        double sampleRate;
        int latency;
    };

    const Case cases[] { { 44100.0, 49 }, { 48000.0, 49 }, { 96000.0, 0 } };
    const std::vector<int> sizes { 512, 512, 512, 1, 17, 48, 49, 50, 512, 300, 2, 1000 }; // the last one longer than prepared

    for (const auto& c : cases)
    {
        for (auto path : { PassThrough::powerOff, PassThrough::hostBypass })
        {
            auto processor = makeProcessor();
            prepare (*processor, c.sampleRate, 512);
            ASSERT_EQ (processor->getLatencySamples(), c.latency);

            long long position = 0;
            const auto out = runAcrossSwitch (*processor, path, sizes, 3, position);

            // From the switch on (sample 1536), bit for bit the input `latency` samples earlier.
            for (int ch = 0; ch < 2; ++ch)
                for (long long n = 3 * 512; n < position; ++n)
                    ASSERT_EQ (out[(size_t) ch][(size_t) n], testSignal (ch, n - c.latency, c.sampleRate))
                        << c.sampleRate << " Hz, " << (path == PassThrough::powerOff ? "power off" : "host bypass") << ", channel " << ch << ", sample " << n;
        }
    }
}

TEST (PassThroughLatency, HostBypassOfAnUnpreparedProcessorPassesTheInput)
{
    auto processor = makeProcessor();
    HostBlock block (2, 64);
    block.fill ([] (int c, int i)
                { return testSignal (c, i, 48000.0); });

    juce::MidiBuffer midi;
    processor->processBlockBypassed (block.view(), midi);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (block.channel (c)[i], testSignal (c, i, 48000.0));
}
