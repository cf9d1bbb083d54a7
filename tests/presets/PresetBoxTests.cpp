/*
 * Exercises PresetBox against a real processor and its ProcessorPresetManager. The tests cover how
 * the preset folder becomes items and sub-menus, how the shown text follows the state's name and
 * modified mark, stepping and deleting, and which changes set the mark. Tests create files, build
 * a box, then compare item texts, item IDs, menu outlines and the manager's presetPaths. Picks and
 * steps post asynchronous notifications, so runMessageLoop follows them before any check. The name
 * and the mark are two properties on the processor's value tree, which the tests read and write
 * directly through state().
 */
#include "MessageLoop.h"
#include "PresetLookalikes.h"
#include "ProcessorTestHelpers.h"
#include "WithoutDocuments.h"

#include "presets/PresetBox.h"
#include "presets/ProcessorPresetManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <initializer_list>
#include <thread>
#include <vector>

namespace
{
using Strings = std::vector<juce::String>;

// These are property names on the state's value tree; the tests write them to set up what the box
// shows and read them to check loads and deletes.
const juce::Identifier presetName { "Current_Selected_Preset" };
const juce::Identifier presetModified { "Preset_Has_Been_Modified" };

// Delivers the box's asynchronous change messages.
void runMessageLoop()
{
    // ASSERT inside a void helper returns only from this helper, not from the calling test, so the
    // failure is reported and the test carries on.
    ASSERT_TRUE (testSupport::deliverPostedMessages()) << "the message loop did not deliver in time";
}

Strings itemTexts (const PresetBox& box)
{
    Strings texts;

    for (int i = 0; i < box.getNumItems(); ++i)
        texts.push_back (box.getItemText (i));

    return texts;
}

std::vector<int> itemIds (const PresetBox& box)
{
    std::vector<int> ids;

    for (int i = 0; i < box.getNumItems(); ++i)
        ids.push_back (box.getItemId (i));

    return ids;
}

// One level of a menu as "Drums[Kick Snare] Bass": sub-menus with their contents in brackets.
Strings entriesOf (const juce::PopupMenu& menu)
{
    Strings entries;

    // Recurses into each sub-menu, so nested folders give nested brackets. For example, Drums
    // holding Deep (with Tom) and kick gives "Drums[Deep[Tom] kick]".
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        auto entry = item.text;

        if (item.subMenu != nullptr)
        {
            juce::StringArray inner;

            for (const auto& innerEntry : entriesOf (*item.subMenu))
                inner.add (innerEntry);

            // An empty sub-menu still gets its brackets, as "Empty[]", which tells it apart from a
            // preset item with the same text.
            entry << "[" << inner.joinIntoString (" ") << "]";
        }

        entries.push_back (entry);
    }

    return entries;
}

juce::String outlineOf (const juce::PopupMenu& menu)
{
    juce::StringArray entries;

    for (const auto& entry : entriesOf (menu))
        entries.add (entry);

    return entries.joinIntoString (" ");
}

// The preset folder holds the "Default" preset alone until a test adds more.
struct PresetBoxTest : WithoutDocuments
{
    juce::ValueTree& state() { return processor->getValueTreeState().state; }
    juce::File presetFile (const char* relativePath) { return manager.presetFolder.getChildFile (relativePath); }

    // Empty files, or folders for paths that end in "/".
    void makeEntries (std::initializer_list<const char*> relativePaths)
    {
        for (auto* path : relativePaths)
        {
            const auto entry = presetFile (path);
            // Each path is asserted on its own, so the message names the entry that could not be
            // made. A trailing slash picks createDirectory; any other path gets an empty file.
            ASSERT_TRUE (juce::String (path).endsWithChar ('/') ? entry.createDirectory() : entry.create()) << path;
        }
    }

    // A preset that differs from the others in "LFKnob"; the state takes its name.
    void savePreset (const char* relativePath, float lowShelf)
    {
        // Missing sub-folders are created first. LFKnob is set before saving so that each saved
        // preset can be recognised by that value after a load.
        ASSERT_TRUE (presetFile (relativePath).getParentDirectory().createDirectory());
        setParameter (*processor, "LFKnob", lowShelf);
        manager.savePresetToFile (presetFile (relativePath));
    }

    void setNameAndMark (const juce::String& name, bool modified)
    {
        // Passing nullptr as the undo manager writes the properties without recording an undo
        // step.
        state().setProperty (presetName, name, nullptr);
        state().setProperty (presetModified, modified, nullptr);
    }

