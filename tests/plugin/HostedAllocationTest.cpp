#include "ConnectedModule.h"
#include "RealtimeGuard.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <array>
#include <vector>

// The built module driven through the plain VST3 interfaces, as a host's audio thread drives it:
// the heap calls are counted inside the host's process call, wrapper included. The counting
// replacements live in this test binary; the module's heap calls resolve to them as well.
namespace
{
using namespace Steinberg;

constexpr int maxBlock = 512;
constexpr double sampleRate = 48000.0;

// Stack objects handed to the module for the length of a call: no reference counting. The SDK's
// interfaces are released through their own methods, never deleted through a base pointer.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wnon-virtual-dtor")

template <typename Interface>
struct Uncounted : public Interface
{
    tresult PLUGIN_API queryInterface (const TUID, void** object) override
    {
        *object = nullptr;
        return kNoInterface;
    }

    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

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

// One point per parameter and block, in fixed storage.
struct OnePointQueue final : public Uncounted<Vst::IParamValueQueue>
{
    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return 1; }

    tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& result) override
    {
        if (index != 0)
            return kResultFalse;

        sampleOffset = 0;
        result = value;
        return kResultTrue;
    }

    tresult PLUGIN_API addPoint (int32, Vst::ParamValue, int32&) override { return kResultFalse; }

    Vst::ParamID id = 0;
    double value = 0.0;
};

struct FixedChanges final : public Uncounted<Vst::IParameterChanges>
{
    int32 PLUGIN_API getParameterCount() override { return count; }
    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override { return index < count ? &queues[(size_t) index] : nullptr; }
    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID&, int32&) override { return nullptr; }

    std::array<OnePointQueue, 4> queues;
    int32 count = 0;
};

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

// Loads the module and makes one connected audio module and controller, set up for stereo
// 32-bit blocks in real time.
struct HostedModule
{
    HostedModule()
    {
        if (! parts.connected)
            return;

        component = parts.component;
        controller = parts.controller;
        processor = queryFrom<Vst::IAudioProcessor> (component);

        if (processor == nullptr)
            return;

        Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo;
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, maxBlock, sampleRate };

        ready = processor->setBusArrangements (&stereo, 1, &stereo, 1) == kResultTrue
                && processor->setupProcessing (setup) == kResultTrue
                && component->activateBus (Vst::kAudio, Vst::kInput, 0, true) == kResultOk
                && component->activateBus (Vst::kAudio, Vst::kOutput, 0, true) == kResultOk
                && component->setActive (true) == kResultOk
                && processor->setProcessing (true) == kResultOk;
    }

    ~HostedModule()
    {
        if (ready)
        {
            processor->setProcessing (false);
            component->setActive (false);
        }

        if (processor != nullptr)
            processor->release();
    }

    Vst::ParamID parameterId (const char* title) const
    {
        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info;

            if (controller->getParameterInfo (i, info) == kResultOk && juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (info.title))) == title)
                return info.id;
        }

        ADD_FAILURE() << "no parameter " << title;
        return 0;
    }

    ConnectedModule parts;
    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    bool ready = false;
};

// A host's block: stereo buffers of the largest size, a transport and room for parameter changes.
struct HostBlock
{
    HostBlock()
    {
        for (size_t c = 0; c < 2; ++c)
        {
            inputPointers[c] = input[c].data();
            outputPointers[c] = output[c].data();
        }

        inputBus.numChannels = 2;
        inputBus.channelBuffers32 = inputPointers.data();
        outputBus.numChannels = 2;
        outputBus.channelBuffers32 = outputPointers.data();

        context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid;
        context.sampleRate = sampleRate;
        context.tempo = 120.0;

        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inputBus;
        data.outputs = &outputBus;
        data.inputParameterChanges = &changes;
        data.processContext = &context;
    }

    // A sine of a tenth of full scale, continuing from block to block.
    void fill (int numSamples)
    {
        for (int i = 0; i < numSamples; ++i, ++position)
        {
            const auto sample = 0.1f * (float) std::sin (0.0575 * (double) position);
            input[0][(size_t) i] = sample;
            input[1][(size_t) i] = -sample;
        }

        data.numSamples = numSamples;
        context.projectTimeSamples = position;
    }

    bool outputIsFinite (int numSamples) const
    {
        for (const auto& channel : output)
            for (int i = 0; i < numSamples; ++i)
                if (! std::isfinite (channel[(size_t) i]))
                    return false;

        return true;
    }

    std::array<std::array<float, maxBlock>, 2> input {}, output {};
    std::array<float*, 2> inputPointers {}, outputPointers {};
    Vst::AudioBusBuffers inputBus {}, outputBus {};
    Vst::ProcessContext context {};
    FixedChanges changes;
    Vst::ProcessData data {};
    int64 position = 0;
};
} // namespace

TEST (HostedAllocation, TheCounterSeesTheModulesOwnHeapCalls)
{
    if (! RealtimeGuard::isAvailable())
        GTEST_SKIP() << "allocation counting is not available in sanitizer builds";

    HostedModule module;
    ASSERT_TRUE (module.ready);

    // Writing the state serialises the parameter tree inside the module: its heap calls, not ours.
    ReservedStream stream;
    int heapCalls = 0;
    tresult result = kResultFalse;
    {
        RealtimeGuard guard;
        result = module.component->getState (&stream);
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

    HostedModule module;
    ASSERT_TRUE (module.ready);

    // Knobs and switches a host automates while playing, the type switches included.
    const Vst::ParamID automated[] { module.parameterId ("Drive"), module.parameterId ("Lo-Fi"), module.parameterId ("Mid Filter"), module.parameterId ("Type C"), module.parameterId ("Drive On/Off"), module.parameterId ("Lofi On/Off") };

    HostBlock block;

    // The first blocks after activation may settle what the processor prepared lazily.
    for (int i = 0; i < 16; ++i)
    {
        block.fill (maxBlock);
        ASSERT_EQ (module.processor->process (block.data), kResultTrue);
    }

    const int sizes[] { 512, 1, 75, 256, 0, 32, 511, 64 };
    int heapCalls = 0, failedCalls = 0, blocksWithNonFinite = 0;

    for (int i = 0; i < 1000; ++i)
    {
        const auto numSamples = sizes[(size_t) i % std::size (sizes)];
        block.fill (numSamples);

        // Every fourth block moves two parameters; the switches flip every so often.
        block.changes.count = 0;

        if (i % 4 == 0)
        {
            for (size_t k = 0; k < 2; ++k)
            {
                auto& queue = block.changes.queues[k];
                queue.id = automated[((size_t) i / 4 + k * 3) % std::size (automated)];
                queue.value = (double) ((i * 37 + (int) k * 11) % 100) / 100.0;
            }

            block.changes.count = 2;
        }

        tresult result = kResultFalse;
        {
            RealtimeGuard guard;
            result = module.processor->process (block.data);
            heapCalls += guard.getHeapCalls();
        }

        failedCalls += result != kResultTrue ? 1 : 0;
        blocksWithNonFinite += block.outputIsFinite (numSamples) ? 0 : 1;
    }

    EXPECT_EQ (heapCalls, 0);
    EXPECT_EQ (failedCalls, 0);
    EXPECT_EQ (blocksWithNonFinite, 0);
}
