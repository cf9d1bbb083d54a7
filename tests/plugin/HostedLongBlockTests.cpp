#include "DirectHost.h"
#include "RealtimeGuard.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// Hosts that break their promise: blocks longer than the largest block they set up, or a largest
// block of 0. The module must take them without a crash and without the heap, and give what the
// same audio gives in blocks no longer than the largest the client works with.
namespace
{
using namespace DirectHost;

struct LongBlockCase
{
    const char* name;
    std::vector<int32> promises; // the largest blocks the host sets up, in order
    int32 subBlockLength; // the longest block the processor is handed
    std::vector<int> blocks; // the host's block lengths
    int numChannels;
    bool inPlace;
    int32 processMode;
};

void PrintTo (const LongBlockCase& c, std::ostream* out) { *out << c.name; }

constexpr auto offline = Vst::kOffline;
constexpr auto realtime = Vst::kRealtime;

const std::vector<int> aroundMultiplesOf64 { 63, 64, 65, 127, 128, 129, 191, 192, 193, 1, 640, 0, 641 };

// A promise below 1 counts as the last size the host gave, or as the client's starting 1024.
// clang-format off
const LongBlockCase longBlockCases[] = {
    { "Promise64Then16384",                  { 64 },    64,   { 16384, 16384 },   2, false, offline },
    { "Promise64Then16384Mono",              { 64 },    64,   { 16384 },          1, false, offline },
    { "Promise512Then4097",                  { 512 },   512,  { 4097, 4097 },     2, false, offline },
    { "Promise512Then4097InPlace",           { 512 },   512,  { 4097 },           2, true,  offline },
    { "Promise0Then512And4096",              { 0 },     1024, { 512, 512, 4096 }, 2, false, realtime },
    { "NegativePromiseThen3000Mono",         { -1 },    1024, { 3000 },           1, false, offline },
    { "Promise64Then0KeepsTheLast",          { 64, 0 }, 64,   { 1000 },           2, false, offline },
    { "ExactlyThePromise",                   { 512 },   512,  { 512, 512, 512 },  2, false, realtime },
    { "AroundMultiplesOfThePromise",         { 64 },    64,   aroundMultiplesOf64, 2, false, realtime },
    { "AroundMultiplesOfThePromiseMono",     { 64 },    64,   aroundMultiplesOf64, 1, true,  realtime },
};
// clang-format on

std::string caseName (const ::testing::TestParamInfo<LongBlockCase>& info) { return info.param.name; }

struct ParameterIds
{
    explicit ParameterIds (const Instance& instance)
        : drive (instance.parameterId ("Drive")),
          loFi (instance.parameterId ("Lo-Fi")),
          loFiOn (instance.parameterId ("Lofi On/Off")),
          output (instance.parameterId ("Output")),
          typeA (instance.parameterId ("Type A")),
          typeB (instance.parameterId ("Type B")),
          bypass (instance.parameterId ("Bypass"))
    {
    }

    Vst::ParamID drive, loFi, loFiOn, output, typeA, typeB, bypass;
};

// The parameter changes a host sends with its block number k of n samples, at offsets inside it.
using Automation = std::function<void (FixedChanges&, const ParameterIds&, int k, int n)>;

// Knobs and switches moving through the block, a type change among them (its switch counts blocks).
void automateKnobsAndTypes (FixedChanges& changes, const ParameterIds& ids, int k, int n)
{
    auto& drive = changes.add (ids.drive);
    drive.add (n / 8, 0.2 + 0.1 * (k % 5));
    drive.add (n / 2, 0.9 - 0.1 * (k % 3));
    drive.add (7 * n / 8, 0.5);

    changes.add (ids.loFi).add (n / 4, 0.17 * (k % 6));
    changes.add (ids.loFiOn).add (n / 3, k % 2 == 0 ? 1.0 : 0.0);
    changes.add (ids.output).add (3 * n / 4, 0.3 + 0.1 * (k % 4));
    changes.add (ids.typeA).add (5 * n / 8, k % 2 == 0 ? 0.0 : 1.0);
    changes.add (ids.typeB).add (5 * n / 8, k % 2 == 0 ? 1.0 : 0.0);
}

// The host's queues cut to the sub-block [start, end), offsets from the sub-block's start; the block's last
// sub-block also takes the points at or past the block's end.
void copySubBlock (FixedChanges& to, FixedChanges& from, int start, int end, bool lastSubBlock)
{
    to.count = 0;

    for (int32 q = 0; q < from.count; ++q)
    {
        auto& source = from.queues[(size_t) q];
        PointQueue* target = nullptr;

        for (int32 p = 0; p < source.count; ++p)
        {
            const auto offset = source.offsets[(size_t) p];

            if (offset >= start && (offset < end || lastSubBlock))
            {
                if (target == nullptr)
                    target = &to.add (source.id);

                target->add (offset - start, source.values[(size_t) p]);
            }
        }
    }
}

int countNonZero (const float* samples, int numSamples)
{
    return (int) std::count_if (samples, samples + numSamples, [] (float x)
                                { return x != 0.0f; });
}

std::string firstDifference (const float* tested, const float* reference, int numSamples, int blockStart)
{
    if (std::memcmp (tested, reference, sizeof (float) * (size_t) numSamples) == 0)
        return {};

    for (int i = 0; i < numSamples; ++i)
    {
        if (std::memcmp (tested + i, reference + i, sizeof (float)) != 0)
        {
            std::ostringstream text;
            text.precision (9);
            text << "sample " << blockStart + i << ": " << tested[i] << " instead of " << reference[i];
            return text.str();
        }
    }

    return {};
}

// One instance set up as the case says takes the host's blocks; a second, set up for the sub-block
// size, takes the same audio and changes in sub-blocks no longer than that, as a host keeping its
// promise would send them. `afterBlock` sees each of the first instance's blocks.
struct SideBySide
{
    SideBySide (const LongBlockCase& c, Automation automationToUse)
        : testCase (c),
          automation (std::move (automationToUse)),
          tested (module.factory, HostSetup { c.numChannels, c.promises, c.processMode }),
          reference (module.factory, HostSetup { c.numChannels, { c.subBlockLength }, c.processMode }),
          hostBlock (c.numChannels, std::max (1, *std::max_element (c.blocks.begin(), c.blocks.end())), c.processMode, c.inPlace),
          subBlock (c.numChannels, c.subBlockLength, c.processMode, c.inPlace)
    {
    }

