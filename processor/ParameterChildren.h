#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Readies a state tree for the parameter state, so that reading it never makes a parameter
// not-a-number and reading what is then written back changes nothing.
//
// The framework binds each parameter to the last child of the root whose "id" reads as the
// parameter's identifier, whatever the child's type, and sets the parameter from that child's
// "value" (its default when there is none). For every parameter this finds that same child:
// - a "value" that reads as NaN is removed, so the parameter takes its default;
// - when no child names the parameter, a "PARAM" child holding its current value (unless NaN) is appended
//   (these in the framework's identifier order). Left alone, the framework would append one
//   without a value, and the next state read would reset the parameter to its default.
// Children the framework does not bind are left as they are.
void prepareParameterChildren (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& state);
