#include "ProcessorPresetManager.h"

#include "PresetBox.h"

ProcessorPresetManager::ProcessorPresetManager (juce::AudioProcessor& processorToUse,
                                                juce::AudioProcessorValueTreeState& valueTreeStateToUse,
                                                const juce::File& folder,
                                                const juce::String& extension)
    : processor (processorToUse),
      valueTreeState (valueTreeStateToUse),
      presetFolder (folder),
      presetExtension (extension)
{
    if (! presetFolder.exists())
        presetFolder.createDirectory();

    setPresetProperties ("Default", nullptr);
    ensureDefaultPreset();
}

void ProcessorPresetManager::ensureDefaultPreset()
{
    const auto defaultPreset = presetFolder.getChildFile ("Default" + presetExtension);

    // An existing "Default" file is never rewritten, whatever it holds.
    if (! defaultPreset.existsAsFile())
        savePreset (nullptr, defaultPreset);
}

void ProcessorPresetManager::setPresetProperties (const juce::String& name, juce::ValueTree::Listener* listenerToExclude)
{
    // A null listener excludes nobody.
    valueTreeState.state.setPropertyExcludingListener (listenerToExclude, presetNamePropertyId, name, nullptr);
    valueTreeState.state.setPropertyExcludingListener (listenerToExclude, modifiedPropertyId, false, nullptr);
}

//==============================================================================
void ProcessorPresetManager::savePreset (juce::ValueTree::Listener* listenerToExclude, juce::File file)
{
    if (file == juce::File())
    {
        juce::FileChooser chooser ("Choose output file location...",
                                   presetFolder.getNonexistentChildFile ("New Preset", presetExtension, true),
                                   "*" + presetExtension);

        if (! chooser.browseForFileToSave (true))
            return;

        file = chooser.getResult();
    }

    // The file stream appends to an existing file; the preset must hold the new blob alone.
    if (file.existsAsFile())
        file.deleteFile();

    // Taking the state writes pending parameter values into the tree. Do it before the mark is
    // cleared, so that a listener which marks the preset modified on those writes hears them now
    // and the saved blob still carries a false mark.
    valueTreeState.copyState();

    setPresetProperties (file.getFileNameWithoutExtension(), listenerToExclude);

    juce::MemoryBlock blob;
    processor.getStateInformation (blob);

    juce::FileOutputStream stream (file, 16384);

    if (stream.openedOk())
        stream.write (blob.getData(), blob.getSize());
}

void ProcessorPresetManager::loadPreset (juce::File file, PresetBox* box)
{
    // The chooser runs a modal loop in which the host may close the window and delete the box.
    juce::Component::SafePointer<PresetBox> boxToRebind (box);

    if (! file.exists())
    {
        juce::FileChooser chooser ("Choose preset...", presetFolder, "*" + presetExtension);

        if (chooser.browseForFileToOpen())
            file = chooser.getResult();
    }

    // On this platform a folder opens as a stream that never reaches its end.
    if (file.isDirectory())
        return;

    juce::FileInputStream stream (file);

    if (! stream.openedOk())
        return;

    juce::MemoryBlock blob;

    // A read error or a file cut short while reading makes no progress: stop there.
    while (! stream.isExhausted())
        if (stream.readIntoMemoryBlock (blob, -1) == 0)
            break;

    processor.setStateInformation (blob.getData(), (int) blob.getSize());

    if (boxToRebind != nullptr)
        boxToRebind->rebindValues();
}

//==============================================================================
void ProcessorPresetManager::savePresetToFile (const juce::File& file)
{
    savePreset (nullptr, file);
}

void ProcessorPresetManager::loadPresetFromFile (const juce::File& file)
{
    loadPreset (file, nullptr);
}

void ProcessorPresetManager::loadPresetAtIndex (int index, PresetBox* box)
{
    if (index == -1)
        return;

    loadPreset (juce::isPositiveAndBelow (index, presetPaths.size()) ? juce::File (presetPaths[index]) : juce::File(), box);
}
