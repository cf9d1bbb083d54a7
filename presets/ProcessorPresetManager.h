#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class PresetBox;

//==============================================================================
// Keeps the presets: files in the preset folder that hold the processor's state blob, byte for
// byte. Makes sure the folder and a "Default" preset exist, saves and loads presets, and keeps the
// current preset's name and its modified mark as two properties on the state tree's root.
// The fields are open to the preset box, which lists the folder and rebuilds presetPaths.
//
// The host may read and replace the state tree from its own threads at any time; every access to
// the tree, here and in the box, is made under stateLock, the lock that the processor's state
// calls hold. Never wait for it inside a tree listener's callback: the framework's parameter state
// calls listeners under its own lock, which the state calls take after this one (the box only
// tries it there, and leaves the work to the message loop when another thread holds it).
// The operations below run on the message thread (asserted in Debug); the constructor runs on the
// thread that creates the processor.
class ProcessorPresetManager
{
public:
    ProcessorPresetManager (juce::AudioProcessor& processor,
                            juce::AudioProcessorValueTreeState& valueTreeState,
                            juce::CriticalSection& stateLock,
                            const juce::File& presetFolder,
                            const juce::String& presetExtension);

    // Writes the current state to the file, or to one the user picks when the file is File().
    // The file is replaced in one step; only then does the state take its name and a clear mark
    // (written past listenerToExclude, which may be null). A failed write, and a state larger than
    // maximumPresetFileSize, which could not be loaded back, leave the old file and the state's
    // name and mark as they were.
    void savePreset (juce::ValueTree::Listener* listenerToExclude, juce::File file);

    // Reads the file into the processor, or one the user picks when the file does not exist (a
    // dangling link exists, unreadable), then rebinds the box (may be null) to the new state tree.
    // Only an ordinary file (or a link to one) of at most maximumPresetFileSize bytes is read;
    // anything else changes nothing, as an unreadable file does.
    void loadPreset (juce::File file, PresetBox* box);

    // A preset is about 1 KB; one saved from a host's state keeps whatever foreign children that
    // state carried, so the limit leaves room for those. It bounds the memory and time a load takes.
    static constexpr juce::int64 maximumPresetFileSize = 32 * 1024 * 1024; // bytes

    void savePresetToFile (const juce::File& file);
    void loadPresetFromFile (const juce::File& file);

    // -1 does nothing; an index outside presetPaths opens the load chooser.
    void loadPresetAtIndex (int index, PresetBox* box);

    // The two preset properties of the current state tree, read and written under stateLock.
    juce::String getPresetName() const;
    bool isPresetModified() const;
    void setPresetName (const juce::String& name);
    void setPresetModified (bool modified);

    //==============================================================================
    juce::AudioProcessor& processor;
    juce::AudioProcessorValueTreeState& valueTreeState;
    juce::CriticalSection& stateLock;
    const juce::Identifier modifiedPropertyId { "Preset_Has_Been_Modified" };
    const juce::Identifier presetNamePropertyId { "Current_Selected_Preset" };
    juce::StringArray presetPaths; // full paths in the preset menu's order, filled by the box
    juce::File presetFolder;
    juce::String presetExtension; // with its dot

private:
    void ensureDefaultPreset();
    bool writePreset (const juce::File& file, juce::ValueTree::Listener* listenerToExclude);
    void setPresetProperties (const juce::String& name, juce::ValueTree::Listener* listenerToExclude);

    // Tells the code after a modal chooser whether the host destroyed the instance meanwhile.
    JUCE_DECLARE_WEAK_REFERENCEABLE (ProcessorPresetManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProcessorPresetManager)
};
