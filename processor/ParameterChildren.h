#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Readies a state tree for the parameter state, so that reading it never makes a parameter, or
// what the host is told, not-a-number, and reading what is then written back changes nothing.
//
// The framework sets each parameter from every child of the root whose "id" reads as the
// parameter's identifier, whatever the child's type, in order, and stays bound to the last one;
// the "value" is read as a float (a child without one gives the default). So:
// - a "value" that reads as NaN, or a text whose reading overflows the framework's arithmetic
//   (see doubleReadingOverflows), is removed from every child naming a parameter: the parameter
//   takes its default from it;
// - when no child names a parameter, a "PARAM" child holding its current value (unless NaN) is
//   appended, these in identifier order. Left alone, the framework would append one without a
//   value, and the next state read would reset the parameter to its default.
// Children naming no parameter are left as they are.
void prepareParameterChildren (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& state);
