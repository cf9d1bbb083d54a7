#pragma once

#include "ConnectedModule.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <array>
#include <cmath>
#include <initializer_list>
#include <vector>

// The built module driven through the plain VST3 interfaces, with no framework hosting in between:
// the test makes every call a host makes, in its order, with its own buffers.
namespace DirectHost
{
using namespace Steinberg;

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

// One parameter's points for one block, in fixed storage.
struct PointQueue final : public Uncounted<Vst::IParamValueQueue>
{
    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return count; }

    tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& result) override
    {
        if (index < 0 || index >= count)
            return kResultFalse;

        sampleOffset = offsets[(size_t) index];
        result = values[(size_t) index];
        return kResultTrue;
    }

    tresult PLUGIN_API addPoint (int32, Vst::ParamValue, int32&) override { return kResultFalse; }

    void add (int32 offset, Vst::ParamValue value)
    {
        offsets[(size_t) count] = offset;
        values[(size_t) count] = value;
        ++count;
    }

    Vst::ParamID id = 0;
    std::array<int32, 4> offsets {};
    std::array<Vst::ParamValue, 4> values {};
    int32 count = 0;
};

struct FixedChanges final : public Uncounted<Vst::IParameterChanges>
{
    int32 PLUGIN_API getParameterCount() override { return count; }
    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override { return index >= 0 && index < count ? &queues[(size_t) index] : nullptr; }
    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID&, int32&) override { return nullptr; }

    // A new empty queue for the parameter.
    PointQueue& add (Vst::ParamID id)
    {
        auto& queue = queues[(size_t) count++];
        queue.id = id;
        queue.count = 0;
        return queue;
    }

    std::array<PointQueue, 8> queues;
    int32 count = 0;
};

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

// How the host sets an instance up: its layout, the largest block it promises (each value one
// setupProcessing call, in order) and the processing mode.
struct HostSetup
{
    int numChannels = 2;
    std::vector<int32> promises { 512 };
    int32 processMode = Vst::kRealtime;
    double sampleRate = 48000.0;
};

// One connected audio module and controller from the module's factory, set up and processing.
struct Instance
{
    Instance (IPluginFactory* factory, const HostSetup& setup)
        : parts (factory), component (parts.component), controller (parts.controller)
    {
        if (! parts.connected)
            return;

        processor = queryFrom<Vst::IAudioProcessor> (component);

        if (processor == nullptr)
            return;

        Vst::SpeakerArrangement arrangement = setup.numChannels == 1 ? Vst::SpeakerArr::kMono : Vst::SpeakerArr::kStereo;

        if (processor->setBusArrangements (&arrangement, 1, &arrangement, 1) != kResultTrue)
            return;

        for (auto promise : setup.promises)
        {
            Vst::ProcessSetup processSetup { setup.processMode, Vst::kSample32, promise, setup.sampleRate };

            if (processor->setupProcessing (processSetup) != kResultTrue)
                return;
        }

        ready = component->activateBus (Vst::kAudio, Vst::kInput, 0, true) == kResultOk
                && component->activateBus (Vst::kAudio, Vst::kOutput, 0, true) == kResultOk
                && component->setActive (true) == kResultOk
                && processor->setProcessing (true) == kResultOk;
    }

    ~Instance()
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

    ConnectedParts parts;
    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    bool ready = false;

    JUCE_DECLARE_NON_COPYABLE (Instance)
};

// A host's block: one bus in and one out of up to `capacity` samples (the same buffers when the
// host processes in place), a transport and room for parameter changes.
struct HostBlock
{
    HostBlock (int numChannels, int capacity, int32 processMode = Vst::kRealtime, bool inPlace = false)
        : input ((size_t) numChannels, std::vector<float> ((size_t) capacity)),
          output ((size_t) numChannels, std::vector<float> ((size_t) capacity))
    {
        for (size_t c = 0; c < (size_t) numChannels; ++c)
        {
            inputPointers.push_back (input[c].data());
            outputPointers.push_back (inPlace ? input[c].data() : output[c].data());
        }

        inputBus.numChannels = numChannels;
        inputBus.channelBuffers32 = inputPointers.data();
        outputBus.numChannels = numChannels;
        outputBus.channelBuffers32 = outputPointers.data();

        context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid;
        context.sampleRate = 48000.0;
        context.tempo = 120.0;

        data.processMode = processMode;
        data.symbolicSampleSize = Vst::kSample32;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inputBus;
        data.outputs = &outputBus;
        data.inputParameterChanges = &changes;
        data.processContext = &context;
    }

    // A sine of a tenth of full scale on the first channel, inverted on the second.
    static float signal (int64 position, size_t channel)
    {
        const auto sample = 0.1f * (float) std::sin (0.0575 * (double) position);
        return channel == 0 ? sample : -sample;
    }

    // The next numSamples of the signal, continuing from the last block; no parameter changes yet.
    void fill (int numSamples)
    {
        for (int i = 0; i < numSamples; ++i, ++position)
            for (size_t c = 0; c < input.size(); ++c)
                input[c][(size_t) i] = signal (position, c);

        data.numSamples = numSamples;
        context.projectTimeSamples = position;
        changes.count = 0;
    }

    const float* outputChannel (size_t channel) const { return outputPointers[channel]; }

    bool outputIsFinite (int numSamples) const
    {
        for (size_t c = 0; c < outputPointers.size(); ++c)
            for (int i = 0; i < numSamples; ++i)
                if (! std::isfinite (outputPointers[c][i]))
                    return false;

        return true;
    }

    std::vector<std::vector<float>> input, output;
    std::vector<float*> inputPointers, outputPointers;
    Vst::AudioBusBuffers inputBus {}, outputBus {};
    Vst::ProcessContext context {};
    FixedChanges changes;
    Vst::ProcessData data {};
    int64 position = 0;

    JUCE_DECLARE_NON_COPYABLE (HostBlock)
};
} // namespace DirectHost
