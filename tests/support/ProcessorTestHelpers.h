#pragma once

#include "GuipluginAudioProcessor.h"

#include <memory>

// The processor is large (its model banks live inside it), so tests keep it on the heap.
inline std::unique_ptr<GuipluginAudioProcessor> makeProcessor()
{
    return std::make_unique<GuipluginAudioProcessor>();
}

inline juce::MemoryBlock blobOf (juce::AudioProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

inline juce::MemoryBlock bytesOf (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream stream;
    tree.writeToStream (stream);
    return stream.getMemoryBlock();
}

inline juce::ValueTree treeOf (const juce::MemoryBlock& blob)
{
    return juce::ValueTree::readFromData (blob.getData(), blob.getSize());
}

inline void readBlob (juce::AudioProcessor& processor, const juce::MemoryBlock& blob)
{
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
}

inline float rawValue (GuipluginAudioProcessor& processor, const char* id)
{
    return processor.getValueTreeState().getRawParameterValue (id)->load();
}

// Sets a parameter in its own units as host automation would: a normalised value, snapped and
// held in range by the parameter.
inline void setParameter (juce::AudioProcessor& processor, const char* id, float value)
{
    auto* parameter = static_cast<GuipluginAudioProcessor&> (processor).getValueTreeState().getParameter (id);
    jassert (parameter != nullptr);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}
