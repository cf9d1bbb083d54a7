#include "FuzzSupport.h"
#include "GuipluginAudioProcessor.h"
#include "PresetBox.h"
#include "ProcessorPresetManager.h"

// Bytes as a preset file in the preset folder: loaded through the manager into the processor and
// shown by the preset box (its name drawn), saved under another name and loaded again. The reload
// must reproduce the saved file byte for byte, and the processor must play finite audio.
namespace
{
struct Target
{
    Target()
    {
        box.setBounds (0, 0, 240, 28);
    }

    GuipluginAudioProcessor processor;
    ProcessorPresetManager& manager = processor.getPresetManager();
    PresetBox box { manager };
    juce::MemoryBlock initialState = fuzzSupport::stateOf (processor);
    juce::File fuzzed = manager.presetFolder.getChildFile ("Fuzzed" + manager.presetExtension);
    juce::File saved = manager.presetFolder.getChildFile ("Saved" + manager.presetExtension);
};

void showInBox (PresetBox& box)
{
    box.refresh();
    juce::ignoreUnused (box.createComponentSnapshot (box.getLocalBounds()));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& t = fuzzSupport::targetForTheRun<Target>();
    t.processor.setStateInformation (t.initialState.getData(), (int) t.initialState.getSize());

    // Written through a stream: replacing a file with no data would delete it.
    t.fuzzed.deleteFile();
    {
        juce::FileOutputStream out (t.fuzzed);
        fuzzSupport::check (out.openedOk() && out.write (data, size), "the preset file is written");
    }

    t.manager.loadPreset (t.fuzzed, &t.box);
    showInBox (t.box);

    t.manager.savePreset (nullptr, t.saved);
    juce::MemoryBlock savedBytes;
    fuzzSupport::check (t.saved.loadFileAsData (savedBytes), "the saved preset is read");

    t.manager.loadPreset (t.saved, &t.box);
    showInBox (t.box);
    fuzzSupport::check (fuzzSupport::stateOf (t.processor) == savedBytes, "a saved preset loads back byte for byte");

    fuzzSupport::processBlocks (t.processor);
    return 0;
}
