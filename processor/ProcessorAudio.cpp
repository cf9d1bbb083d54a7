// The processor's audio path: preparation, release and the block callback with its stages.

#include "GuipluginAudioProcessor.h"

#include "FixedFilterDesign.h"
#include "Levels.h"
#include "LoFiGrid.h"
#include "SoftClip.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr float fixedHighPassFrequency = 10.0f; // Hz
constexpr double fixedLowPassFrequency = 20000.0; // Hz

// The fixed low-pass's cutoff never passes this share of the sample rate: at 40 kHz and below
// 20 kHz would not lie below half the rate and its coefficients would be unstable.
constexpr double highestCutoffShare = 0.49;

// Used when the host gives no usable largest block size (below 1), as the framework's VST3
// client does until the host sets up processing.
constexpr int fallbackBlockSize = 1024;

constexpr int warmUpSamples = 5000;
constexpr int warmUpChannels = 2; // at most
constexpr int meterWindowMilliseconds = 300;
constexpr float meterScale = 7.0f;

// A window's reading beyond any level of audio, scaled, could pass the largest float.
float meterLevelOf (const RmsWindow& window) noexcept
{
    return std::min (meterScale * window.read(), std::numeric_limits<float>::max());
}

constexpr double equaliserRampSeconds = 0.5;
constexpr double gainRampSeconds = 0.1; // every gain stage but the output
constexpr double outputRampSeconds = 0.3;

constexpr float percent = 100.0f; // the dry/wet knob's unit
constexpr float manualOutputLift = 0.5f; // added to the output knob's gain with automatic gain off

constexpr float midBellFrequency = 1000.0f; // Hz
constexpr float midBellQ = 0.2f;
constexpr float shelfAndHighBandQ = 0.3f;

// Level offset of the level stage in dB by the first type switched on, A to H, then none.
constexpr float typeLevelOffsetsDb[ParameterIds::numTypes + 1] {
    0.972616f, // A
    -9.06994f, // B
    -5.01564f, // C
    -5.54972f, // D
    -3.60681f, // E
    -0.87384f, // F
    -0.787531f, // G
    -5.5622f, // H
    -9.83131f, // none
};

// The twelve-block model switch by countdown value: a gain ramp over the block, or silence.
struct SwitchStep
{
    bool silent;
    float startGain, endGain;
};

constexpr int switchLength = 12; // blocks: four fading out, the swap, three more silent, four fading in

constexpr SwitchStep switchSteps[switchLength + 1] {
    { false, 1.0f, 1.0f }, // 0: no switch running
    { false, 0.75f, 1.0f }, // 1: fade in
    { false, 0.5f, 0.75f }, // 2
    { false, 0.25f, 0.5f }, // 3
    { false, 0.0f, 0.25f }, // 4
    { true, 0.0f, 0.0f }, // 5: silence
    { true, 0.0f, 0.0f }, // 6
    { true, 0.0f, 0.0f }, // 7
    { true, 0.0f, 0.0f }, // 8: swap, then silence
    { false, 0.25f, 0.0f }, // 9: fade out
    { false, 0.5f, 0.25f }, // 10
    { false, 0.75f, 0.5f }, // 11
    { false, 1.0f, 0.75f }, // 12
};

// Preparation starts the switch's last three steps, so the warm-up absorbs a fade-in from 0.25.
constexpr int preparationFadeInSteps = 3;

constexpr int switchSwapStep = 8;

// -1 when no type is on.
int firstTypeOn (const bool (&types)[ParameterIds::numTypes]) noexcept
{
    for (int type = 0; type < ParameterIds::numTypes; ++type)
        if (types[type])
            return type;

    return -1;
}

// Runs one of the framework's processors over the block in place. They expect at least one
// sample (and assert otherwise); an empty block has nothing for them to do.
template <typename Processor>
void processInPlace (Processor& processor, juce::dsp::AudioBlock<float> block) noexcept
{
    if (block.getNumSamples() > 0)
        processor.process (juce::dsp::ProcessContextReplacing<float> (block));
}

// The level answers the drive on the same samples: when only one of the two takes a new target,
// the other's running glide starts again with it, so that both end together and their product
// moves one way.
void setDriveAndLevel (DecibelRampGain& driveGain, float drive, DecibelRampGain& levelGain, float level) noexcept
{
    const auto driveMoves = drive != driveGain.getGainLinear();
    const auto levelMoves = level != levelGain.getGainLinear();

    if (driveMoves && ! levelMoves)
        levelGain.restartRamp();

    if (levelMoves && ! driveMoves)
        driveGain.restartRamp();

    driveGain.setGainLinear (drive);
    levelGain.setGainLinear (level);
}

