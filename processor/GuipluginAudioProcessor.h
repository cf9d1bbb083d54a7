#pragma once

#include "AutoGainTracker.h"
#include "DecibelRampGain.h"
#include "FixedHighPass.h"
#include "GainReductionNeedle.h"
#include "HalfBandOversampler.h"
#include "LatencyDelay.h"
#include "Levels.h"
#include "LoFiLowPass.h"
#include "ModelCatalogue.h"
#include "ParameterIds.h"
#include "RateReducer.h"
#include "RmsWindow.h"
#include "SvfEqSection.h"
#include "models/NeuralModel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>

class ProcessorPresetManager;

//==============================================================================
// The plug-in object: two banks of network slots, the 24 parameters and their state tree, the
// preset manager, the signal-path units and the display values that the window polls.
// Large (the banks live inside it), so it is only ever made on the heap.
class GuipluginAudioProcessor final : public juce::AudioProcessor,
                                      public juce::ValueTree::Listener
{
public:
    GuipluginAudioProcessor();
    ~GuipluginAudioProcessor() override;

    // The banks make the object about 18 MB. Made with new, it comes in new pages from the system
    // (see LargeObjectMemory.h), which hold only zero bytes: the constructor then writes nothing
    // to the model slots but those it loads, and the others never become resident. Made anywhere
    // else, every slot is written with its starting values.
    static void* operator new (std::size_t size);
    static void* operator new (std::size_t size, std::align_val_t alignment);
    static void operator delete (void* memory) noexcept;
    static void operator delete (void* memory, std::align_val_t alignment) noexcept;
    static void* operator new (std::size_t, void* place) noexcept;
    static void operator delete (void*, void*) noexcept {}

    //==============================================================================
    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;

    /** The host's bypass: the input, delayed by the reported latency. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Never registered with a tree, so never called.
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override {}

    //==============================================================================
    juce::AudioProcessorValueTreeState& getValueTreeState() noexcept { return *valueTreeState; }
    ProcessorPresetManager& getPresetManager() noexcept { return *presetManager; }
    void editorClosed() noexcept {}

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    static juce::File getPresetFolder();

    // Points the switch targets (and, when immediately, the running slots) at one slot of each bank.
    void selectModel (int slot, bool immediately);

    //==============================================================================
    // Display values, written by the audio path; the window's widgets poll them through their addresses.
    std::atomic<float> gainReductionDisplay { 0.0f }; // needle value

    std::atomic<float> leftMeterLevels[2] { 0.0f, 0.0f };
    std::atomic<float> rightMeterLevels[2] { 0.0f, 0.0f };

private:
    friend struct ProcessorInspector; // white-box access for the test suites

    // memoryIsZeroed: the object's memory holds only zero bytes, so the slots need not be written.
    explicit GuipluginAudioProcessor (bool memoryIsZeroed);

    void loadModels();

    //==============================================================================
    // The audio path (ProcessorAudio.cpp).
    struct BlockParameters;
    BlockParameters readParameters() const noexcept;
    std::array<const std::atomic<float>*, 24> rawValues() const noexcept; // in the order of rawValueDefaults
    void cacheParameterDefaults();
    void processSubBlock (juce::AudioBuffer<float>& buffer);
    float detectTypeChange (const BlockParameters& parameters) noexcept;
    void applyModelSwitchStep (juce::AudioBuffer<float>& buffer) noexcept;
    void processLoFi (juce::AudioBuffer<float>& buffer, int numChannels) noexcept;
    void processSoftClip (juce::dsp::AudioBlock<float>& block, int numChannels, float dust) noexcept;
    void runNetworks (juce::dsp::AudioBlock<float>& block, float drive) noexcept;
    void processEqualiser (juce::AudioBuffer<float>& buffer, const BlockParameters& parameters, int numChannels) noexcept;
    void updateMeters (const juce::AudioBuffer<float>& buffer) noexcept;
    void updateDisplaysPoweredOff() noexcept;

    //==============================================================================
    std::array<NeuralModel, ModelCatalogue::numSlots> leftModels;
    std::array<NeuralModel, ModelCatalogue::numSlots> rightModels;

    bool modelConditioned = false; // the running network takes the Drive value as second input
    int modelSwitchCountdown = 0; // blocks left in a model switch
    bool modelActive = false;

    // Held around every read and write of the state tree by the host's threads and the preset
    // manager (never by the audio thread); declared first, so that it outlives both users.
    juce::CriticalSection stateLock;
    std::unique_ptr<juce::AudioProcessorValueTreeState> valueTreeState;
    std::unique_ptr<ProcessorPresetManager> presetManager;

    RmsWindow leftMeterWindow, rightMeterWindow; // 300 ms level windows of the two meters

    float (*leftShaper) (float);
    float (*rightShaper) (float);

    NeuralModel* currentLeftModel = nullptr;
    NeuralModel* currentRightModel = nullptr;
    NeuralModel* targetLeftModel = nullptr;
    NeuralModel* targetRightModel = nullptr;

    using FixedFilter = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;
    FixedHighPass highPassFilter; // 10 Hz
    FixedFilter lowPassFilter; // 20 kHz

    juce::dsp::Gain<float> inputTrimGain, outputTrimGain, dryGain, wetGain, outputGain;
    DecibelRampGain driveGain, levelGain; // before and after the networks: their ramps glide in dB

    float loFiMinimumRate = 2000.0f; // Hz

    RateReducer rateReducers[2]; // Lo-Fi sample-and-hold, index = channel

    LoFiLowPass leftLoFiFilter, rightLoFiFilter;
    float loFiDesignCutoff = -1.0f; // Hz, and the rate below: what the Lo-Fi filters' coefficients are for
    double loFiDesignRate = 0.0;

    SvfEqSection lowShelf, highBand, midBell;

    bool typeChanged = true;
    bool typeFlagsSeen = false;
    float lowShelfQ = 0.1f;
    float highBandQ = 0.1f;
    bool lastTypeFlags[ParameterIds::numTypes];

    int oversamplingFactor = 1; // number of 2x stages
    HalfBandOversampler oversampler, dryOversampler;

    bool isPrepared = false;
    int preparedBlockSize = 0; // longer host blocks are processed in sub-blocks of this size
    int preparedChannels = 0; // channels the path's units are made for; any others pass unchanged
    juce::AudioBuffer<float> dryBuffer;

    // Silence standing in for the input of preparation's warm-up blocks, which the automatic gain
    // compares with their output; null for every other block.
    const juce::AudioBuffer<float>* warmUpInput = nullptr;

    LatencyDelay bypassDelay; // the input held back by the latency, for power off and the host's bypass

    juce::SmoothedValue<float> highGainSmoother, midGainSmoother, lowGainSmoother, highFreqSmoother, lowFreqSmoother;

    // Knob values in dB to gains, per block: powers only when a knob moves.
    Levels::LastConversion<Levels::decibelsToGain> inputTrimConversion, outputTrimConversion;
    Levels::LastConversion<Levels::equaliserGain> highGainConversion, midGainConversion, lowGainConversion;
    GainReductionNeedle needle;
    float needleExponent = 2.0f;

    float meanInputRms, meanOutputRms;

    AutoGainTracker autoGain;

    // Raw parameter values in their own units, valid for the processor's life.
    std::atomic<float>* outtrimKnobValue = nullptr;
    std::atomic<float>* intrimKnobValue = nullptr;
    std::atomic<float>* drymixKnobValue = nullptr;
    std::atomic<float>* driveKnobValue = nullptr;
    std::atomic<float>* reduxKnobValue = nullptr;
    std::atomic<float>* sdriveKnobValue = nullptr;
    std::atomic<float>* lfKnobValue = nullptr;
    std::atomic<float>* mfKnobValue = nullptr;
    std::atomic<float>* hfKnobValue = nullptr;
    std::atomic<float>* lfFreqKnobValue = nullptr;
    std::atomic<float>* hfFreqKnobValue = nullptr;
    std::atomic<float>* powerButtonValue = nullptr;
    std::atomic<float>* smButtonValue = nullptr;
    std::atomic<float>* sm2ButtonValue = nullptr;
    std::atomic<float>* agButtonValue = nullptr;
    std::atomic<float>* outPKnobValue = nullptr;
    std::atomic<float>* typeButtonValues[ParameterIds::numTypes] {}; // types A to H

    // Each parameter's effective default in its own units, in the order of readParameters: a
    // value that is not finite is read as this.
    static constexpr int numRawValues = 16 + ParameterIds::numTypes;
    std::array<float, numRawValues> rawValueDefaults {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GuipluginAudioProcessor)
};
