#include "PresetBox.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace
{
// Full paths compared character by character in upper case: "_" sorts after the letters and
// " " before ".", on every platform.
struct FullPathOrder
{
    static int compareElements (const juce::File& first, const juce::File& second)
    {
        return first.getFullPathName().compareIgnoreCase (second.getFullPathName());
    }
};

// The folder with every link on its way resolved; the path as given when it cannot be resolved.
juce::String realPathOf (const juce::File& folder)
{
    std::error_code error;
    const auto real = std::filesystem::canonical (std::filesystem::u8path (folder.getFullPathName().toStdString()), error);
    return error ? folder.getFullPathName() : juce::String::fromUTF8 (real.u8string().c_str());
}

juce::File presetFileAt (const juce::StringArray& presetPaths, int index)
{
    return juce::isPositiveAndBelow (index, presetPaths.size()) ? juce::File (presetPaths[index]) : juce::File();
}

template <typename Function>
struct OnExit
{
    ~OnExit() { function(); }
    Function function;
};

template <typename Function>
OnExit (Function) -> OnExit<Function>;
} // namespace

//==============================================================================
PresetBox::PresetBox (ProcessorPresetManager& managerToUse)
    : juce::ComboBox (juce::String()),
      manager (managerToUse),
      presetFolder (managerToUse.presetFolder),
      presetExtension (managerToUse.presetExtension)
{
    setTextWhenNothingSelected ("No Preset Selected");
    setTextWhenNoChoicesAvailable ("No Presets In Directory");
    onChange = [this]
    { onPresetChosen(); };

    {
        // A host thread may be reading or replacing the tree: every touch of it, the listener
        // lists included, is made under the state lock.
        const juce::ScopedLock lock (manager.stateLock);
        rebindValues();

        // Registered on the state member, the listener follows it when a load replaces the tree.
        manager.valueTreeState.state.addListener (this);
    }

    refresh();
}

PresetBox::~PresetBox()
{
    const juce::ScopedLock lock (manager.stateLock);
    manager.valueTreeState.state.removeListener (this);

    // The Values listen to the tree too: let them go while the lock is held.
    modifiedValue.referTo (juce::Value());
    presetNameValue.referTo (juce::Value());
}

void PresetBox::rebindValues()
{
    const juce::ScopedLock lock (manager.stateLock);
    auto& state = manager.valueTreeState.state;
    presetNameValue.referTo (state.getPropertyAsValue (manager.presetNamePropertyId, nullptr, true));
    modifiedValue.referTo (state.getPropertyAsValue (manager.modifiedPropertyId, nullptr, true));
}

//==============================================================================
void PresetBox::refresh()
{
    juce::String name;
    bool modified = false;

    {
        const juce::ScopedLock lock (manager.stateLock);

        // The host may have replaced the state since the Values were bound; the name shown and
        // written must be the current state's.
        rebindValues();
        name = presetNameValue.toString();
        modified = (bool) modifiedValue.getValue();
    }

    manager.presetPaths.clear();

    // Without a notification: a later onChange would load whichever file carries the current name,
    // discarding unmarked changes (a cancelled save) or switching to a same-named preset elsewhere.
    clear (juce::dontSendNotification);
    scanFolder (*getRootMenu(), presetFolder);
    nextItemId = 1;

    // Selects the first item of that name; free text when none has it.
    setText (name, juce::dontSendNotification);

    if (modified)
        setText (name + "*", juce::dontSendNotification);
}

void PresetBox::scanFolder (juce::PopupMenu& menu, const juce::File& folder)
{
    juce::Array<juce::String> foldersBeingScanned;
    addFolderContents (menu, folder, foldersBeingScanned);
}

