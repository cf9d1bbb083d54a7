#include "DirectHost.h"
#include "RealtimeGuard.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <pluginterfaces/base/ibstream.h>

#include <vector>

// The built module driven through the plain VST3 interfaces, as a host's audio thread drives it:
// the heap calls are counted inside the host's process call, wrapper included. The counting
// replacements live in this test binary; the module's heap calls resolve to them as well.
namespace
{
using namespace DirectHost;

constexpr int maxBlock = 512;

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wnon-virtual-dtor")

// A state stream with its room reserved beforehand, so writing to it never allocates.
struct ReservedStream final : public Uncounted<IBStream>
{
    ReservedStream() { bytes.reserve (1 << 20); }

    tresult PLUGIN_API read (void*, int32, int32* numBytesRead) override
    {
        if (numBytesRead != nullptr)
            *numBytesRead = 0;

        return kResultFalse;
    }

    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        if (bytes.size() + (size_t) numBytes > bytes.capacity())
            return kResultFalse;

        bytes.insert (bytes.end(), static_cast<char*> (buffer), static_cast<char*> (buffer) + numBytes);

        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;

        return kResultOk;
    }

    tresult PLUGIN_API seek (int64, int32, int64*) override { return kResultFalse; }

    tresult PLUGIN_API tell (int64* position) override
    {
        *position = (int64) bytes.size();
        return kResultOk;
    }

    std::vector<char> bytes;
};

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
} // namespace

TEST (HostedAllocation, TheCounterSeesTheModulesOwnHeapCalls)
{
    if (! RealtimeGuard::isAvailable())
        GTEST_SKIP() << "allocation counting is not available in sanitizer builds";

    OpenModule module;
    Instance instance (module.factory, HostSetup {});
    ASSERT_TRUE (instance.ready);

    // Writing the state serialises the parameter tree inside the module: its heap calls, not ours.
    ReservedStream stream;
    int heapCalls = 0;
    tresult result = kResultFalse;
    {
        RealtimeGuard guard;
        result = instance.component->getState (&stream);
        heapCalls = guard.getHeapCalls();
    }

    ASSERT_EQ (result, kResultOk);
    EXPECT_FALSE (stream.bytes.empty());
    EXPECT_GT (heapCalls, 0);
}

TEST (HostedAllocation, TheHostsProcessCallNeverTouchesTheHeap)
{
    if (! RealtimeGuard::isAvailable())
        GTEST_SKIP() << "allocation counting is not available in sanitizer builds";

    OpenModule module;
    Instance instance (module.factory, HostSetup {});
    ASSERT_TRUE (instance.ready);

    // Knobs and switches a host automates while playing, the type switches included.
    const Vst::ParamID automated[] { instance.parameterId ("Drive"), instance.parameterId ("Lo-Fi"), instance.parameterId ("Mid Filter"), instance.parameterId ("Type C"), instance.parameterId ("Drive On/Off"), instance.parameterId ("Lofi On/Off") };

    HostBlock block (2, maxBlock);

    // The first blocks after activation may settle what the processor prepared lazily.
    for (int i = 0; i < 16; ++i)
    {
        block.fill (maxBlock);
        ASSERT_EQ (instance.processor->process (block.data), kResultTrue);
    }

    const int sizes[] { 512, 1, 75, 256, 0, 32, 511, 64 };
    int heapCalls = 0, failedCalls = 0, blocksWithNonFinite = 0;

    for (int i = 0; i < 1000; ++i)
    {
        const auto numSamples = sizes[(size_t) i % std::size (sizes)];
        block.fill (numSamples);

        // Every fourth block moves two parameters; the switches flip every so often.
        if (i % 4 == 0)
            for (size_t k = 0; k < 2; ++k)
                block.changes.add (automated[((size_t) i / 4 + k * 3) % std::size (automated)]).add (0, (double) ((i * 37 + (int) k * 11) % 100) / 100.0);

        tresult result = kResultFalse;
        {
            RealtimeGuard guard;
            result = instance.processor->process (block.data);
            heapCalls += guard.getHeapCalls();
        }

        failedCalls += result != kResultTrue ? 1 : 0;
        blocksWithNonFinite += block.outputIsFinite (numSamples) ? 0 : 1;
    }

    EXPECT_EQ (heapCalls, 0);
    EXPECT_EQ (failedCalls, 0);
    EXPECT_EQ (blocksWithNonFinite, 0);
}