// A non-finite value would stay in every recursive state it reaches for good.
void replaceNonFinite (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        if (! std::isfinite (samples[i]))
            samples[i] = 0.0f;
}

// No real signal comes near this input level (+60 dBFS; hot mixes reach +20 to +40 dBFS). A
// sample beyond it is taken as silence, as a non-finite one is: the recursive states it would
// charge (the 10 Hz high-pass above all) would hold its trace for seconds. Up to it, input is
// signal, and a burst's trace falls as fast as the high-pass lets it: at the default settings,
// 50 ms after a burst at the bound at most an eighth of the bound is left.
constexpr float largestInputLevel = 1000.0f;

void replaceBeyondLargestInput (float* samples, int numSamples) noexcept
{
    // Not a number fails the comparison too.
    for (int i = 0; i < numSamples; ++i)
        if (! (std::abs (samples[i]) <= largestInputLevel))
            samples[i] = 0.0f;
}
} // namespace

//==============================================================================
struct GuipluginAudioProcessor::BlockParameters
{
    float outputTrimDb, inputTrimDb, dryMix, drive, lowFiAmount, dust;
    float lowGainDb, midGainDb, highGainDb, lowFrequency, highFrequency, outputKnob;
    bool powerOn, clipperOn, loFiOn, autoGainOn;
    bool types[ParameterIds::numTypes];
};

std::array<const std::atomic<float>*, GuipluginAudioProcessor::numRawValues> GuipluginAudioProcessor::rawValues() const noexcept
{
    static_assert (ParameterIds::numTypes == 8);
    return { outtrimKnobValue, intrimKnobValue, drymixKnobValue, driveKnobValue, reduxKnobValue, sdriveKnobValue, lfKnobValue, mfKnobValue, hfKnobValue, lfFreqKnobValue, hfFreqKnobValue, powerButtonValue, smButtonValue, sm2ButtonValue, agButtonValue, outPKnobValue, typeButtonValues[0], typeButtonValues[1], typeButtonValues[2], typeButtonValues[3], typeButtonValues[4], typeButtonValues[5], typeButtonValues[6], typeButtonValues[7] };
}

GuipluginAudioProcessor::BlockParameters GuipluginAudioProcessor::readParameters() const noexcept
{
    const auto values = rawValues();

    // A value that is not finite (a damaged state can carry one) reads as the parameter's default.
    float v[numRawValues];

    for (int i = 0; i < numRawValues; ++i)
    {
        const auto value = values[(size_t) i]->load();
        v[i] = std::isfinite (value) ? value : rawValueDefaults[(size_t) i];
    }

    BlockParameters p;
    p.outputTrimDb = v[0];
    p.inputTrimDb = v[1];
    p.dryMix = v[2];
    p.drive = v[3];
    p.lowFiAmount = v[4];
    p.dust = v[5];
    p.lowGainDb = v[6];
    p.midGainDb = v[7];
    p.highGainDb = v[8];
    p.lowFrequency = v[9];
    p.highFrequency = v[10];
    p.powerOn = v[11] != 0.0f;
    p.clipperOn = v[12] != 0.0f;
    p.loFiOn = v[13] != 0.0f;
    p.autoGainOn = v[14] != 0.0f;
    p.outputKnob = v[15];

    for (int type = 0; type < ParameterIds::numTypes; ++type)
        p.types[type] = v[16 + type] != 0.0f;

    return p;
}

