/*
 * Gives the test suites direct read and write access to GuipluginAudioProcessor's private members
 * through static functions, each taking the processor by reference. Most return references or raw
 * pointers into the live processor, so a test can inspect or change state that processing depends
 * on. needleStep drives the gain-reduction needle outside audio processing, and rawValueHandles
 * gathers the processor's cached atomic parameter pointers for comparison with the value tree
 * state.
 */
#pragma once

#include "GuipluginAudioProcessor.h"

#include <atomic>
#include <map>

//==============================================================================
/** White-box access to the processor's members for the test suites (a friend of the processor). */
struct ProcessorInspector
{
    using Processor = GuipluginAudioProcessor;

    // Returned by reference, so a test can set the countdown itself.
    static int& modelSwitchCountdown (Processor& p) noexcept { return p.modelSwitchCountdown; }
    static bool modelActive (Processor& p) noexcept { return p.modelActive; }
    static NeuralModel* currentLeftModel (Processor& p) noexcept { return p.currentLeftModel; }
    static NeuralModel* currentRightModel (Processor& p) noexcept { return p.currentRightModel; }
    // The slot is not checked: the caller keeps it within the bank's range.
    static NeuralModel& leftModel (Processor& p, int slot) noexcept { return p.leftModels[(size_t) slot]; }
    static NeuralModel& rightModel (Processor& p, int slot) noexcept { return p.rightModels[(size_t) slot]; }
    static int preparedBlockSize (Processor& p) noexcept { return p.preparedBlockSize; }
    static bool isPrepared (Processor& p) noexcept { return p.isPrepared; }

    static void resetHighPass (Processor& p) noexcept { p.highPassFilter.reset(); }
    // Dereferences the filter's shared state, so the coefficients must already have been made.
    static const juce::dsp::IIR::Coefficients<float>& lowPassCoefficients (Processor& p) noexcept { return *p.lowPassFilter.state; }
    // Null when the filter has no coefficients yet.
    static const juce::dsp::IIR::Coefficients<float>* leftLoFiCoefficients (Processor& p) noexcept { return p.leftLoFiFilter.coefficients.get(); }
    static const juce::dsp::IIR::Coefficients<float>* rightLoFiCoefficients (Processor& p) noexcept { return p.rightLoFiFilter.coefficients.get(); }

    static size_t meterWindowLength (Processor& p) noexcept { return p.leftMeterWindow.getLength(); }
    static float autoGainOffset (Processor& p) noexcept { return p.autoGain.getOffset(); }
    static AutoGainTracker& autoGain (Processor& p) noexcept { return p.autoGain; }

    /** Runs the needle stage on given mean levels and exponent. */
    static float needleStep (Processor& p, float meanInput, float meanOutput, float exponent, double sampleRate)
    {
        // The stored means and exponent are set to the values passed in, so the processor's own
        // fields agree with what the needle update is given.
        p.meanInputRms = meanInput;
        p.meanOutputRms = meanOutput;
        p.needleExponent = exponent;
        // The update starts from the currently displayed value, and its result replaces that
        // value.
        p.gainReductionDisplay.exchange (p.needle.update (meanInput, meanOutput, exponent, p.gainReductionDisplay.load(), sampleRate));
        return p.gainReductionDisplay.load();
    }

    static float lastNeedleTarget (Processor& p) noexcept { return p.needle.getLastTarget(); }

    static NeuralModel* targetLeftModel (Processor& p) noexcept { return p.targetLeftModel; }
    static NeuralModel* targetRightModel (Processor& p) noexcept { return p.targetRightModel; }
    static bool modelConditioned (Processor& p) noexcept { return p.modelConditioned; }

    /** The raw value handles, keyed by parameter identifier. */
    static std::map<juce::String, std::atomic<float>*> rawValueHandles (Processor& p)
    {
        // Pairs each parameter identifier with the atomic pointer the processor cached for it.
        std::map<juce::String, std::atomic<float>*> handles {
            { ParameterIds::outtrimKnob, p.outtrimKnobValue },
            { ParameterIds::intrimKnob, p.intrimKnobValue },
            { ParameterIds::drymixKnob, p.drymixKnobValue },
            { ParameterIds::driveKnob, p.driveKnobValue },
            { ParameterIds::reduxKnob, p.reduxKnobValue },
            { ParameterIds::SdriveKnob, p.sdriveKnobValue },
            { ParameterIds::LFKnob, p.lfKnobValue },
            { ParameterIds::MFKnob, p.mfKnobValue },
            { ParameterIds::HFKnob, p.hfKnobValue },
            { ParameterIds::LFFreqKnob, p.lfFreqKnobValue },
            { ParameterIds::HFFreqKnob, p.hfFreqKnobValue },
            { ParameterIds::powerButton, p.powerButtonValue },
            { ParameterIds::smButton, p.smButtonValue },
            { ParameterIds::sm2Button, p.sm2ButtonValue },
            { ParameterIds::AGButton, p.agButtonValue },
            { ParameterIds::outPKnob, p.outPKnobValue },
        };

        // One entry is added for each type button; an identifier already present would have its
        // handle replaced.
        for (int type = 0; type < ParameterIds::numTypes; ++type)
            handles[ParameterIds::typeButtons[type]] = p.typeButtonValues[type];

        return handles;
    }
};