    void run (const std::function<void (int k, const HostBlock&)>& afterBlock = {})
    {
        ASSERT_TRUE (tested.ready && reference.ready);
        const ParameterIds ids (tested);

        for (int k = 0; k < (int) testCase.blocks.size(); ++k)
        {
            const auto n = testCase.blocks[(size_t) k];
            const auto blockStart = hostBlock.position;
            hostBlock.fill (n);
            automation (hostBlock.changes, ids, k, n);

            tresult result = kResultFalse;
            {
                RealtimeGuard guard;
                result = tested.processor->process (hostBlock.data);
                heapCalls += guard.getHeapCalls();
            }

            ASSERT_EQ (result, kResultTrue) << "block " << k;

            if (afterBlock)
                afterBlock (k, hostBlock);

            for (size_t c = 0; c < (size_t) testCase.numChannels; ++c)
                audibleSamples += countNonZero (hostBlock.outputChannel (c), n);

            for (int start = 0; start == 0 || start < n; start += testCase.subBlockLength)
            {
                const auto length = std::min (testCase.subBlockLength, n - start);
                subBlock.fill (length);
                copySubBlock (subBlock.changes, hostBlock.changes, start, start + length, start + length >= n);
                ASSERT_EQ (reference.processor->process (subBlock.data), kResultTrue);

                for (size_t c = 0; c < (size_t) testCase.numChannels; ++c)
                {
                    const auto difference = firstDifference (hostBlock.outputChannel (c) + start, subBlock.outputChannel (c), length, (int) blockStart + start);
                    ASSERT_TRUE (difference.empty()) << "block " << k << ", channel " << c << ", " << difference;
                }
            }
        }

        EXPECT_GT (audibleSamples, 0); // the comparison is not between two silences
        EXPECT_EQ (tested.processor->getLatencySamples(), reference.processor->getLatencySamples());

        if (RealtimeGuard::isAvailable())
        {
            EXPECT_EQ (heapCalls, 0);
        }
    }

    const LongBlockCase& testCase;
    Automation automation;
    OpenModule module;
    Instance tested, reference;
    HostBlock hostBlock, subBlock;
    int heapCalls = 0, audibleSamples = 0;
};

class HostedLongBlocks : public ::testing::TestWithParam<LongBlockCase>
{
};
} // namespace

TEST_P (HostedLongBlocks, AreProcessedAsTheSameAudioInBlocksNoLongerThanThePromise)
{
    SideBySide sides (GetParam(), automateKnobsAndTypes);
    sides.run();
}

INSTANTIATE_TEST_SUITE_P (Promises, HostedLongBlocks, ::testing::ValuesIn (longBlockCases), caseName);

TEST (HostedLongBlock, BypassedPassesTheInputThroughItsLatency)
{
    // Bypass switched on in the middle of the first block, left on through the second and switched
    // off in the middle of the third.
    const auto automateBypass = [] (FixedChanges& changes, const ParameterIds& ids, int k, int n)
    {
        if (k != 1)
            changes.add (ids.bypass).add (n / 2 + k, k == 0 ? 1.0 : 0.0);
    };

    const LongBlockCase c { "Bypassed", { 64 }, 64, { 16384, 16384, 16384 }, 2, false, offline };
    SideBySide sides (c, automateBypass);
    ASSERT_TRUE (sides.tested.ready);

    const auto latency = (int) sides.tested.processor->getLatencySamples();
    EXPECT_GT (latency, 0); // 2x oversampling at 48 kHz

    int mismatches = 0;

    // The second block, bypassed throughout, is its input held back by the latency.
    const auto checkBypassedBlock = [&] (int k, const HostBlock& block)
    {
        if (k != 1)
            return;

        const auto start = block.position - block.data.numSamples;

        for (size_t ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block.data.numSamples; ++i)
                mismatches += block.outputChannel (ch)[i] == HostBlock::signal (start + i - latency, ch) ? 0 : 1;
    };

    sides.run (checkBypassedBlock);
    EXPECT_EQ (mismatches, 0);
}
