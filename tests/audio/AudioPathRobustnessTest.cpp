#include "AudioTestSupport.h"
#include "ProcessorInspector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using namespace AudioTestSupport;
using Inspector = ProcessorInspector;

// Inputs and states a host or a damaged file can bring: extreme rates, huge samples, parameter
// values that are not numbers, a layout widened without a new preparation.

namespace
{
float peakOf (const std::vector<std::vector<float>>& channels)
{
    auto peak = 0.0f;

    for (const auto& channel : channels)
        for (auto x : channel)
            peak = std::isfinite (x) ? std::max (peak, std::abs (x)) : std::numeric_limits<float>::infinity();

    return peak;
}
} // namespace

TEST (AudioPathRobustness, DefaultsStayBoundedAtEveryRateKind)
{
    // At 352.8 and 768 kHz the single-precision 10 Hz high-pass once had a pole outside the unit
    // circle and the output grew without bound within a second.
    for (auto rate : { 8000.0, 176400.0, 192000.0, 352800.0, 705600.0, 768000.0 })
    {
        auto processor = makeProcessor();
        prepare (*processor, rate, 1024);
        const auto blocks = (int) (1.5 * rate / 1024);
        run (*processor, 2, 1024, blocks);
        const auto tail = run (*processor, 2, 1024, 20, (long long) blocks * 1024);
        EXPECT_LT (peakOf (tail), 10.0f) << rate << " Hz";
    }
}

TEST (AudioPathRobustness, HugeFiniteInputLeavesTheAutomaticGainWorking)
{
    // No type on: let through, such samples would make the block's levels as huge as they are.
    auto processor = makeProcessor();
    setParameter (*processor, ParameterIds::typeAbutton, 0.0f);
    prepare (*processor, 48000.0, 512);
    run (*processor, 2, 512, 10);

    for (auto huge : { 1.0e30f, -3.0e38f })
    {
        HostBlock block (2, 512);
        block.fill ([&] (int, int i)
                    { return i % 2 == 0 ? huge : -huge; });
        process (*processor, block.view());
    }

    // Past the tracker's next update: the offset is still a number and the output still sounds.
    const auto after = run (*processor, 2, 512, 260, 0);
    EXPECT_TRUE (std::isfinite (Inspector::autoGainOffset (*processor)));

    const std::vector<std::vector<float>> lastBlocks { std::vector<float> (after[0].end() - 5120, after[0].end()) };
    EXPECT_TRUE (std::isfinite (peakOf (lastBlocks)));
    EXPECT_GT (peakOf (lastBlocks), 0.01f);
}

TEST (AudioPathRobustness, BurstsOfAnySizeAreGoneFiftyMillisecondsAfterTheyEnd)
{
    // 0.1 s of a burst in place of a sine, against the same sine with silence in its place. Up to
    // the largest input level a burst is signal, and its trace falls as fast as the 10 Hz high-pass
    // lets it: 50 ms after the burst, at most an eighth of that level is left (a step's share that
    // the high-pass still holds then is 0.11). Beyond it a burst is silence, and so is a burst
    // whose every sample lies beyond it: the output is the burst-free one, bit for bit.
    constexpr float largestInputLevel = 1000.0f; // +60 dBFS, the processor's
    constexpr float tolerance = largestInputLevel / 8.0f;
    constexpr double burstStart = 0.05, burstSeconds = 0.1, settleSeconds = 0.05, checkedSeconds = 0.1;

    enum class Shape
    {
        alternating, // +-A sample by sample, as a broken source gives
        noise, // uniform in [-A, A]
        steady // +A throughout
    };

    struct Setting
    {
        double sampleRate;
        int blockSize;
    };

    const float amplitudes[] { 999.0f, 1001.0f, 1.0e10f, 1.0e20f, 1.0e30f, std::numeric_limits<float>::max() };

    for (const auto setting : { Setting { 44100.0, 512 }, Setting { 48000.0, 32 }, Setting { 96000.0, 7 } })
    {
        const auto sampleRate = setting.sampleRate;
        const auto burstBegin = static_cast<long long> (burstStart * sampleRate);
        const auto burstEnd = burstBegin + static_cast<long long> (burstSeconds * sampleRate);
        const auto checkedFrom = burstEnd + static_cast<long long> (settleSeconds * sampleRate);
        const auto total = checkedFrom + static_cast<long long> (checkedSeconds * sampleRate);

        const auto runWith = [&] (const std::function<float (long long)>& burstAt)
        {
            auto processor = makeProcessor();
            setLayout (*processor, 1);
            prepare (*processor, sampleRate, setting.blockSize);
            std::vector<float> output;
            HostBlock block (1, setting.blockSize);

            for (long long position = 0; position < total; position += setting.blockSize)
            {
                block.fill ([&] (int, int i)
                            {
                                const auto n = position + i;
                                const auto sine = 0.25f * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * 1000.0 * static_cast<double> (n) / sampleRate));
                                return n >= burstBegin && n < burstEnd ? burstAt (n) : sine; });
                process (*processor, block.view());
                output.insert (output.end(), block.channel (0), block.channel (0) + setting.blockSize);
            }

            return output;
        };

        const auto expected = runWith ([] (long long)
                                       { return 0.0f; });

        for (const auto shape : { Shape::alternating, Shape::noise, Shape::steady })
        {
            for (const auto amplitude : amplitudes)
            {
                juce::Random random (5);
                auto everySampleBeyond = true;

                const auto actual = runWith ([&] (long long n)
                                             {
                                                 const auto x = shape == Shape::alternating ? (n % 2 == 0 ? amplitude : -amplitude)
                                                                : shape == Shape::noise     ? amplitude * (2.0f * random.nextFloat() - 1.0f)
                                                                                            : amplitude;
                                                 everySampleBeyond = everySampleBeyond && std::abs (x) > largestInputLevel;
                                                 return x; });

                for (auto n = (size_t) checkedFrom; n < (size_t) total; ++n)
                {
                    ASSERT_TRUE (everySampleBeyond ? actual[n] == expected[n] : std::abs (actual[n] - expected[n]) <= tolerance)
                        << sampleRate << " Hz, blocks of " << setting.blockSize << ", shape " << static_cast<int> (shape)
                        << ", burst level " << amplitude << ", " << static_cast<double> ((long long) n - burstEnd) / sampleRate * 1000.0
                        << " ms after the burst: " << actual[n] << " instead of " << expected[n];
                }
            }
        }
    }
}