    Strings fullPaths (std::initializer_list<const char*> relativePaths)
    {
        Strings paths;

        for (auto* path : relativePaths)
            paths.push_back (presetFile (path).getFullPathName());

        return paths;
    }

    // Copies the manager's list into Strings so it compares directly with fullPaths.
    Strings presetPaths() const { return { manager.presetPaths.begin(), manager.presetPaths.end() }; }

    // What the parameter state's timer does after a parameter change.
    void flushParameterValues() { processor->getValueTreeState().copyState(); }

    // Declared before manager, so the processor exists when the reference is taken; members
    // initialise in declaration order.
    std::unique_ptr<GuipluginAudioProcessor> processor = makeProcessor();
    ProcessorPresetManager& manager = processor->getPresetManager();
};
} // namespace

//==============================================================================
TEST_F (PresetBoxTest, ConstructionShowsTheCurrentPresetSelected)
{
    PresetBox box (manager);

    EXPECT_EQ (box.getName(), "");
    EXPECT_FALSE (box.isTextEditable());
    EXPECT_EQ (box.getTextWhenNothingSelected(), "No Preset Selected");
    EXPECT_EQ (box.getTextWhenNoChoicesAvailable(), "No Presets In Directory");
    EXPECT_EQ (itemTexts (box), Strings { "Default" });
    EXPECT_EQ (box.getText(), "Default");
    EXPECT_EQ (box.getSelectedItemIndex(), 0);
}

TEST_F (PresetBoxTest, FilesAreSortedByFullPathIgnoringCase)
{
    // The names probe the ordering: a space against a dot, an underscore, mixed case, an
    // upper-case extension and a leading dot. notes.txt lacks the preset extension.
    makeEntries ({ "Bass.rcp", "_x.rcp", "Bass 2.rcp", "B.rcp", "a.rcp", "Lead.RCP", "notes.txt", ".hidden.rcp" });

    PresetBox box (manager);

    // " " before ".", "_" after the letters; the extension in any case; hidden files included.
    EXPECT_EQ (itemTexts (box), (Strings { ".hidden", "a", "B", "Bass 2", "Bass", "Default", "Lead", "_x" }));
    // presetPaths runs in the same order as the items, so item index i names presetPaths[i].
    // notes.txt does not appear in it.
    EXPECT_EQ (presetPaths(), fullPaths ({ ".hidden.rcp", "a.rcp", "B.rcp", "Bass 2.rcp", "Bass.rcp", "Default.rcp", "Lead.RCP", "_x.rcp" }));
    // Item IDs start at 1 and follow item order.
    EXPECT_EQ (itemIds (box), (std::vector<int> { 1, 2, 3, 4, 5, 6, 7, 8 }));

    // The recursive iterator visits every item in every sub-menu.
    for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu(), true); it.next();)
    {
        EXPECT_TRUE (it.getItem().isEnabled) << it.getItem().text;
        EXPECT_FALSE (it.getItem().isTicked) << it.getItem().text;
    }
}

TEST_F (PresetBoxTest, SubFoldersComeFirstAsSubMenusAndTheirPresetsFirstInIndexOrder)
{
    makeEntries ({ "Bass.rcp", "Drums.old/", "Drums.old/Snare.rcp", "Drums.old/kick.rcp", "Drums.old/Deep/", "Drums.old/Deep/Tom.rcp" });

    PresetBox box (manager);

    // A sub-folder shows its name without the extension.
    EXPECT_EQ (outlineOf (*box.getRootMenu()), "Drums[Deep[Tom] kick Snare] Bass Default");
    // Items follow the menu depth first. The innermost folder's presets come before its parent's,
    // and all folder contents come before the root's files.
    EXPECT_EQ (itemTexts (box), (Strings { "Tom", "kick", "Snare", "Bass", "Default" }));
    EXPECT_EQ (presetPaths(), fullPaths ({ "Drums.old/Deep/Tom.rcp", "Drums.old/kick.rcp", "Drums.old/Snare.rcp", "Bass.rcp", "Default.rcp" }));
    EXPECT_EQ (itemIds (box), (std::vector<int> { 1, 2, 3, 4, 5 }));
}

