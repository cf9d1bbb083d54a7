#include "FuzzSupport.h"
#include "GuipluginAudioProcessor.h"
#include "PresetBox.h"
#include "ProcessorPresetManager.h"

// Bytes as a preset file in the preset folder: loaded through the manager into the processor and
// shown by the preset box (its name drawn), saved under another name and loaded again. The reload
// must reproduce the saved file byte for byte, and the processor must play finite audio. The
// processor stays prepared for the whole run; each input starts from the same restored state.
namespace
{
struct Target
{
    Target()
    {
        box.setBounds (0, 0, 240, 28);
        fuzzSupport::prepare (processor);
    }

    GuipluginAudioProcessor processor;
    ProcessorPresetManager& manager = processor.getPresetManager();
    PresetBox box { manager };
    juce::MemoryBlock initialState = fuzzSupport::stateOf (processor);
    juce::File fuzzed = manager.presetFolder.getChildFile ("Fuzzed" + manager.presetExtension);
    juce::File saved = manager.presetFolder.getChildFile ("Saved" + manager.presetExtension);
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& t = fuzzSupport::targetForTheRun<Target>();

    // Written through a stream: replacing a file with no data would delete it.
    t.fuzzed.deleteFile();
    {
        juce::FileOutputStream out (t.fuzzed);
        fuzzSupport::check (out.openedOk() && out.write (data, size), "the preset file is written");
    }

    t.manager.loadPreset (t.fuzzed, &t.box);
    t.box.refresh();
    juce::ignoreUnused (t.box.createComponentSnapshot (t.box.getLocalBounds())); // draws the name

    t.manager.savePreset (nullptr, t.saved);
    juce::MemoryBlock savedBytes;
    fuzzSupport::check (t.saved.loadFileAsData (savedBytes), "the saved preset is read");

    // Not drawn again: the name is now the saved file's.
    t.manager.loadPreset (t.saved, &t.box);
    t.box.refresh();
    fuzzSupport::check (fuzzSupport::stateOf (t.processor) == savedBytes, "a saved preset loads back byte for byte");

    fuzzSupport::playBlocks (t.processor);
    fuzzSupport::endInput (t.processor, t.initialState);
    return 0;
}
