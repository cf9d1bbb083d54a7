/*
 * Static accessors give tests the processor's private audio-path state, mostly one member each,
 * returned by value, pointer or reference. A test can read the models, filters, meters and gain
 * state without running processBlock, and can write through the references it gets back.
 * needleStep is the one that does work: it stores the given levels in the processor, runs the
 * needle on them and keeps the result as the displayed gain reduction.
 */
#pragma once

#include "GuipluginAudioProcessor.h"

//==============================================================================
/** White-box access to the audio path's members for its tests (a friend of the processor). */
struct AudioPathInspector
{
    using Processor = GuipluginAudioProcessor;

    // Returned by reference, so a test can set the countdown directly instead of waiting for
    // blocks to run it down.
    static int& modelSwitchCountdown (Processor& p) noexcept { return p.modelSwitchCountdown; }
    static bool modelActive (Processor& p) noexcept { return p.modelActive; }
    static NeuralModel* currentLeftModel (Processor& p) noexcept { return p.currentLeftModel; }
    static NeuralModel* currentRightModel (Processor& p) noexcept { return p.currentRightModel; }
    // The slot is cast and used as an index without a range check, so it must be a valid slot of
    // the model array.
    static NeuralModel& leftModel (Processor& p, int slot) noexcept { return p.leftModels[(size_t) slot]; }
    static NeuralModel& rightModel (Processor& p, int slot) noexcept { return p.rightModels[(size_t) slot]; }
    static int preparedBlockSize (Processor& p) noexcept { return p.preparedBlockSize; }
    static bool isPrepared (Processor& p) noexcept { return p.isPrepared; }

    static void resetHighPass (Processor& p) noexcept { p.highPassFilter.reset(); }
    // Dereferences the filter's shared state, so that state must exist when this is called.
    static const juce::dsp::IIR::Coefficients<float>& lowPassCoefficients (Processor& p) noexcept { return *p.lowPassFilter.state; }
    // The raw pointer from get() is null while the filter has no coefficients assigned.
    static const juce::dsp::IIR::Coefficients<float>* leftLoFiCoefficients (Processor& p) noexcept { return p.leftLoFiFilter.coefficients.get(); }
    static const juce::dsp::IIR::Coefficients<float>* rightLoFiCoefficients (Processor& p) noexcept { return p.rightLoFiFilter.coefficients.get(); }

    static size_t meterWindowLength (Processor& p) noexcept { return p.leftMeterWindow.getLength(); }
    static float autoGainOffset (Processor& p) noexcept { return p.autoGain.getOffset(); }
    static AutoGainTracker& autoGain (Processor& p) noexcept { return p.autoGain; }

    /** Runs the needle stage on given mean levels and exponent. */
    static float needleStep (Processor& p, float meanInput, float meanOutput, float exponent, double sampleRate)
    {
        // The levels and exponent go into the processor too, so its fields match what the needle
        // was given.
        p.meanInputRms = meanInput;
        p.meanOutputRms = meanOutput;
        p.needleExponent = exponent;
        // The new display value is worked out from the current displayed value and then swapped in
        // atomically.
        p.gainReductionDisplay.exchange (p.needle.update (meanInput, meanOutput, exponent, p.gainReductionDisplay.load(), sampleRate));
        return p.gainReductionDisplay.load();
    }

    static float lastNeedleTarget (Processor& p) noexcept { return p.needle.getLastTarget(); }
};
