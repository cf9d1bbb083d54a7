// The preset file choosers on a real desktop (an X display; CTest runs this under xvfb-run).

#include "DesktopCapture.h"
#include "MessageLoop.h"
#include "ProcessorTestHelpers.h"
#include "SettingsFileGuard.h"
#include "WithoutDocuments.h"

#include "presets/PresetBox.h"
#include "presets/ProcessorPresetManager.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace
{
template <typename Type>
Type* findChild (juce::Component& parent, const std::function<bool (Type&)>& matches)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* typed = dynamic_cast<Type*> (child); typed != nullptr && matches (*typed))
            return typed;

        if (auto* found = findChild (*child, matches))
            return found;
    }

    return nullptr;
}

// Acts as a host closing the session while the framework's file chooser is up: once the chooser
// is modal, the window is destroyed and then the instance, and the chooser is confirmed with the
// file it proposes, or with another file name when one is given.
struct SessionCloser final : juce::Timer
{
    SessionCloser (std::unique_ptr<GuipluginAudioProcessor>& processorToClose,
                   std::unique_ptr<juce::AudioProcessorEditor>& editorToClose,
                   const juce::String& fileNameToConfirm)
        : processor (processorToClose), editor (editorToClose), fileName (fileNameToConfirm)
    {
        startTimer (10);
    }

    void timerCallback() override
    {
        auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());

        if (dialog == nullptr)
            return;

        stopTimer();
        processor->editorBeingDeleted (editor.get());
        editor.reset();
        processor.reset();

        if (fileName.isNotEmpty())
            if (auto* browser = findChild<juce::FileBrowserComponent> (*dialog, [] (auto&)
                                                                       { return true; }))
                browser->setFileName (fileName);

        dialog->exitModalState (1);
    }

    std::unique_ptr<GuipluginAudioProcessor>& processor;
    std::unique_ptr<juce::AudioProcessorEditor>& editor;
    juce::String fileName;
};

struct PresetChooser : WithoutDocuments
{
    ~PresetChooser() override
    {
        if (editor != nullptr)
            processor->editorBeingDeleted (editor.get());
    }

    PresetBox& presetBox()
    {
        auto* box = findChild<PresetBox> (*editor, [] (auto&)
                                          { return true; });
        jassert (box != nullptr);
        return *box;
    }

    juce::File presetFile (const char* name) const { return presetFolder.getChildFile (name); }

    std::unique_ptr<GuipluginAudioProcessor> processor = makeProcessor();
    SettingsFileGuard settingsGuard; // the window writes the settings file for all users
    std::unique_ptr<juce::AudioProcessorEditor> editor { processor->createEditorIfNeeded() };
    const juce::File presetFolder = processor->getPresetManager().presetFolder;
};
} // namespace

//==============================================================================
// The host may destroy the whole instance while a chooser's modal loop runs. What follows the
// chooser must then touch nothing of it (AddressSanitizer reports any use after free) and write
// no preset.
TEST_F (PresetChooser, TheInstanceClosedWhileAChooserIsUpIsNotTouchedAfterIt)
{
    ASSERT_TRUE (DesktopCapture::displayAvailable()) << "no X display: run under xvfb-run";

    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "a platform file dialog (zenity or kdialog) is installed: this drives the framework's own";

    struct Case
    {
        const char* name;
        const char* fileNameToConfirm;
        std::function<void (PresetChooser&)> start;
    };

    const Case cases[] {
        { "the Save button", "", [] (PresetChooser& test)
          {
              auto* save = findChild<juce::Button> (*test.editor, [] (auto& button)
                                                    { return button.getName() == "Save Button"; });
              ASSERT_NE (save, nullptr);
              save->triggerClick(); // delivered by the message loop
          } },
        { "a load with no file", "Default.rcp", [] (PresetChooser& test)
          {
              auto& manager = test.processor->getPresetManager();
              manager.loadPresetAtIndex (manager.presetPaths.size(), &test.presetBox());
          } },
    };

    for (const auto& test : cases)
    {
        SCOPED_TRACE (test.name);

        if (processor == nullptr)
        {
            processor = makeProcessor();
            editor.reset (processor->createEditorIfNeeded());
        }

        SessionCloser closer (processor, editor, test.fileNameToConfirm);
        test.start (*this);

        testSupport::runMessageLoopUntil ([this]
                                          { return processor == nullptr; });

        EXPECT_EQ (processor, nullptr) << "no chooser came up";
        EXPECT_FALSE (presetFile ("New Preset.rcp").exists());
    }
}