void GuipluginAudioProcessor::cacheParameterDefaults()
{
    const auto values = rawValues();

    for (auto* parameter : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            for (int i = 0; i < numRawValues; ++i)
                if (valueTreeState->getRawParameterValue (ranged->paramID) == values[(size_t) i])
                    rawValueDefaults[(size_t) i] = ranged->convertFrom0to1 (ranged->getDefaultValue());
}

//==============================================================================
void GuipluginAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // Nothing can be designed for a rate that is not a positive number: stay unprepared, so that
    // blocks pass unchanged until a usable preparation.
    if (! (sampleRate > 0.0 && std::isfinite (sampleRate)))
    {
        isPrepared = false;
        return;
    }

    const auto largestBlockSize = maximumExpectedSamplesPerBlock >= 1 ? maximumExpectedSamplesPerBlock : fallbackBlockSize;
    const auto numOutputs = getTotalNumOutputChannels();

    *lowPassFilter.state = FixedFilterDesign::lowPass (sampleRate, static_cast<float> (std::min (fixedLowPassFrequency, highestCutoffShare * sampleRate)));

    const juce::dsp::ProcessSpec processSpec { sampleRate, static_cast<juce::uint32> (largestBlockSize), static_cast<juce::uint32> (numOutputs) };
    highPassFilter.prepare (FixedFilterDesign::highPass (sampleRate, fixedHighPassFrequency), numOutputs);
    lowPassFilter.prepare (processSpec);

    for (auto& reducer : rateReducers)
        reducer.prepare (processSpec);

    leftLoFiFilter.reset();
    rightLoFiFilter.reset();
    loFiDesignCutoff = -1.0f; // the first block designs the Lo-Fi low-pass

    leftShaper = softClip;
    rightShaper = softClip;

    gainReductionDisplay.exchange (needle.prepare (sampleRate));

    oversamplingFactor = (sampleRate == 44100.0 || sampleRate == 48000.0) ? 1 : 0;

    // The first type switched on chooses the networks at once, without a switch.
    cacheParameterDefaults();
    const auto firstType = firstTypeOn (readParameters().types);

    if (firstType >= 0)
        selectModel (ModelCatalogue::firstTypeSlot + firstType, true);

    for (auto* sampler : { &oversampler, &dryOversampler })
        sampler->prepare (numOutputs, oversamplingFactor, largestBlockSize);

    lowShelf.prepareShelf (processSpec);
    highBand.prepareBell (processSpec);
    midBell.prepareBell (processSpec);

    leftMeterWindow.prepare (static_cast<float> (sampleRate), static_cast<float> (largestBlockSize), meterWindowMilliseconds);
    rightMeterWindow.prepare (static_cast<float> (sampleRate), static_cast<float> (largestBlockSize), meterWindowMilliseconds);

    const std::pair<juce::dsp::Gain<float>*, double> gainRamps[] {
        { &inputTrimGain, gainRampSeconds },
        { &outputTrimGain, gainRampSeconds },
        { &dryGain, gainRampSeconds },
        { &wetGain, gainRampSeconds },
        { &outputGain, outputRampSeconds },
    };

    for (auto [gain, seconds] : gainRamps)
    {
        gain->prepare (processSpec);
        gain->setRampDurationSeconds (seconds);
    }

    // The drive and the level that compensates it ramp over the same time, so that their opposite
    // glides cancel at every sample.
    for (auto* gain : { &driveGain, &levelGain })
    {
        gain->prepare (processSpec);
        gain->setRampDurationSeconds (gainRampSeconds);
    }

    dryBuffer.setSize (numOutputs, largestBlockSize);

    for (auto* model : { currentLeftModel, currentRightModel })
        if (model != nullptr)
            model->reset();

    const auto latency = static_cast<int> (oversampler.getLatencyInSamples());
    setLatencySamples (latency);
    bypassDelay.prepare (numOutputs, latency);

    // The level meets the samples that the drive ramped the oversamplers' latency before.
    levelGain.setStartDelaySamples (latency);

    for (auto* smoother : { &highGainSmoother, &midGainSmoother, &lowGainSmoother, &highFreqSmoother, &lowFreqSmoother })
        smoother->reset (sampleRate, equaliserRampSeconds);

    lowShelf.reset();
    highBand.reset();
    midBell.reset();

    // A tracker that huge levels or a damaged value have left without a finite state starts afresh.
    if (! autoGain.hasFiniteState())
        autoGain.reset();

    preparedBlockSize = largestBlockSize;
    preparedChannels = numOutputs;
    isPrepared = true;
    modelSwitchCountdown = preparationFadeInSteps;

    // Primes every state of the path with silence; the current parameters decide the path taken.
    // The automatic gain compares each warm-up block's output with silence.
    juce::AudioBuffer<float> warmUpBlock (std::min (getTotalNumInputChannels(), warmUpChannels), largestBlockSize);
    juce::AudioBuffer<float> silence (warmUpBlock.getNumChannels(), largestBlockSize);
    silence.clear();
    juce::MidiBuffer noMidi;
    warmUpInput = &silence;

    for (int samplesDone = 0; samplesDone < warmUpSamples; samplesDone += largestBlockSize)
    {
        warmUpBlock.clear();
        processBlock (warmUpBlock, noMidi);
    }

    warmUpInput = nullptr;
}