void PresetBox::addFolderContents (juce::PopupMenu& menu, const juce::File& folder, juce::Array<juce::String>& foldersBeingScanned)
{
    // A link back to a folder that is still being scanned would nest its contents without end: such
    // a sub-folder is left out.
    foldersBeingScanned.add (realPathOf (folder));

    FullPathOrder order;
    juce::Array<juce::File> presetFiles;

    // Hidden entries included, in the order the platform lists them.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
    {
        const auto& file = entry.getFile();

        // A folder with the extension counts as a preset too; loading it does nothing.
        if (file.hasFileExtension (presetExtension))
        {
            presetFiles.addSorted (order, file);
        }
        else if (entry.isDirectory() && ! foldersBeingScanned.contains (realPathOf (file)))
        {
            juce::PopupMenu subMenu;
            addFolderContents (subMenu, file, foldersBeingScanned);
            menu.addSubMenu (file.getFileNameWithoutExtension(), subMenu, true);
        }
    }

    foldersBeingScanned.removeLast();

    for (const auto& file : presetFiles)
    {
        menu.addItem (nextItemId++, file.getFileNameWithoutExtension(), true, false);
        manager.presetPaths.add (file.getFullPathName());
    }
}

//==============================================================================
void PresetBox::saveCurrentPreset()
{
    // The save chooser runs a modal loop, during which the host may close the window.
    juce::Component::SafePointer<PresetBox> alive (this);

    manager.savePreset (this, juce::File());

    if (alive != nullptr)
        refresh();
}

void PresetBox::deleteSelectedPreset()
{
    // -1 also when the shown text is not the selected item's (a marked name).
    if (! deletePresetFile (presetFileAt (manager.presetPaths, getSelectedItemIndex())))
        return;

    {
        const juce::ScopedLock lock (manager.stateLock);

        // The host may have replaced the state since the Values were bound: clear the current one.
        rebindValues();
        modifiedValue = false;
        presetNameValue = juce::String();
    }

    refresh();
    setSelectedItemIndex (-1, juce::sendNotificationSync);
}

void PresetBox::selectPreviousPreset()
{
    auto index = getSelectedItemIndex();

    // From the first item, or with none selected, to the last.
    if (index <= 0)
        index = getNumItems();

    setSelectedItemIndex (index - 1, juce::sendNotificationAsync);
}

void PresetBox::selectNextPreset()
{
    const auto numItems = getNumItems();

    if (numItems == 0)
        return;

    // With none selected (-1), the first.
    setSelectedItemIndex ((getSelectedItemIndex() + 1) % numItems, juce::sendNotificationAsync);
}

bool PresetBox::deletePresetFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return false;

    file.deleteFile();
    return true;
}

//==============================================================================
void PresetBox::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    // The preset properties themselves are no change to the preset. The identifiers are constant,
    // so this is the one test that is safe on any thread.
    if (property == manager.presetNamePropertyId || property == manager.modifiedPropertyId)
        return;

    // The box and its fields belong to the message thread.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        // The framework may call back under its own lock, which the state calls take after the state
        // lock: waiting for the state lock here could deadlock with a host thread. The mark is set at
        // once when the lock is free or already held by this thread (a save or load of its own),
        // and handed to the message loop when a host thread holds it.
        const juce::ScopedTryLock lock (manager.stateLock);

        if (lock.isLocked())
        {
            markModified();
            return;
        }
    }

    deferredMark.triggerAsyncUpdate();
}

// Called with the state lock held: the host's threads read the name and mark under it.
void PresetBox::markModified()
{
    // A load's own writes are no change to the preset.
    if (loadingPreset)
        return;

    // Through the current tree rather than modifiedValue, which may still refer to a replaced one.
    auto modified = manager.valueTreeState.state.getPropertyAsValue (manager.modifiedPropertyId, nullptr, true);

    if (! (bool) modified.getValue())
        modified = true;
}

void PresetBox::onPresetChosen()
{
    // A modal load chooser lets the host close the window meanwhile: the flag is put back only while
    // the box still exists, and however the reaction ends.
    juce::Component::SafePointer<PresetBox> alive (this);
    const auto wasLoading = std::exchange (loadingPreset, true);
    const OnExit restoreFlag { [&]
                               { if (alive != nullptr) loadingPreset = wasLoading; } };

    const auto index = getSelectedItemIndex();

    if (index == -1)
        return;

    // An index outside presetPaths gives the empty file, for which the manager asks the user.
    manager.loadPreset (presetFileAt (manager.presetPaths, index), this);
}

void PresetBox::DeferredMark::handleAsyncUpdate()
{
    // Outside any tree callback: the lock keeps a host thread from replacing the tree meanwhile.
    const juce::ScopedLock lock (box.manager.stateLock);
    box.markModified();
}
