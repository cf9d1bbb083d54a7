#include "GuipluginAudioProcessor.h"
#include "MessageLoop.h"
#include "ParameterIds.h"
#include "PresetBox.h"
#include "ProcessorPresetManager.h"
#include "SettingsFileGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

// Everything a host and a user do at once: the block callback on an audio thread, state saves
// and restores on a host thread, parameter moves and type switches from a third thread, presets
// loaded and their name and mark watched on a fourth, and preset saves, loads, next and previous and
// the window opened and closed on the message thread, whose parameter timer marks the preset
// modified. Under ThreadSanitizer any data race is reported and fails the run; in every build the
// audio stays finite.
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 128;

juce::RangedAudioParameter& parameter (GuipluginAudioProcessor& processor, const char* id)
{
    return *processor.getValueTreeState().getParameter (id);
}

// Runs until stopped; each pass is one unit of one thread's work.
struct Worker
{
    template <typename Pass>
    Worker (std::atomic<bool>& stop, Pass pass)
        : thread ([&stop, pass]() mutable
                  {
                      for (int i = 0; ! stop.load(); ++i)
                          pass (i); })
    {
    }

    ~Worker() { thread.join(); }

    std::thread thread;
};

// A host thread's share: loads the preset, which clears the mark, then reads the name and mark
// until the mark is set again or the run stops. Counts the loads whose mark it saw set.
void loadAndWatchTheMark (ProcessorPresetManager& manager, const juce::File& preset, const std::atomic<bool>& stop, std::atomic<int>& markedLoads)
{
    manager.loadPresetFromFile (preset);

    for (; ! stop; std::this_thread::yield())
    {
        const auto name = manager.getPresetName();
        juce::ignoreUnused (name);

        if (manager.isPresetModified())
        {
            ++markedLoads;
            return;
        }
    }
}
} // namespace