void GuipluginAudioProcessor::releaseResources()
{
    lowShelf.reset();
    highBand.reset();
    midBell.reset();

    // The next preparation starts every equaliser glide from 1.
    for (auto* smoother : { &highGainSmoother, &midGainSmoother, &lowGainSmoother, &highFreqSmoother, &lowFreqSmoother })
    {
        smoother->reset (1);
        smoother->setTargetValue (1.0f);
    }

    highPassFilter.reset();
    lowPassFilter.reset();

    gainReductionDisplay.exchange (needle.park());

    leftLoFiFilter.reset();
    rightLoFiFilter.reset();

    isPrepared = false;
}

//==============================================================================
void GuipluginAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (! isPrepared)
        return;

    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();

    for (auto channel = getTotalNumInputChannels(); channel < std::min (getTotalNumOutputChannels(), buffer.getNumChannels()); ++channel)
        buffer.clear (channel, 0, numSamples);

    if (numSamples <= preparedBlockSize)
    {
        processSubBlock (buffer);
        return;
    }

    // Longer than prepared (hosts do send such blocks): run the whole path over sub-blocks of the
    // prepared size, as if the host had sent them one by one. Per-block state (switch steps,
    // needle steps, meter slots, automatic-gain counts) then keeps its timing in samples.
    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        juce::AudioBuffer<float> subBlock (buffer.getArrayOfWritePointers(),
                                           buffer.getNumChannels(),
                                           start,
                                           std::min (preparedBlockSize, numSamples - start));
        processSubBlock (subBlock);
    }
}

void GuipluginAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    for (auto channel = getMainBusNumInputChannels(); channel < std::min (getTotalNumOutputChannels(), buffer.getNumChannels()); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    // Unprepared, the latency the host knows is the last one reported, and there is no line to
    // hold the input back: it passes as it is.
    if (isPrepared)
        bypassDelay.process (buffer);
}

