/*
 * Gives the test suites static accessors to the processor's private slot models, model-switching
 * state and raw value handles. Each accessor hands back the member itself, by reference or as the
 * stored pointer, so a test can run a slot, compare its bytes or check which slot a pointer names
 * without copying anything. rawValueHandles gathers every raw value pointer into one map keyed by
 * parameter identifier, and the layout tests compare that map with the value tree state's own
 * pointers.
 */
#pragma once

#include "GuipluginAudioProcessor.h"

// White-box access to the processor's members for the test suites (a friend of the processor).
struct ProcessorInspector
{
    // No bounds check is done here, so the slot must be a valid index of the processor's model
    // array.
    static NeuralModel& leftModel (GuipluginAudioProcessor& p, int slot) { return p.leftModels[(size_t) slot]; }
    static NeuralModel& rightModel (GuipluginAudioProcessor& p, int slot) { return p.rightModels[(size_t) slot]; }

    // The current and target pointers are returned as stored, null included, so a test can see
    // that no model has been selected yet.
    static NeuralModel* currentLeftModel (GuipluginAudioProcessor& p) { return p.currentLeftModel; }
    static NeuralModel* currentRightModel (GuipluginAudioProcessor& p) { return p.currentRightModel; }
    static NeuralModel* targetLeftModel (GuipluginAudioProcessor& p) { return p.targetLeftModel; }
    static NeuralModel* targetRightModel (GuipluginAudioProcessor& p) { return p.targetRightModel; }
    static int modelSwitchCountdown (GuipluginAudioProcessor& p) { return p.modelSwitchCountdown; }
    static bool modelActive (GuipluginAudioProcessor& p) { return p.modelActive; }
    static bool modelConditioned (GuipluginAudioProcessor& p) { return p.modelConditioned; }

    // The raw value handles, keyed by parameter identifier.
    static std::map<juce::String, std::atomic<float>*> rawValueHandles (GuipluginAudioProcessor& p)
    {
        // These fixed entries cover every parameter except the type buttons. A repeated identifier
        // would overwrite an entry and shrink the map, and the layout test's size check would
        // catch that.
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

        // typeButtons and typeButtonValues are read with the same index, so both must hold
        // numTypes entries in the same order.
        for (int type = 0; type < ParameterIds::numTypes; ++type)
            handles[ParameterIds::typeButtons[type]] = p.typeButtonValues[type];

        return handles;
    }
};
