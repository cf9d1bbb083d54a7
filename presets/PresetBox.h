#pragma once

#include "ProcessorPresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
// The editor's preset selector: a combo box listing the preset folder (sub-folders as sub-menus),
// showing the current preset's name with "*" when modified, and marking the preset modified when
// any other property of the state tree changes.
class PresetBox : public juce::ComboBox,
                  public juce::ValueTree::Listener
{
public:
    explicit PresetBox (ProcessorPresetManager& manager);
    ~PresetBox() override;

    // Binds the name and mark Values to the processor's current state tree; a state load puts a
    // new tree in place, which the Values do not follow by themselves.
    void rebindValues();

    // Rebuilds the menu and the manager's presetPaths from the folder and shows the current name.
    void refresh();

    // Adds the folder's sub-folders (as sub-menus, in listing order) and then its preset files
    // (sorted by full path, ignoring case) to the menu.
    void scanFolder (juce::PopupMenu& menu, const juce::File& folder);

    void saveCurrentPreset();
    void deleteSelectedPreset();
    void selectPreviousPreset();
    void selectNextPreset();

    // Returns whether the file existed as a file, not whether it could be deleted.
    bool deletePresetFile (const juce::File& file);

    // Heard on whatever thread wrote the property: a host saving the state flushes parameter values
    // into the tree on its own thread. Off the message thread, or while a host thread holds the
    // state lock, the reaction is handed to the message thread.
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

private:
    void onPresetChosen();
    void markModified();
    void addFolderContents (juce::PopupMenu& menu, const juce::File& folder, juce::Array<juce::String>& foldersBeingScanned);

    ProcessorPresetManager& manager;
    bool loadingPreset = false;
    int nextItemId = 1;
    juce::File presetFolder;
    juce::String presetExtension;
    juce::Value modifiedValue;
    juce::Value presetNameValue;

    // Marks the preset modified on the message thread for a change heard on another thread.
    struct DeferredMark final : juce::AsyncUpdater
    {
        explicit DeferredMark (PresetBox& owner) : box (owner) {}
        void handleAsyncUpdate() override;
        PresetBox& box;
    };

    // Last, so it goes first: no deferred mark reaches a box that is being destroyed.
    DeferredMark deferredMark { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBox)
};