void GuipluginAudioProcessor::processSubBlock (juce::AudioBuffer<float>& buffer)
{
    const auto p = readParameters();
    const auto sampleRate = getSampleRate();
    const auto numSamples = buffer.getNumSamples();

    const auto inputGain = inputTrimConversion (p.inputTrimDb);
    const auto mix = p.dryMix / percent;
    const auto outputKnobGain = p.autoGainOn ? p.outputKnob : p.outputKnob + manualOutputLift;
    const auto loFiRate = std::min (sampleRate, (sampleRate - static_cast<double> (loFiMinimumRate)) * (1.0 - static_cast<double> (p.lowFiAmount)) + static_cast<double> (loFiMinimumRate));
    const auto loFiCutoff = static_cast<float> (static_cast<int32_t> (std::nearbyint (loFiRate)) / 3);

    needleExponent = GainReductionNeedle::exponentFor (p.drive, inputGain);

    // Lo-Fi set-up runs in every prepared block, whatever the switches. The coefficients are
    // rewritten in place: the audio thread allocates nothing.
    for (auto& reducer : rateReducers)
        reducer.setRate (std::nearbyint (std::max (loFiRate, 1.0)));

    // Designed again only when the cutoff moves: the same cutoff gives the same coefficients.
    if (loFiCutoff != loFiDesignCutoff || sampleRate != loFiDesignRate)
    {
        const auto loFiCoefficients = juce::dsp::IIR::ArrayCoefficients<float>::makeFirstOrderLowPass (sampleRate, loFiCutoff);
        *leftLoFiFilter.coefficients = loFiCoefficients;
        *rightLoFiFilter.coefficients = loFiCoefficients;
        loFiDesignCutoff = loFiCutoff;
        loFiDesignRate = sampleRate;
    }

    // Power off passes the input held back by the latency, as the powered path does; powered
    // blocks feed the lines, so a switch shows the delayed input at once.
    if (! p.powerOn)
    {
        bypassDelay.process (buffer);
        updateDisplaysPoweredOff();
        return;
    }

    bypassDelay.push (buffer);

    const auto typeOffsetDb = detectTypeChange (p);

    // Input that is not finite or beyond any real level is taken as silence, before any state of
    // the path can hold it.
    if (! buffer.hasBeenCleared())
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            replaceBeyondLargestInput (buffer.getWritePointer (channel), numSamples);

    // The block's own samples, without a copy: the automatic gain compares a host block with
    // itself (a warm-up block with silence). Taken through the read pointers, which leave the
    // block's cleared mark alone.
    const juce::AudioBuffer<float> inputView (const_cast<float* const*> (buffer.getArrayOfReadPointers()), buffer.getNumChannels(), numSamples);

    // Only the channels the units were prepared for: a layout widened without a new preparation
    // leaves its new channels as they came until the next one.
    const auto numChannels = std::min (buffer.getNumChannels(), preparedChannels);

    // The dry copy, in the memory preparation sized.
    dryBuffer.setSize (numChannels, numSamples, false, false, true);

    if (buffer.hasBeenCleared())
        dryBuffer.clear();
    else
        for (int channel = 0; channel < numChannels; ++channel)
            dryBuffer.copyFrom (channel, 0, buffer, channel, 0, numSamples);

    // The level is set with the drive, before the tracker's update of this block: an update
    // reaches it one block later, when the drive can start again with it.
    setDriveAndLevel (driveGain, p.drive, levelGain, autoGain.getLevel (typeOffsetDb, p.drive, p.autoGainOn));
    inputTrimGain.setGainLinear (inputGain); // the same conversion as setGainDecibels

    auto block = juce::dsp::AudioBlock<float> (buffer).getSubsetChannelBlock (0, static_cast<size_t> (numChannels));
    processInPlace (inputTrimGain, block);
    processInPlace (driveGain, block);

    meanInputRms = Levels::meanRms (buffer, getTotalNumInputChannels(), getTotalNumInputChannels());

    // Channels 0 and 1 of a stereo layout, channel 0 of a mono one.
    const auto pathChannels = std::min (numChannels, 2);

    if (p.loFiOn)
        processLoFi (buffer, pathChannels);

    // An empty block has nothing to oversample: the oversamplers are not asked for it.
    if (numSamples > 0)
    {
        auto oversampledBlock = oversampler.processSamplesUp (block);
        auto dryBlock = juce::dsp::AudioBlock<float> (dryBuffer).getSubsetChannelBlock (0, static_cast<size_t> (std::min (dryBuffer.getNumChannels(), numChannels)));
        dryOversampler.processSamplesUp (dryBlock);

        if (p.clipperOn && oversampledBlock.getNumSamples() > 0)
            processSoftClip (oversampledBlock, pathChannels, p.dust);

        if (modelActive)
            runNetworks (oversampledBlock, p.drive);

        oversampler.processSamplesDown (block);
        dryOversampler.processSamplesDown (dryBlock);
    }

    highPassFilter.process (block);
    processInPlace (lowPassFilter, block);

    meanOutputRms = Levels::meanRms (buffer, getTotalNumInputChannels(), getTotalNumInputChannels());
    gainReductionDisplay.exchange (needle.update (meanInputRms, meanOutputRms, needleExponent, gainReductionDisplay.load(), sampleRate));

    processEqualiser (buffer, p, pathChannels);

    applyModelSwitchStep (buffer);

    autoGain.update (warmUpInput != nullptr ? *warmUpInput : inputView, buffer);

    dryGain.setGainLinear (1.0f - mix);
    outputGain.setGainLinear (outputKnobGain);
    wetGain.setGainLinear (mix);
    outputTrimGain.setGainLinear (outputTrimConversion (p.outputTrimDb)); // as setGainDecibels

    processInPlace (wetGain, block);
    processInPlace (outputGain, block);
    processInPlace (levelGain, block);
    processInPlace (dryGain, juce::dsp::AudioBlock<float> (dryBuffer));

    for (int channel = 0; channel < std::min (numChannels, dryBuffer.getNumChannels()); ++channel)
        juce::FloatVectorOperations::add (buffer.getWritePointer (channel), dryBuffer.getReadPointer (channel), std::min (numSamples, dryBuffer.getNumSamples()));

    processInPlace (outputTrimGain, block);

    updateMeters (buffer);
}