TEST_F (PresetBoxTest, AFolderWithThePresetExtensionIsAnItemThatLoadsNothing)
{
    makeEntries ({ "Empty/", "Old.rcp/", "Old.rcp/Inside.rcp" });
    setParameter (*processor, "LFKnob", 4.0f);
    const auto before = blobOf (*processor);

    PresetBox box (manager);
    // Empty appears as a sub-menu with nothing inside. Old.rcp is a folder with the preset
    // extension, so it becomes an item named Old and its contents are not listed.
    EXPECT_EQ (outlineOf (*box.getRootMenu()), "Empty[] Default Old");

    // Index 1 is Old, since Empty adds no item and Default is index 0.
    box.setSelectedItemIndex (1, juce::sendNotificationAsync);
    runMessageLoop();

    EXPECT_EQ (box.getText(), "Old");
    // Picking the folder item changes the shown text, but the processor's state bytes stay as
    // before.
    EXPECT_EQ (blobOf (*processor), before);

    // Delete leaves the folder and its contents in place and keeps the state's name.
    box.deleteSelectedPreset();
    EXPECT_TRUE (presetFile ("Old.rcp/Inside.rcp").existsAsFile());
    EXPECT_EQ (state()[presetName], juce::var ("Default"));
}

// Listing such entries opens none of them; each is an item, and picking one returns promptly and
// loads nothing unless it is an ordinary preset within the size limit or a link to one.
TEST_F (PresetBoxTest, EntriesThatAreNotOrdinaryPresetsAreListedAndLoadNothing)
{
    // The source preset lives outside the preset folder, so only a link can reach it. LFKnob 3
    // marks a load from it.
    const auto preset = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Elsewhere/Source.rcp");
    ASSERT_TRUE (preset.getParentDirectory().createDirectory());
    setParameter (*processor, "LFKnob", 3.0f);
    manager.savePresetToFile (preset);
    // Default is removed so that the list holds only the lookalike entries.
    ASSERT_TRUE (presetFile ("Default.rcp").deleteFile());

    for (const auto& test : presetLookalikes::cases())
        test.make (presetFile (test.fileName), preset);

    const auto pipe = presetFile ("Pipe.rcp");
    std::unique_ptr<PresetBox> box;
    // The construction runs inside presetLookalikes::returnsUnaided with the pipe's path, and the
    // test fails with the message below if that check fails.
    ASSERT_TRUE (presetLookalikes::returnsUnaided ([&]
                                                   { box = std::make_unique<PresetBox> (manager); },
                                                   pipe))
        << "listing the folder blocked";

    // Every lookalike becomes an item, sorted by name. With Default gone, these are all of the
    // items.
    EXPECT_EQ (itemTexts (*box), (Strings { "At the limit", "Dangling", "Device", "Five GiB", "Folder", "Link", "Past the limit", "Pipe" }));

    for (const auto& test : presetLookalikes::cases())
    {
        SCOPED_TRACE (test.fileName);
        // Each case starts from LFKnob −7 and the name Before, refreshed into the box. A load then
        // shows as the name Source with LFKnob 3; no load shows as unchanged state bytes.
        setParameter (*processor, "LFKnob", -7.0f);
        setNameAndMark ("Before", false);
        box->refresh();
        const auto before = blobOf (*processor);

        // The item index is found through presetPaths, which lines up with the items.
        const auto index = manager.presetPaths.indexOf (presetFile (test.fileName).getFullPathName());
        ASSERT_GE (index, 0);

        EXPECT_TRUE (presetLookalikes::returnsUnaided ([&]
                                                       {
                                                           box->setSelectedItemIndex (index, juce::sendNotificationAsync);
                                                           runMessageLoop(); },
                                                       pipe))
            << "the pick blocked";

        if (test.loads)
        {
            EXPECT_EQ (state()[presetName], juce::var ("Source"));
            // Source was saved with LFKnob 3, and its file name became the state's name.
            EXPECT_FLOAT_EQ (rawValue (*processor, "LFKnob"), 3.0f);
        }
        else
        {
            EXPECT_EQ (blobOf (*processor), before);
        }
    }
}

