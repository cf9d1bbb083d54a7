#pragma once

#include <juce_core/juce_core.h>

// The parameter table as hosts and the state should see it, written out independently of the
// processor's own table. Switches run from 0 to 1 in one step.
struct ExpectedParameter
{
    const char* id;
    const char* name;
    float start, end, step;
    float defaultValue; // the effective default, in the parameter's units
    bool isSwitch;
};

inline const ExpectedParameter expectedParameters[] {
    { "intrimKnob", "Input Adj", -12.0f, 12.0f, 0.1f, 0.0f, false },
    { "outtrimKnob", "Output Adj", -12.0f, 12.0f, 0.1f, 0.0f, false },
    { "drymixKnob", "Dry Mix", 0.0f, 100.0f, 0.001f, 100.0f, false },
    { "driveKnob", "Drive", 0.05f, 2.0f, 0.0001f, 0.05f, false },
    { "outPKnob", "Output", 0.0f, 2.0f, 0.0001f, 1.0f, false },
    { "reduxKnob", "Lo-Fi", 0.01f, 1.0f, 0.0001f, 0.01f, false },
    { "SdriveKnob", "Dust", 0.2f, 20.0f, 0.0001f, 0.2f, false },
    { "LFFreqKnob", "Low Shelf Freq", 160.0f, 320.0f, 1.0f, 160.0f, false },
    { "HFFreqKnob", "High Shelf Freq", 5000.0f, 16000.0f, 1.0f, 16000.0f, false },
    { "LFKnob", "Low Shelf Filter", -15.0f, 15.0f, 0.001f, 0.0f, false },
    { "MFKnob", "Mid Filter", -15.0f, 15.0f, 0.001f, 0.0f, false },
    { "HFKnob", "High Shelf Filter", -15.0f, 15.0f, 0.001f, 0.0f, false },
    { "smButton", "Drive On/Off", 0.0f, 1.0f, 1.0f, 0.0f, true },
    { "sm2Button", "Lofi On/Off", 0.0f, 1.0f, 1.0f, 0.0f, true },
    { "powerButton", "Power Switch", 0.0f, 1.0f, 1.0f, 1.0f, true },
    { "AGButton", "AUTOGAIN", 0.0f, 1.0f, 1.0f, 1.0f, true },
    { "typeAbutton", "Type A", 0.0f, 1.0f, 1.0f, 1.0f, true },
    { "typeBbutton", "Type B", 0.0f, 1.0f, 1.0f, 0.0f, true },
    { "typeCbutton", "Type C", 0.0f, 1.0f, 1.0f, 0.0f, true },
    { "typeDbutton", "Type D", 0.0f, 1.0f, 1.0f, 0.0f, true },
    { "typeEbutton", "Type E", 0.0f, 1.0f, 1.0f, 0.0f, true },
    { "typeFbutton", "Type F", 0.0f, 1.0f, 1.0f, 0.0f, true },
    { "typeGbutton", "Type G", 0.0f, 1.0f, 1.0f, 0.0f, true },
    { "typeHbutton", "Type H", 0.0f, 1.0f, 1.0f, 0.0f, true },
};

inline constexpr int numExpectedParameters = (int) std::size (expectedParameters);

// The value a fresh parameter holds: the default snapped to the step from the range start and held
// in range, in single precision, which can land a hair off the decimal (2^-20 for the knobs from
// -15 to 15).
inline float effectiveDefault (const ExpectedParameter& p)
{
    return juce::NormalisableRange<float> (p.start, p.end, p.step).snapToLegalValue (p.defaultValue);
}