TEST (AudioPathRobustness, PreparationResetsATrackerWithoutAFiniteState)
{
    auto processor = makeProcessor();
    prepare (*processor, 48000.0, 512);
    Inspector::autoGain (*processor).setOffset (std::numeric_limits<float>::quiet_NaN());

    prepare (*processor, 48000.0, 512);
    EXPECT_TRUE (Inspector::autoGain (*processor).hasFiniteState());

    // A finite offset is kept across preparations.
    Inspector::autoGain (*processor).setOffset (-1.0f);
    prepare (*processor, 48000.0, 4096);
    EXPECT_EQ (Inspector::autoGainOffset (*processor), -1.0f);
}

TEST (AudioPathRobustness, ParameterValuesThatAreNotNumbersReadAsTheirDefaults)
{
    // Every raw value non-finite at once, against every value at its default, same machine, same
    // input: the same bits.
    for (auto poison : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() })
    {
        auto reference = makeProcessor();
        auto poisoned = makeProcessor();
        prepare (*reference, 48000.0, 256);
        prepare (*poisoned, 48000.0, 256);

        for (auto* parameter : poisoned->getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                poisoned->getValueTreeState().getRawParameterValue (ranged->paramID)->store (poison);

        const auto expected = run (*reference, 2, 256, 40);
        const auto actual = run (*poisoned, 2, 256, 40);

        for (int c = 0; c < 2; ++c)
            ASSERT_EQ (actual[(size_t) c], expected[(size_t) c]) << poison;

        EXPECT_EQ (poisoned->gainReductionDisplay.load(), reference->gainReductionDisplay.load());
    }
}

TEST (AudioPathRobustness, LayoutWidenedWithoutPreparationProcessesThePreparedChannels)
{
    // Prepared mono, then handed stereo blocks: channel 0 as a mono processor gives it, channel 1
    // as it came, until the next preparation.
    auto mono = makeProcessor();
    auto widened = makeProcessor();

    for (auto* processor : { mono.get(), widened.get() })
    {
        setLayout (*processor, 1);
        prepare (*processor, 44100.0, 256);
    }

    setLayout (*widened, 2);

    const auto expected = run (*mono, 1, 256, 30);
    const auto actual = run (*widened, 2, 256, 30);
    ASSERT_EQ (actual[0], expected[0]);

    for (size_t n = 0; n < actual[1].size(); ++n)
        ASSERT_EQ (actual[1][n], testSignal (1, (long long) n, 44100.0)) << n;

    prepare (*widened, 44100.0, 256);
    const auto stereo = run (*widened, 2, 256, 30);
    EXPECT_TRUE (std::isfinite (peakOf (stereo)));
    EXPECT_NE (stereo[1][7000], testSignal (1, 7000, 44100.0));
}