TEST (ConcurrentUse, HostAudioParametersAndPresetsAtOnce)
{
    SettingsFileGuard settingsGuard; // the window writes the settings file for all users
    auto processor = std::make_unique<GuipluginAudioProcessor>();
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);

    auto& manager = processor->getPresetManager();
    PresetBox box (manager);

    // A few presets to step through.
    const juce::File presets[] { manager.presetFolder.getChildFile ("First" + manager.presetExtension),
                                 manager.presetFolder.getChildFile ("Second" + manager.presetExtension),
                                 manager.presetFolder.getChildFile ("Third" + manager.presetExtension) };

    for (const auto& file : presets)
        manager.savePreset (nullptr, file);

    box.refresh();

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 }, nonFiniteBlocks { 0 }, stateCycles { 0 }, parameterMoves { 0 }, markedLoads { 0 };

    {
        Worker audio (stop, [&] (int i)
                      {
                          juce::AudioBuffer<float> buffer (2, blockSize);
                          juce::MidiBuffer midi;

                          for (int s = 0; s < blockSize; ++s)
                          {
                              const auto sample = 0.25f * std::sin (0.0575f * (float) (i * blockSize + s));
                              buffer.setSample (0, s, sample);
                              buffer.setSample (1, s, -sample);
                          }

                          {
                              const juce::ScopedLock lock (processor->getCallbackLock());
                              processor->processBlock (buffer, midi);
                          }

                          for (int channel = 0; channel < 2; ++channel)
                              for (int s = 0; s < blockSize; ++s)
                                  if (! std::isfinite (buffer.getSample (channel, s)))
                                  {
                                      ++nonFiniteBlocks;
                                      channel = 2;
                                      break;
                                  }

                          ++blocks; });

        Worker host (stop, [&] (int)
                     {
                         juce::MemoryBlock state;
                         processor->getStateInformation (state);
                         processor->setStateInformation (state.getData(), (int) state.getSize());
                         ++stateCycles; });

        Worker automation (stop, [&] (int i)
                           {
                               const char* knobs[] { ParameterIds::driveKnob, ParameterIds::MFKnob, ParameterIds::reduxKnob,
                                                     ParameterIds::outtrimKnob, ParameterIds::HFFreqKnob };
                               parameter (*processor, knobs[i % 5]).setValueNotifyingHost ((float) (i % 17) / 16.0f);

                               // One type on at a time, and now and then the switches that change the path.
                               const auto type = i % ParameterIds::numTypes;

                               for (int t = 0; t < ParameterIds::numTypes; ++t)
                                   parameter (*processor, ParameterIds::typeButtons[t]).setValueNotifyingHost (t == type ? 1.0f : 0.0f);

                               if (i % 7 == 0)
                                   parameter (*processor, ParameterIds::sm2Button).setValueNotifyingHost ((float) (i / 7 % 2));

                               ++parameterMoves; });

        // A second host thread: presets loaded, and their name and mark read until a change marks
        // the loaded preset modified again.
        Worker loader (stop, [&] (int i)
                       { loadAndWatchTheMark (manager, presets[i % 3], stop, markedLoads); });

        // The message thread: presets saved, loaded and stepped through, the box refreshed, and the
        // window opened and closed now and then.
        auto* messageManager = juce::MessageManager::getInstance();
        std::unique_ptr<juce::AudioProcessorEditor> editor;

        for (int i = 0; i < 60; ++i)
        {
            if (i % 6 == 0)
            {
                if (editor == nullptr)
                {
                    editor.reset (processor->createEditorIfNeeded());
                }
                else
                {
                    processor->editorBeingDeleted (editor.get());
                    editor.reset();
                }
            }

            switch (i % 4)
            {
                case 0:
                    manager.savePreset (&box, presets[i % 3]);
                    break;
                case 1:
                    manager.loadPreset (presets[(i + 1) % 3], &box);
                    break;
                case 2:
                    box.selectNextPreset();
                    break;
                default:
                    box.selectPreviousPreset();
                    break;
            }

            box.refresh();
            messageManager->runDispatchLoopUntil (10);
        }

        // Each thread does its share before the end, however the threads were scheduled.
        testSupport::runMessageLoopUntil ([&]
                                          { return blocks >= 100 && stateCycles >= 20 && parameterMoves >= 100 && markedLoads >= 10; },
                                          30000);

        if (editor != nullptr)
        {
            processor->editorBeingDeleted (editor.get());
            editor.reset();
        }

        stop = true;
    }

    EXPECT_GE (blocks.load(), 100);
    EXPECT_GE (stateCycles.load(), 20);
    EXPECT_GE (parameterMoves.load(), 100);
    EXPECT_GE (markedLoads.load(), 10);
    EXPECT_EQ (nonFiniteBlocks.load(), 0);
}

// A host thread loads a preset and watches its name and mark until the message thread's parameter
// timer, writing a knob's move into the tree, marks it modified; then loads it again. The mark is
// written and read by two threads in every round.
TEST (ConcurrentUse, APresetLoaderWatchesTheMarkThatTheParameterTimerSets)
{
    auto processor = std::make_unique<GuipluginAudioProcessor>();
    auto& manager = processor->getPresetManager();
    PresetBox box (manager);

    const auto preset = manager.presetFolder.getChildFile ("Watched" + manager.presetExtension);
    manager.savePreset (nullptr, preset);

    std::atomic<bool> stop { false };
    std::atomic<int> markedLoads { 0 };

    {
        Worker loader (stop, [&] (int)
                       { loadAndWatchTheMark (manager, preset, stop, markedLoads); });

        auto* messageManager = juce::MessageManager::getInstance();

        for (int round = 0; round < 3000 && markedLoads < 20; ++round)
        {
            parameter (*processor, ParameterIds::driveKnob).setValueNotifyingHost ((float) (round % 2));
            messageManager->runDispatchLoopUntil (10);
        }

        stop = true;
    }

    EXPECT_GE (markedLoads.load(), 20);
}