//==============================================================================
void GuipluginAudioProcessor::selectModel (int slot, bool immediately)
{
    jassert (juce::isPositiveAndBelow (slot, ModelCatalogue::numSlots));

    targetLeftModel = &leftModels[(size_t) slot];
    targetRightModel = &rightModels[(size_t) slot];

    if (immediately)
    {
        currentLeftModel = targetLeftModel;
        currentRightModel = targetRightModel;
        modelConditioned = currentLeftModel->getInputSize() > 1;
        modelSwitchCountdown = 0;
    }
    else
    {
        modelSwitchCountdown = switchLength;
    }

    modelActive = true;
}

float GuipluginAudioProcessor::detectTypeChange (const BlockParameters& p) noexcept
{
    if (! typeFlagsSeen)
    {
        typeChanged = true;
        typeFlagsSeen = true;
        std::copy (std::begin (p.types), std::end (p.types), std::begin (lastTypeFlags));
    }

    for (int type = 0; type < ParameterIds::numTypes; ++type)
    {
        if (p.types[type] != lastTypeFlags[type])
        {
            typeChanged = true;
            lastTypeFlags[type] = p.types[type];
        }
    }

    const auto firstType = firstTypeOn (p.types);

    if (typeChanged)
    {
        // Any change that leaves a type on restarts the switch, even to the same networks.
        if (firstType >= 0)
            selectModel (ModelCatalogue::firstTypeSlot + firstType, false);

        typeChanged = false;
    }

    return typeLevelOffsetsDb[firstType >= 0 ? firstType : ParameterIds::numTypes];
}

void GuipluginAudioProcessor::applyModelSwitchStep (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto countdown = modelSwitchCountdown;

    if (countdown <= 0 || countdown > switchLength)
        return;

    if (countdown == switchSwapStep)
    {
        currentLeftModel = targetLeftModel;
        currentRightModel = targetRightModel;
        highPassFilter.reset();
        modelConditioned = currentLeftModel != nullptr && currentLeftModel->getInputSize() > 1;
    }

    const auto& step = switchSteps[countdown];

    if (step.silent)
        buffer.clear();
    else if (buffer.getNumSamples() > 0)
        buffer.applyGainRamp (0, buffer.getNumSamples(), step.startGain, step.endGain);

    modelSwitchCountdown = countdown - 1;
}

//==============================================================================
void GuipluginAudioProcessor::processLoFi (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    const auto numSamples = buffer.getNumSamples();

    if (numChannels < 1)
        return;

    // Tiny values onto a fixed grid first: a pass of its own, which vectorises.
    for (int channel = 0; channel < numChannels; ++channel)
        LoFiGrid::quantise (buffer.getWritePointer (channel), numSamples);

    // The channels' sample-and-hold and low-pass go sample by sample side by side, so that the
    // filters' chains of dependent operations overlap.
    auto* left = buffer.getWritePointer (0);
    auto leftFilter = leftLoFiFilter.start();

    if (numChannels < 2)
    {
        for (int i = 0; i < numSamples; ++i)
            left[i] = leftFilter.process (rateReducers[0].process (left[i]));

        leftLoFiFilter.finish (leftFilter);
        return;
    }

    auto* right = buffer.getWritePointer (1);
    auto rightFilter = rightLoFiFilter.start();

    for (int i = 0; i < numSamples; ++i)
    {
        left[i] = leftFilter.process (rateReducers[0].process (left[i]));
        right[i] = rightFilter.process (rateReducers[1].process (right[i]));
    }

    leftLoFiFilter.finish (leftFilter);
    rightLoFiFilter.finish (rightFilter);
}

void GuipluginAudioProcessor::processSoftClip (juce::dsp::AudioBlock<float>& block, int numChannels, float dust) noexcept
{
    const auto inverseDust = 1.0f / dust;
    float (*shapers[]) (float) { leftShaper, rightShaper };

    for (size_t channel = 0; channel < std::min (block.getNumChannels(), static_cast<size_t> (numChannels)); ++channel)
    {
        auto* samples = block.getChannelPointer (channel);
        auto* shaper = shapers[channel];

        for (size_t i = 0; i < block.getNumSamples(); ++i)
            samples[i] = shaper (samples[i] * dust) * inverseDust;
    }
}