TEST_F (PresetBoxTest, IdsAndPresetPathsAreRebuiltAtEveryRefresh)
{
    makeEntries ({ "b.rcp", "c.rcp" });
    PresetBox box (manager);
    EXPECT_EQ (itemIds (box), (std::vector<int> { 1, 2, 3 }));

    makeEntries ({ "a.rcp" });
    ASSERT_TRUE (presetFile ("c.rcp").deleteFile());
    box.refresh();
    // a was added and c removed. The refresh rebuilds the list, so the IDs run 1 to 3 again
    // instead of keeping the old numbers.
    EXPECT_EQ (itemTexts (box), (Strings { "a", "b", "Default" }));
    EXPECT_EQ (itemIds (box), (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ (presetPaths(), fullPaths ({ "a.rcp", "b.rcp", "Default.rcp" }));

    box.refresh();
    EXPECT_EQ (itemIds (box), (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ (presetPaths(), fullPaths ({ "a.rcp", "b.rcp", "Default.rcp" }));
}

TEST_F (PresetBoxTest, FoldersWithoutPresetsGiveNoItems)
{
    struct Case
    {
        std::initializer_list<const char*> entries;
        const char* outline;
    };

    // An empty folder; one holding only an empty sub-folder, which still gets its entry.
    for (const auto& test : { Case { {}, "" }, Case { { "Empty/" }, "Empty[]" } })
    {
        SCOPED_TRACE (test.outline);
        // Each case starts from an emptied folder, which also removes Default.
        ASSERT_TRUE (manager.presetFolder.deleteRecursively() && manager.presetFolder.createDirectory());
        makeEntries (test.entries);

        PresetBox box (manager);
        EXPECT_EQ (outlineOf (*box.getRootMenu()), test.outline);
        // The empty sub-folder gives a sub-menu but no item.
        EXPECT_EQ (box.getNumItems(), 0);
        EXPECT_EQ (box.getText(), "Default"); // the name, as free text
        EXPECT_TRUE (manager.presetPaths.isEmpty());

        // With no items, Next and Previous leave nothing selected and keep the free text.
        box.selectNextPreset();
        runMessageLoop();
        EXPECT_EQ (box.getSelectedItemIndex(), -1);
        EXPECT_EQ (box.getText(), "Default");

        box.selectPreviousPreset();
        runMessageLoop();
        EXPECT_EQ (box.getSelectedItemIndex(), -1);

        // With nothing selected, Delete leaves the name untouched.
        box.deleteSelectedPreset();
        EXPECT_EQ (state()[presetName], juce::var ("Default"));
    }
}

//==============================================================================
TEST_F (PresetBoxTest, TheShownTextIsTheNameWithAStarWhenModified)
{
    makeEntries ({ "Bass.rcp", "Lead.rcp" });
    PresetBox box (manager);

    struct Case
    {
        const char* name;
        bool modified;
        const char* shown;
        int selectedIndex;
    };

    // Only an unmodified name that matches an item selects it. Lead is index 2, after Bass and
    // Default. A modified name, an unknown name or an empty name leaves index −1 and is shown as
    // text.
    const Case cases[] {
        { "Lead", false, "Lead", 2 },
        { "Lead", true, "Lead*", -1 },
        { "Ghost", false, "Ghost", -1 }, // no such file: free text
        { "Ghost", true, "Ghost*", -1 },
        { "", false, "", -1 },
    };

    for (const auto& test : cases)
    {
        SCOPED_TRACE (juce::String (test.name) + (test.modified ? " (modified)" : ""));
        setNameAndMark (test.name, test.modified);

        // The box reads the name and the mark only when refreshed, so each case refreshes after
        // writing them.
        box.refresh();

        EXPECT_EQ (box.getText(), test.shown);
        EXPECT_EQ (box.getSelectedItemIndex(), test.selectedIndex);
    }
}

TEST_F (PresetBoxTest, ANameInTwoFoldersSelectsTheFirstInMenuOrder)
{
    makeEntries ({ "Bass.rcp", "Pads/", "Pads/Bass.rcp" });
    setNameAndMark ("Bass", false);

    PresetBox box (manager);

    // Sub-folders come before root files, so the Bass in Pads is index 0 and is the one selected.
    EXPECT_EQ (itemTexts (box), (Strings { "Bass", "Bass", "Default" }));
    EXPECT_EQ (box.getSelectedItemIndex(), 0);
}

//==============================================================================
TEST_F (PresetBoxTest, NextAndPreviousStepThroughThePresetsWithWrapAround)
{
    savePreset ("a.rcp", 1.0f);
    savePreset ("b.rcp", 2.0f);
    savePreset ("c.rcp", 3.0f);
    // Removing Default leaves exactly a, b and c at indices 0 to 2.
    ASSERT_TRUE (presetFile ("Default.rcp").deleteFile());
    setNameAndMark ("Ghost", false); // nothing selected
    // None of the presets holds this value, so each step's load shows in LFKnob.
    setParameter (*processor, "LFKnob", -9.0f);

    PresetBox box (manager);
    ASSERT_EQ (box.getSelectedItemIndex(), -1);

    struct Step
    {
        void (PresetBox::*action)();
        int index;
    };

    const Step steps[] {
        { &PresetBox::selectNextPreset, 0 }, // from no selection, the first
        { &PresetBox::selectNextPreset, 1 },
        { &PresetBox::selectNextPreset, 2 },
        { &PresetBox::selectNextPreset, 0 }, // past the last, the first
        { &PresetBox::selectPreviousPreset, 2 }, // before the first, the last
        { &PresetBox::selectPreviousPreset, 1 },
    };

    const Strings names { "a", "b", "c" };

    for (const auto& step : steps)
    {
        (box.*step.action)();
        runMessageLoop();

        SCOPED_TRACE (step.index);
        ASSERT_EQ (box.getSelectedItemIndex(), step.index);
        EXPECT_EQ (box.getText(), names[(size_t) step.index]);
        EXPECT_EQ (state()[presetName], juce::var (names[(size_t) step.index]));
        // Presets a, b and c were saved with LFKnob 1, 2 and 3, so index i loads i + 1. For
        // example, stepping back to index 2 gives 3.
        EXPECT_FLOAT_EQ (rawValue (*processor, "LFKnob"), (float) step.index + 1.0f);
        EXPECT_EQ (state()[presetModified], juce::var (false)); // a load is no change
    }
}

TEST_F (PresetBoxTest, PreviousFromNoSelectionSelectsTheLast)
{
    makeEntries ({ "a.rcp", "b.rcp" });
    // The mark keeps Default from being selected, so the box starts with no selection.
    setNameAndMark ("Default", true);

    PresetBox box (manager);
    ASSERT_EQ (box.getText(), "Default*");

    box.selectPreviousPreset();
    runMessageLoop();

    // Index 2 is Default, after a and b. Previous from no selection goes to the last item and
    // loads it, and the star is gone.
    EXPECT_EQ (box.getSelectedItemIndex(), 2);
    EXPECT_EQ (box.getText(), "Default");
}

TEST_F (PresetBoxTest, NextAndPreviousOnASingleItemLoadNothing)
{
    ASSERT_TRUE (presetFile ("Default.rcp").existsAsFile());
    PresetBox box (manager);
    ASSERT_EQ (box.getSelectedItemIndex(), 0);

    // LFKnob is changed after construction. It must still read 5 afterwards, which shows that
    // stepping with a single item reloads nothing.
    setParameter (*processor, "LFKnob", 5.0f);

    for (auto action : { &PresetBox::selectNextPreset, &PresetBox::selectPreviousPreset })
    {
        (box.*action)();
        runMessageLoop();

        EXPECT_EQ (box.getSelectedItemIndex(), 0);
        EXPECT_FLOAT_EQ (rawValue (*processor, "LFKnob"), 5.0f);
    }
}

//==============================================================================
TEST_F (PresetBoxTest, DeleteRemovesTheSelectedPresetAndClearsTheNameAndMark)
{
    savePreset ("a.rcp", 1.0f);
    savePreset ("b.rcp", 2.0f);
    PresetBox box (manager);

    box.setSelectedItemIndex (1, juce::sendNotificationAsync);
    runMessageLoop();
    ASSERT_EQ (box.getText(), "b");
    state().setProperty (presetModified, true, nullptr); // a change since the load; "*" not shown yet

    box.deleteSelectedPreset();

    EXPECT_FALSE (presetFile ("b.rcp").exists());
    // Delete clears the name to an empty string and the mark to false.
    EXPECT_EQ (state()[presetName], juce::var (""));
    EXPECT_EQ (state()[presetModified], juce::var (false));
    EXPECT_EQ (itemTexts (box), (Strings { "a", "Default" }));
    EXPECT_EQ (presetPaths(), fullPaths ({ "a.rcp", "Default.rcp" }));
    // The list is rebuilt after the delete; the name is now empty, so nothing matches it.
    EXPECT_EQ (box.getSelectedItemIndex(), -1);
    EXPECT_EQ (box.getText(), "");
    // LFKnob keeps b's value of 2, so the delete did not load a neighbouring preset.
    EXPECT_FLOAT_EQ (rawValue (*processor, "LFKnob"), 2.0f); // nothing else loaded

    // Nothing is selected now: a second Delete does nothing.
    box.deleteSelectedPreset();
    EXPECT_TRUE (presetFile ("a.rcp").existsAsFile());
    EXPECT_TRUE (presetFile ("Default.rcp").existsAsFile());
}

TEST_F (PresetBoxTest, DeletingTheLastPresetLeavesAnEmptyMenu)
{
    PresetBox box (manager);
    ASSERT_EQ (box.getSelectedItemIndex(), 0);

    box.deleteSelectedPreset();

    EXPECT_FALSE (presetFile ("Default.rcp").exists());
    // With its only file gone, the list has no items and the text is the emptied name.
    EXPECT_EQ (box.getNumItems(), 0);
    EXPECT_EQ (box.getText(), "");
}

TEST_F (PresetBoxTest, DeleteDoesNothingWhileTheModifiedNameIsShown)
{
    makeEntries ({ "a.rcp" });
    setNameAndMark ("a", true);
    PresetBox box (manager);
    // The modified name matches no item, so nothing is selected and Delete has no target.
    ASSERT_EQ (box.getText(), "a*");

    box.deleteSelectedPreset();

    EXPECT_TRUE (presetFile ("a.rcp").existsAsFile());
    EXPECT_EQ (state()[presetName], juce::var ("a"));
    EXPECT_EQ (state()[presetModified], juce::var (true));

    // From that state, Next starts at the first item and Previous at the last.
    box.selectNextPreset();
    runMessageLoop();
    EXPECT_EQ (box.getSelectedItemIndex(), 0);
}

//==============================================================================
TEST_F (PresetBoxTest, AParameterChangeMarksThePresetModified)
{
    PresetBox box (manager);
    ASSERT_EQ (state()[presetModified], juce::var (false));

    setParameter (*processor, "driveKnob", 1.25f);
    // The change reaches the tree only when the parameter state copies its values. Calling that
    // here makes it happen without waiting for the timer.
    flushParameterValues();

    EXPECT_EQ (state()[presetModified], juce::var (true));
    EXPECT_EQ (box.getText(), "Default"); // the mark is shown at the next refresh

    box.refresh();
    EXPECT_EQ (box.getText(), "Default*");
    EXPECT_EQ (box.getSelectedItemIndex(), -1);
}

TEST_F (PresetBoxTest, AnyOtherPropertyOfTheStateMarksIt)
{
    PresetBox box (manager);

    state().setProperty ("Something_Else", 1, nullptr);

    EXPECT_EQ (state()[presetModified], juce::var (true));
}

TEST_F (PresetBoxTest, TheBoxAndTheManagerWritingThePresetPropertiesDoNotMarkIt)
{
    savePreset ("a.rcp", 1.0f);
    PresetBox box (manager);

    setParameter (*processor, "LFKnob", -4.0f); // written into the tree by the save below
    // The box is passed to the save, which writes the name and the parameter values into the tree;
    // these writes must not set the mark.
    manager.savePreset (&box, presetFile ("b.rcp"));
    EXPECT_EQ (state()[presetModified], juce::var (false));

    box.refresh();
    runMessageLoop();
    EXPECT_EQ (box.getText(), "b");
    // After the refresh, b sorts after a and is selected at index 1.
    EXPECT_EQ (box.getSelectedItemIndex(), 1);
    EXPECT_EQ (state()[presetModified], juce::var (false));

    box.deleteSelectedPreset();
    EXPECT_EQ (state()[presetModified], juce::var (false));
}

TEST_F (PresetBoxTest, ALoadThatSnapsValuesDoesNotMarkThePreset)
{
    // The value is in range here. The preset file then gets 20000 written into its tree directly,
    // bypassing the parameter's range.
    setParameter (*processor, "HFFreqKnob", 8000.0f);

    // Out of range: the load snaps the parameter to 16000 and writes that back into the tree.
    auto tree = treeOf (blobOf (*processor));
    tree.getChildWithProperty ("id", "HFFreqKnob").setProperty ("value", 20000.0, nullptr);
    tree.setProperty (presetName, "Bright", nullptr);
    const auto bytes = bytesOf (tree);
    ASSERT_TRUE (presetFile ("Bright.rcp").replaceWithData (bytes.getData(), bytes.getSize()));

    PresetBox box (manager);
    box.setSelectedItemIndex (0, juce::sendNotificationAsync);
    runMessageLoop();

    EXPECT_EQ (state()[presetName], juce::var ("Bright"));
    EXPECT_FLOAT_EQ (rawValue (*processor, "HFFreqKnob"), 16000.0f);
    // The snapped value written back during the load does not count as a change.
    EXPECT_EQ (state()[presetModified], juce::var (false));

    // The box still listens to the new tree.
    setParameter (*processor, "HFFreqKnob", 6000.0f);
    flushParameterValues();
    EXPECT_EQ (state()[presetModified], juce::var (true));
}

// The box never waits for the state lock inside the tree's callback, where the framework may hold
// its own lock: a change heard while a host thread holds the state lock is marked from the message
// loop once the lock is free.
TEST_F (PresetBoxTest, AChangeHeardWhileAHostThreadHoldsTheStateLockIsMarkedLater)
{
    PresetBox box (manager);
    // held tells the test that the host thread owns the lock; heard lets that thread release it
    // once the property has been set.
    std::promise<void> held, heard;

    std::thread host ([&]
                      {
                          const juce::ScopedLock lock (manager.stateLock);
                          held.set_value();
                          // The 20-second wait bounds the handshake, so the host thread returns
                          // even if heard is never set.
                          heard.get_future().wait_for (std::chrono::seconds (20)); });

    held.get_future().wait();
    state().setProperty ("Something_Else", 1, nullptr);
    heard.set_value();
    host.join();

    // Right after the host thread releases the lock the mark is still unset; only delivering the
    // posted message sets it.
    EXPECT_EQ (state()[presetModified], juce::var (false));
    runMessageLoop();
    EXPECT_EQ (state()[presetModified], juce::var (true));
}

TEST_F (PresetBoxTest, NothingMarksThePresetOnceTheBoxIsGone)
{
    {
        // The box is destroyed at the closing brace, before the parameter change below.
        PresetBox box (manager);
    }

    setParameter (*processor, "driveKnob", 1.25f);
    flushParameterValues();

    EXPECT_EQ (state()[presetModified], juce::var (false));
}

//==============================================================================
TEST_F (PresetBoxTest, AfterALoadThroughTheBoxDeleteClearsTheLoadedState)
{
    savePreset ("a.rcp", 1.0f);
    PresetBox box (manager);

    box.setSelectedItemIndex (0, juce::sendNotificationAsync);
    runMessageLoop();
    ASSERT_EQ (state()[presetName], juce::var ("a"));

    box.deleteSelectedPreset();

    EXPECT_EQ (state()[presetName], juce::var (""));
    EXPECT_EQ (box.getText(), "");
}

TEST_F (PresetBoxTest, AStateRestoredByTheHostIsWhatTheNextRefreshShowsAndDeleteClears)
{
    savePreset ("a.rcp", 1.0f);
    savePreset ("Lead.rcp", 2.0f);
    PresetBox box (manager);

    auto restored = treeOf (blobOf (*processor));
    restored.setProperty (presetName, "a", nullptr);
    restored.setProperty (presetModified, false, nullptr);
    readBlob (*processor, bytesOf (restored)); // not through the box: it keeps its text

    // The box keeps showing Lead, the name from the last save, until it is refreshed.
    EXPECT_EQ (box.getText(), "Lead");

    box.refresh();
    EXPECT_EQ (box.getText(), "a");

    // Delete removes a, the file named by the restored state.
    box.deleteSelectedPreset();
    EXPECT_FALSE (presetFile ("a.rcp").exists());
    EXPECT_EQ (state()[presetName], juce::var (""));
    EXPECT_EQ (state()[presetModified], juce::var (false));
}

// The window stays open while the host restores a state on its own thread; with no refresh in
// between, Delete clears the restored state, not the one the box was showing before.
TEST_F (PresetBoxTest, DeleteAfterTheHostRestoredAStateClearsTheRestoredState)
{
    // Both mark values must end the same way: the restored name's file is deleted, and the name
    // and mark are cleared.
    for (const bool restoredMark : { false, true })
    {
        SCOPED_TRACE (restoredMark ? "restored with the mark" : "restored without the mark");
        savePreset ("Lead.rcp", 2.0f);
        savePreset ("a.rcp", 1.0f);
        PresetBox box (manager);
        ASSERT_EQ (box.getText(), "a");

        auto restored = treeOf (blobOf (*processor));
        restored.setProperty (presetModified, restoredMark, nullptr);
        const auto bytes = bytesOf (restored);
        // Reading the blob on another thread and joining before the checks stands for a host
        // restoring state while the window is open.
        std::thread host ([&]
                          { readBlob (*processor, bytes); });
        host.join();
        // a was saved last, so restoring the current bytes keeps the name a.
        ASSERT_EQ (state()[presetName], juce::var ("a"));

        box.deleteSelectedPreset();

        EXPECT_FALSE (presetFile ("a.rcp").exists());
        EXPECT_EQ (state()[presetName], juce::var (""));
        EXPECT_EQ (state()[presetModified], juce::var (false));
        EXPECT_EQ (box.getText(), "");
    }
}

TEST_F (PresetBoxTest, AChangeAfterTheHostRestoredAStateMarksTheRestoredState)
{
    PresetBox box (manager);
    // Restoring the processor's own bytes replaces the tree; the later change must still mark the
    // restored tree.
    readBlob (*processor, blobOf (*processor));
    ASSERT_EQ (state()[presetModified], juce::var (false));

    setParameter (*processor, "driveKnob", 1.25f);
    flushParameterValues();

    EXPECT_EQ (state()[presetModified], juce::var (true));
}

TEST_F (PresetBoxTest, ARefreshAfterAPickDoesNotLoadASameNamedPresetFromAnotherFolder)
{
    savePreset ("Pads/Bass.rcp", 1.0f);
    savePreset ("Bass.rcp", 2.0f);
    PresetBox box (manager);
    ASSERT_EQ (itemTexts (box), (Strings { "Bass", "Bass", "Default" }));

    // Index 1 is the root Bass, holding LFKnob 2; the one in Pads holds 1.
    box.setSelectedItemIndex (1, juce::sendNotificationAsync);
    runMessageLoop();
    ASSERT_FLOAT_EQ (rawValue (*processor, "LFKnob"), 2.0f);

    // As after a Save: the name selects the first "Bass", the one in Pads.
    box.refresh();
    runMessageLoop();

    // The refresh selects the Pads Bass by name but must not load it, so LFKnob stays at 2.
    EXPECT_EQ (box.getSelectedItemIndex(), 0);
    EXPECT_FLOAT_EQ (rawValue (*processor, "LFKnob"), 2.0f);
}

TEST_F (PresetBoxTest, ARefreshKeepsChangesMadeWhileTheWindowWasClosed)
{
    savePreset ("Bass.rcp", 1.0f);

    // Nothing marks the state while no box exists.
    setParameter (*processor, "LFKnob", 6.0f);
    // No box is listening, so the mark stays false and the name still selects Bass when the box is
    // built.
    flushParameterValues();

    PresetBox box (manager);
    ASSERT_EQ (box.getText(), "Bass");

    // As after a cancelled Save.
    box.refresh();
    runMessageLoop();

    EXPECT_EQ (box.getText(), "Bass");
    // The refresh must not reload Bass, which would set LFKnob back to 1.
    EXPECT_FLOAT_EQ (rawValue (*processor, "LFKnob"), 6.0f);
}

//==============================================================================
TEST_F (PresetBoxTest, LinksBackToAFolderBeingScannedAreLeftOut)
{
    namespace fs = std::filesystem;

    struct Link
    {
        const char* path;
        const char* target;
    };

    struct Case
    {
        std::vector<Link> links;
        Strings entries; // sub-menus sorted: they come in listing order
    };

    // Links that lead to a folder being scanned are dropped: Loop points to the root, and
    // Pads/Back points to the parent of Pads, which is the root.
    const Case cases[] {
        { { { "Loop", "." }, { "Alias", "Pads" } }, { "Alias[Warm]", "Pads[Warm]", "Default" } }, // Alias leads elsewhere
        { { { "Pads/Back", ".." } }, { "Pads[Warm]", "Default" } },
    };

    for (const auto& test : cases)
    {
        SCOPED_TRACE (test.links.front().path);
        ASSERT_TRUE (manager.presetFolder.deleteRecursively() && manager.presetFolder.createDirectory());
        savePreset ("Default.rcp", 0.0f);
        makeEntries ({ "Pads/", "Pads/Warm.rcp" });

        // u8path reads the UTF-8 string that toStdString returns, so folder names outside ASCII
        // convert intact.
        const auto root = fs::u8path (manager.presetFolder.getFullPathName().toStdString());

        for (const auto& link : test.links)
            fs::create_directory_symlink (link.target, root / link.path);

        PresetBox box (manager);

        auto entries = entriesOf (*box.getRootMenu());
        // Everything except the last entry, Default, is sorted before comparing.
        std::sort (entries.begin(), entries.end() - 1);
        EXPECT_EQ (entries, test.entries);
    }
}