void GuipluginAudioProcessor::runNetworks (juce::dsp::AudioBlock<float>& block, float drive) noexcept
{
    NeuralModel* models[] { currentLeftModel, currentRightModel };
    const auto numSamples = static_cast<int> (block.getNumSamples());
    const auto numChannels = std::min (block.getNumChannels(), size_t { 2 });

    // Both channels' networks over the block at once: the same bits as one after the other, and
    // faster at every block size, a single sample included: the channels' slots hold the same
    // weights in two places, and the pair reads them from one.
    const auto together = numChannels == 2 && models[0] != nullptr && models[1] != nullptr && models[0] != models[1];

    if (together)
    {
        auto* left = block.getChannelPointer (0);
        auto* right = block.getChannelPointer (1);

        if (modelConditioned)
            NeuralModel::processPair (*models[0], left, drive, left, *models[1], right, drive, right, numSamples);
        else
            NeuralModel::processPair (*models[0], left, left, *models[1], right, right, numSamples);
    }

    for (size_t channel = 0; channel < numChannels; ++channel)
    {
        auto* model = models[channel];

        if (model == nullptr)
            continue;

        auto* samples = block.getChannelPointer (channel);

        if (! together)
        {
            if (modelConditioned)
                model->process (samples, drive, samples, numSamples);
            else
                model->process (samples, samples, numSamples);
        }

        // Non-finite values must not stay: they are dropped from the output, and a slot whose
        // recurrent state holds one starts afresh before the next block.
        replaceNonFinite (samples, numSamples);

        if (! model->hasFiniteState())
            model->reset();
    }
}

void GuipluginAudioProcessor::processEqualiser (juce::AudioBuffer<float>& buffer, const BlockParameters& p, int numChannels) noexcept
{
    highGainSmoother.setTargetValue (highGainConversion (p.highGainDb));
    midGainSmoother.setTargetValue (midGainConversion (p.midGainDb));
    lowGainSmoother.setTargetValue (lowGainConversion (p.lowGainDb));
    highFreqSmoother.setTargetValue (p.highFrequency);
    lowFreqSmoother.setTargetValue (p.lowFrequency);
    lowShelfQ = shelfAndHighBandQ;
    highBandQ = shelfAndHighBandQ;

    float* channels[2] {};

    for (int channel = 0; channel < numChannels; ++channel)
        channels[channel] = buffer.getWritePointer (channel);

    const auto updateSections = [this]
    {
        const auto highGain = highGainSmoother.getNextValue();
        const auto lowGain = lowGainSmoother.getNextValue();
        const auto midGain = midGainSmoother.getNextValue();
        const auto highFrequency = highFreqSmoother.getNextValue();
        const auto lowFrequency = lowFreqSmoother.getNextValue();

        lowShelf.updateShelf (lowFrequency, lowShelfQ, lowGain);
        highBand.updateBell (highFrequency, highBandQ, highGain);
        midBell.updateBell (midBellFrequency, midBellQ, midGain);
    };

    // With every smoother at rest the settings hold still over the block: one update sets the
    // sections, and updates with the same values for the later samples would change nothing.
    const auto settingsMove = highGainSmoother.isSmoothing() || midGainSmoother.isSmoothing() || lowGainSmoother.isSmoothing()
                              || highFreqSmoother.isSmoothing() || lowFreqSmoother.isSmoothing();

    if (! settingsMove && buffer.getNumSamples() > 0)
        updateSections();

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        if (settingsMove)
            updateSections();

        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto x = channels[channel][i];
            x = lowShelf.processShelf (channel, x);
            x = midBell.processBell (channel, x);
            channels[channel][i] = highBand.processBell (channel, x);
        }
    }
}

//==============================================================================
void GuipluginAudioProcessor::updateMeters (const juce::AudioBuffer<float>& buffer) noexcept
{
    leftMeterWindow.push (Levels::channelRms (buffer, 0));
    leftMeterLevels[1].exchange (meterLevelOf (leftMeterWindow));

    // A mono layout shows channel 0 on both meters; a stereo one handed one channel reads 0.
    rightMeterWindow.push (Levels::channelRms (buffer, getTotalNumOutputChannels() >= 2 ? 1 : 0));
    rightMeterLevels[1].exchange (meterLevelOf (rightMeterWindow));
}

void GuipluginAudioProcessor::updateDisplaysPoweredOff() noexcept
{
    gainReductionDisplay.exchange (needle.stepTowardRest());

    leftMeterLevels[1].exchange (0.0f);
    rightMeterLevels[1].exchange (0.0f);
    leftMeterLevels[0].exchange (0.0f);
    rightMeterLevels[0].exchange (0.0f);
}
