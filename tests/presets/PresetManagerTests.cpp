/*
 * Exercises the preset manager against real files in the preset folder under the user's documents
 * directory. Each test builds a processor through the fixture, drives savePresetToFile,
 * savePreset, loadPresetFromFile or loadPresetAtIndex, and then compares file bytes with the
 * processor's blob and the name and modified properties in its state tree. ModifiedMarker stands
 * in for the editor's listener, FileSizeLimit makes writes fail as on a full disk, and fileNamesIn
 * lists every entry, hidden ones included, so that temporary files left behind show up. The last
 * tests run saves, loads and host state calls from several threads at once.
 */
#include "PresetLookalikes.h"
#include "ProcessorTestHelpers.h"
#include "WithoutDocuments.h"

#include "presets/PresetBox.h"
#include "presets/ProcessorPresetManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace
{
// The state properties that hold the preset's name and its modified flag; the tests read and set
// them directly on the processor's tree.
const juce::Identifier presetName { "Current_Selected_Preset" };
const juce::Identifier presetModified { "Preset_Has_Been_Modified" };

juce::File presetFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Quillmarch/Presets/KORVALUNE");
}

// A failed read is reported with the path but does not stop the test, so the comparison that
// follows fails as well.
juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock block;
    EXPECT_TRUE (file.loadFileAsData (block)) << file.getFullPathName();
    return block;
}

// Returns a reference, so setProperty calls in the tests write straight into the processor's live
// state.
juce::ValueTree& stateOf (GuipluginAudioProcessor& processor)
{
    return processor.getValueTreeState().state;
}

// Marks the preset modified whenever any other property of the state changes, as the editor's
// preset box does.
struct ModifiedMarker final : juce::ValueTree::Listener
{
    // The listener is registered for exactly as long as the marker lives, so a marker must not
    // outlive the processor whose tree it watches.
    explicit ModifiedMarker (juce::ValueTree& stateToWatch) : state (stateToWatch) { state.addListener (this); }
    ~ModifiedMarker() override { state.removeListener (this); }

    // Skipping the two preset properties keeps the marker from re-triggering itself when it sets
    // the flag, and keeps a save that renames the preset from marking it modified.
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override
    {
        if (property != presetName && property != presetModified)
            state.setProperty (presetModified, true, nullptr);
    }

    juce::ValueTree& state;
};

juce::StringArray fileNamesIn (const juce::File& folder)
{
    juce::StringArray names;

    // Non-recursive, and directories are listed alongside files, so leftover temporary files and
    // folders count as entries too.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories)) // hidden ones too
        names.add (entry.getFile().getFileName());

    // A case-sensitive sort gives a fixed order for comparing with expected arrays; '.' sorts
    // before letters, so hidden names such as ".Other.rcp.1234.saving" come before "Bright.rcp".
    names.sort (false);
    return names;
}

// While it lives, files can grow to a few bytes only: writes beyond fail as on a full disk.
struct FileSizeLimit
{
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
    // process; the limit covers the whole process, other threads included.
    FileSizeLimit()
    {
        ::getrlimit (RLIMIT_FSIZE, &saved);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        auto limited = saved;
        // Only the soft limit is lowered: any write that would take a file past 16 bytes fails.
        limited.rlim_cur = 16;
        ::setrlimit (RLIMIT_FSIZE, &limited);
    }

    // Restores the limit before the handler, so no write can raise the signal under the old
    // handler while the limit still holds.
    ~FileSizeLimit()
    {
        ::setrlimit (RLIMIT_FSIZE, &saved);
        std::signal (SIGXFSZ, previousHandler);
    }

    rlimit saved {};
    void (*previousHandler) (int) = nullptr;
};

struct PresetManager : WithoutDocuments
{
    // Declared before manager, so the processor already exists when the reference below is bound
    // to its manager.
    std::unique_ptr<GuipluginAudioProcessor> processor = makeProcessor();
    ProcessorPresetManager& manager = processor->getPresetManager();
};
} // namespace

//==============================================================================
TEST_F (WithoutDocuments, FirstConstructionMakesTheFolderAndTheDefaultPreset)
{
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    // The test requires a documents directory that does not exist yet, so construction has to
    // create the whole folder chain.
    ASSERT_FALSE (documents.exists());

    auto processor = makeProcessor();
    auto& manager = processor->getPresetManager();

    EXPECT_EQ (manager.presetFolder, presetFolder());
    EXPECT_EQ (manager.presetExtension, ".rcp");
    // Construction alone leaves the list empty even though Default.rcp exists; a later test fills
    // it through a PresetBox refresh.
    EXPECT_TRUE (manager.presetPaths.isEmpty());
    EXPECT_TRUE (presetFolder().isDirectory());

    const auto defaultPreset = presetFolder().getChildFile ("Default.rcp");
    ASSERT_TRUE (defaultPreset.existsAsFile());
    // Byte equality with the fresh processor's blob shows the default preset is exactly the
    // initial state.
    EXPECT_EQ (contentOf (defaultPreset), blobOf (*processor));

    const auto tree = treeOf (contentOf (defaultPreset));
    EXPECT_EQ (tree[presetName], juce::var ("Default"));
    EXPECT_EQ (tree[presetModified], juce::var (false));
    EXPECT_EQ (tree.getNumChildren(), 24);
}

TEST_F (WithoutDocuments, AnExistingDefaultPresetIsNeverRewritten)
{
    // The inner scope destroys the first processor before the second is constructed.
    juce::MemoryBlock userDefault;
    {
        auto processor = makeProcessor();
        setParameter (*processor, "driveKnob", 1.5f);
        processor->getPresetManager().savePresetToFile (presetFolder().getChildFile ("Default.rcp"));
        userDefault = contentOf (presetFolder().getChildFile ("Default.rcp"));
    }

    auto processor = makeProcessor();

    EXPECT_EQ (contentOf (presetFolder().getChildFile ("Default.rcp")), userDefault);
    EXPECT_EQ (stateOf (*processor)[presetName], juce::var ("Default"));
    EXPECT_EQ (stateOf (*processor)[presetModified], juce::var (false));
    // 0.05 differs from the 1.5 saved above, so this shows the constructor neither rewrote nor
    // read the existing file.
    EXPECT_FLOAT_EQ (rawValue (*processor, "driveKnob"), 0.05f); // a new processor is not loaded from it
}

TEST_F (WithoutDocuments, AFolderInPlaceOfTheDefaultPresetCountsAsMissing)
{
    const auto inTheWay = presetFolder().getChildFile ("Default.rcp");
    // A directory takes the file's place; the constructor must neither remove it nor fail.
    ASSERT_TRUE (inTheWay.createDirectory());

    auto processor = makeProcessor();

    EXPECT_TRUE (inTheWay.isDirectory());
    EXPECT_EQ (stateOf (*processor)[presetName], juce::var ("Default"));
}

//==============================================================================
TEST_F (PresetManager, SavingOntoAnExistingFileLeavesExactlyTheNewBlob)
{
    const auto file = presetFolder().getChildFile ("Bright.rcp");
    // 100000 bytes of junk: if the new blob is shorter, comparing the whole file below shows it
    // was replaced, since writing in place would leave the junk's tail.
    juce::MemoryBlock junk (100000, false);
    junk.fillWith (0x5a);
    ASSERT_TRUE (file.replaceWithData (junk.getData(), junk.getSize()));

    setParameter (*processor, "HFKnob", 4.5f);
    stateOf (*processor).setProperty (presetModified, true, nullptr);
    manager.savePresetToFile (file);

    EXPECT_EQ (stateOf (*processor)[presetName], juce::var ("Bright"));
    EXPECT_EQ (stateOf (*processor)[presetModified], juce::var (false));
    EXPECT_EQ (contentOf (file), blobOf (*processor));
    EXPECT_FLOAT_EQ ((float) (double) treeOf (contentOf (file)).getChildWithProperty ("id", "HFKnob")["value"], 4.5f);
    // No hidden temporary file is left beside the two presets.
    EXPECT_EQ (fileNamesIn (presetFolder()), juce::StringArray ({ "Bright.rcp", "Default.rcp" }));
}

TEST_F (PresetManager, ASaveThatFailsLeavesTheOldFileAndTheStateAsTheyWere)
{
    const auto file = presetFolder().getChildFile ("Bright.rcp");
    setParameter (*processor, "HFKnob", 4.5f);
    manager.savePresetToFile (file);
    const auto saved = contentOf (file);

    const auto folderInTheWay = presetFolder().getChildFile ("Folder.rcp");
    // A file inside keeps the folder non-empty, so it cannot simply be removed and replaced by a
    // file.
    ASSERT_TRUE (folderInTheWay.getChildFile ("inside.txt").create());

    setParameter (*processor, "HFKnob", -4.5f);
    stateOf (*processor).setProperty (presetName, "Other", nullptr);
    stateOf (*processor).setProperty (presetModified, true, nullptr);

    {
        // The disk is full: nothing of the new blob can be written.
        FileSizeLimit full;
        // The limit ends with this scope, before the next failing save.
        manager.savePresetToFile (file);
    }

    // A folder of that name cannot be replaced by a file.
    manager.savePresetToFile (folderInTheWay);

    // A state that a host filled beyond the largest preset file could never be loaded back.
    juce::ValueTree foreign ("FOREIGN");
    // A property of exactly the maximum file size pushes the blob past the limit, since the rest
    // of the tree adds to it.
    foreign.setProperty ("bytes", juce::MemoryBlock ((size_t) ProcessorPresetManager::maximumPresetFileSize), nullptr);
    stateOf (*processor).appendChild (foreign, nullptr);
    manager.savePresetToFile (file);
    // Removing the child brings the state back to a size the final save can write.
    stateOf (*processor).removeChild (foreign, nullptr);

    // After three failed saves the old file, the folder's content, the name "Other" and the
    // modified flag are all untouched.
    EXPECT_EQ (contentOf (file), saved);
    EXPECT_TRUE (folderInTheWay.getChildFile ("inside.txt").existsAsFile());
    EXPECT_EQ (stateOf (*processor)[presetName], juce::var ("Other"));
    EXPECT_EQ (stateOf (*processor)[presetModified], juce::var (true));
    EXPECT_EQ (fileNamesIn (presetFolder()), juce::StringArray ({ "Bright.rcp", "Default.rcp", "Folder.rcp" }));

    // Once the disk has room, the same save goes through.
    manager.savePresetToFile (file);
    // The same call with the same state now replaces the file and takes its name from it.
    EXPECT_EQ (contentOf (file), blobOf (*processor));
    EXPECT_EQ (stateOf (*processor)[presetName], juce::var ("Bright"));
}

TEST_F (WithoutDocuments, ADefaultPresetThatCannotBeWrittenLeavesNothingBehind)
{
    // The folder already exists, so the only write during construction is the default preset's,
    // which the limit makes fail.
    ASSERT_TRUE (presetFolder().createDirectory());

    {
        FileSizeLimit full;
        auto processor = makeProcessor();
        EXPECT_EQ (stateOf (*processor)[presetName], juce::var ("Default"));
    }

    // Neither a truncated Default.rcp nor its temporary file remains.
    EXPECT_TRUE (fileNamesIn (presetFolder()).isEmpty());

    // The next construction with room to write makes it.
    auto processor = makeProcessor();
    EXPECT_EQ (contentOf (presetFolder().getChildFile ("Default.rcp")), blobOf (*processor));
}

// A save killed while it wrote leaves its hidden temporary file behind. The next save of that
// preset removes its leftovers, all but one whose lock a running save holds; none is ever listed.
TEST_F (PresetManager, ASaveRemovesThePresetsLeftoversThatNoSaveHolds)
{
    const auto file = presetFolder().getChildFile ("Bright.rcp");
    // 2 << 20 is 2097152 bytes, far past the 16-byte limit used elsewhere, so these stand for
    // large interrupted writes.
    juce::MemoryBlock partial (2 << 20);
    partial.fillWith (0x5a);

    // Each name is a dot, the preset's file name, a hexadecimal part and ".saving"; all three are
    // expected to go, except the one locked below.
    for (auto* leftover : { ".Bright.rcp.1f2e3d4c5b6a7988.saving", ".Bright.rcp.0.saving", ".Bright.rcp.77aa.saving" })
        ASSERT_TRUE (presetFolder().getChildFile (leftover).replaceWithData (partial.getData(), partial.getSize()));

    // Not leftovers of this preset: another preset's, names of another shape, a folder.
    for (auto* other : { ".Other.rcp.1234.saving", ".Bright.rcp.notes.saving", "Bright.rcp.1234.saving" })
        ASSERT_TRUE (presetFolder().getChildFile (other).create());

    // A directory with a name of the leftover shape must survive a save.
    ASSERT_TRUE (presetFolder().getChildFile (".Bright.rcp.abc.saving").createDirectory());

    // A save of the same preset still writing, in another instance.
    const auto running = ::open (presetFolder().getChildFile (".Bright.rcp.77aa.saving").getFullPathName().toRawUTF8(), O_RDONLY);
    ASSERT_GE (running, 0);
    ASSERT_EQ (::flock (running, LOCK_EX), 0);

    PresetBox box (manager);
    const auto listed = [&]
    {
        box.refresh();
        juce::StringArray names;

        for (const auto& path : manager.presetPaths)
            names.add (juce::File (path).getFileName());

        return names;
    };

    // None of the hidden files appears in the list, only the real preset.
    EXPECT_EQ (listed(), juce::StringArray ({ "Default.rcp" }));

    manager.savePresetToFile (file);

    EXPECT_EQ (contentOf (file), blobOf (*processor));
    const juce::StringArray others { ".Bright.rcp.abc.saving", ".Bright.rcp.notes.saving", ".Other.rcp.1234.saving", "Bright.rcp", "Bright.rcp.1234.saving", "Default.rcp" };
    auto withRunning = others;
    // The running save's file sorts first because '7' comes before 'a' and 'n' in the same
    // position.
    withRunning.insert (0, ".Bright.rcp.77aa.saving");
    // Joining into strings makes a mismatch show both whole listings in the failure message.
    EXPECT_EQ (fileNamesIn (presetFolder()).joinIntoString (" "), withRunning.joinIntoString (" "));
    EXPECT_EQ (listed(), juce::StringArray ({ "Bright.rcp", "Default.rcp" }));

    // Once that save has ended without a trace, the next save removes its file too.
    ::close (running);
    manager.savePresetToFile (file);
    // With the lock released, the last leftover of this preset is removed as well; all the other
    // entries stay.
    EXPECT_EQ (fileNamesIn (presetFolder()).joinIntoString (" "), others.joinIntoString (" "));
}

// Two instances saving one preset at once: neither removes the other's file while it is written,
// so every save goes through.
TEST_F (PresetManager, TwoInstancesSavingOnePresetAtOnceBothSucceed)
{
#if JUCE_DEBUG
    // Both threads call the manager off the message thread, which the debug build's assertions
    // reject.
    GTEST_SKIP() << "the manager's operations assert that they run on the message thread";
#endif
    const auto file = presetFolder().getChildFile ("Shared.rcp");
    // Atomic because both threads count failures.
    std::atomic<int> failedSaves { 0 };

    const auto saveRepeatedly = [&] (ProcessorPresetManager& instance)
    {
        for (int i = 0; i < 100; ++i)
        {
            // Setting a different name first makes success visible: a save that went through
            // renames the state to "Shared", taken from the file name.
            instance.setPresetName ("Other");
            instance.savePresetToFile (file);

            if (instance.getPresetName() != "Shared")
                ++failedSaves;
        }
    };

    // A second processor with its own manager, writing into the same folder.
    auto other = makeProcessor();
    std::thread elsewhere ([&]
                           { saveRepeatedly (other->getPresetManager()); });
    saveRepeatedly (manager);
    elsewhere.join();

    EXPECT_EQ (failedSaves.load(), 0);
    // Two hundred saves leave the preset and the default file and no temporary file.
    EXPECT_EQ (fileNamesIn (presetFolder()), juce::StringArray ({ "Default.rcp", "Shared.rcp" }));
}

TEST_F (PresetManager, AFileElsewhereOrWithAnotherExtensionIsWrittenAllTheSame)
{
    const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Elsewhere/Take 2.txt");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());

    manager.savePresetToFile (file);

    // The name is the file name without its extension, whatever the folder or extension.
    EXPECT_EQ (stateOf (*processor)[presetName], juce::var ("Take 2"));
    EXPECT_EQ (contentOf (file), blobOf (*processor));
}

TEST_F (PresetManager, TheSavedBlobCarriesTheLatestValuesAndAClearMark)
{
    // From here on any parameter value written into the tree would mark the preset modified.
    ModifiedMarker marker (stateOf (*processor));

    // Changed just now: the framework's timer has not yet written the value into the tree.
    setParameter (*processor, "driveKnob", 1.75f);
    const auto file = presetFolder().getChildFile ("Hot.rcp");
    manager.savePreset (&marker, file);

    const auto saved = treeOf (contentOf (file));
    EXPECT_EQ (saved[presetName], juce::var ("Hot"));
    EXPECT_EQ (saved[presetModified], juce::var (false));
    // The saved value is 1.75 although the tree had not received it yet, and the marker's reaction
    // to that write did not leave the flag set.
    EXPECT_FLOAT_EQ ((float) (double) saved.getChildWithProperty ("id", "driveKnob")["value"], 1.75f);
    EXPECT_EQ (stateOf (*processor)[presetModified], juce::var (false));
}

TEST_F (PresetManager, ALoadedFileGivesItsStoredNameNotItsFileName)
{
    setParameter (*processor, "driveKnob", 1.5f);
    const auto saved = presetFolder().getChildFile ("Warm.rcp");
    manager.savePresetToFile (saved);

    const auto renamed = presetFolder().getChildFile ("Cold.rcp");
    // The file is renamed, so the name it carries inside differs from its file name.
    ASSERT_TRUE (saved.moveFileTo (renamed));

    setParameter (*processor, "driveKnob", 0.3f);
    stateOf (*processor).setProperty (presetName, "Other", nullptr);
    stateOf (*processor).setProperty (presetModified, true, nullptr);

    manager.loadPresetFromFile (renamed);

    // Name and flag come from the tree stored in the file; 1.5 replaces the 0.3 set just before.
    EXPECT_EQ (stateOf (*processor)[presetName], juce::var ("Warm"));
    EXPECT_EQ (stateOf (*processor)[presetModified], juce::var (false));
    EXPECT_FLOAT_EQ (rawValue (*processor, "driveKnob"), 1.5f);
}

TEST_F (PresetManager, FilesThatHoldNoStateChangeNothing)
{
    const auto empty = presetFolder().getChildFile ("Empty.rcp");
    // An empty file holds no state, so the blob must stay byte for byte as before.
    ASSERT_TRUE (empty.create());

    const auto folder = presetFolder().getChildFile ("Old.rcp");
    ASSERT_TRUE (folder.createDirectory());

    setParameter (*processor, "MFKnob", -2.0f);
    const auto before = blobOf (*processor);

    manager.loadPresetFromFile (empty);
    EXPECT_EQ (blobOf (*processor), before);

    // A folder opens as a stream here; reading it must neither hang nor change the state.
    manager.loadPresetFromFile (folder);
    EXPECT_EQ (blobOf (*processor), before);
}

// Only an ordinary file up to the size limit is read, or a link to one: a pipe would block the
// message thread for ever, a huge file exhaust memory. The others change nothing, promptly.
TEST_F (PresetManager, OnlyOrdinaryFilesUpToTheLimitAreLoaded)
{
    // The source lies outside the preset folder, so the links in the lookalike cases point
    // elsewhere.
    const auto preset = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Elsewhere/Source.rcp");
    ASSERT_TRUE (preset.getParentDirectory().createDirectory());
    setParameter (*processor, "LFKnob", 3.0f);
    manager.savePresetToFile (preset);

    for (const auto& test : presetLookalikes::cases())
    {
        SCOPED_TRACE (test.fileName);
        const auto entry = presetFolder().getChildFile (test.fileName);
        test.make (entry, preset);

        // Each round first moves the state away from the source's, so a load that took place can
        // be told from one that did not.
        setParameter (*processor, "LFKnob", -7.0f);
        stateOf (*processor).setProperty (presetName, "Before", nullptr);
        const auto before = blobOf (*processor);

        // If the load blocks on the pipe, the watchdog opens the pipe for writing to end the read,
        // and the expectation fails.
        EXPECT_TRUE (presetLookalikes::returnsUnaided ([&]
                                                       { manager.loadPresetFromFile (entry); },
                                                       entry))
            << "the load blocked";

        if (test.loads)
        {
            EXPECT_EQ (stateOf (*processor)[presetName], juce::var ("Source"));
            EXPECT_FLOAT_EQ (rawValue (*processor, "LFKnob"), 3.0f);
        }
        else
        {
            EXPECT_EQ (blobOf (*processor), before);
        }
    }
}

TEST_F (PresetManager, LoadingByIndexFollowsThePresetPaths)
{
    const auto first = presetFolder().getChildFile ("First.rcp");
    const auto second = presetFolder().getChildFile ("Second.rcp");
    setParameter (*processor, "LFKnob", 3.0f);
    manager.savePresetToFile (first);
    setParameter (*processor, "LFKnob", -3.0f);
    manager.savePresetToFile (second);

    manager.presetPaths = { first.getFullPathName(), second.getFullPathName() };

    // Index 0 loads the first path; -1 is outside the list and leaves the state unchanged.
    manager.loadPresetAtIndex (0, nullptr);
    EXPECT_EQ (stateOf (*processor)[presetName], juce::var ("First"));
    EXPECT_FLOAT_EQ (rawValue (*processor, "LFKnob"), 3.0f);

    const auto before = blobOf (*processor);
    manager.loadPresetAtIndex (-1, nullptr);
    EXPECT_EQ (blobOf (*processor), before);

    manager.loadPresetAtIndex (1, nullptr);
    EXPECT_EQ (stateOf (*processor)[presetName], juce::var ("Second"));
    EXPECT_FLOAT_EQ (rawValue (*processor, "LFKnob"), -3.0f);
}

//==============================================================================
// The host may call the state operations from its own threads at any moment; the preset writes of
// the message thread and the parameter state's timer go on meanwhile.
TEST_F (PresetManager, HostStateCallsAndPresetWritesAreSerialised)
{
    setParameter (*processor, "driveKnob", 1.5f);
    // Two blobs that differ only in driveKnob, which the host thread restores alternately.
    const auto first = blobOf (*processor);
    setParameter (*processor, "driveKnob", 0.5f);
    const auto second = blobOf (*processor);

    std::atomic<bool> hostDone { false };
    std::thread host ([&]
                      {
                          for (int i = 0; i < 2000; ++i)
                          {
                              // Each restore replaces the whole state, name included, while the
                              // message thread below is reading and writing it.
                              readBlob (*processor, (i & 1) != 0 ? first : second);
                              blobOf (*processor);
                          }

                          hostDone = true; });

    const auto file = presetFolder().getChildFile ("Race.rcp");

    // The message thread keeps working until the host's 2000 rounds are over, so the two
    // interleave all the way.
    for (int round = 0; ! hostDone; ++round)
    {
        manager.setPresetName ("Take " + juce::String (round));
        manager.setPresetModified ((round & 1) != 0);
        // The host's blobs carry "Default"; the saved preset "Race".
        const auto name = manager.getPresetName();
        // The name the message thread reads is either its own last one or one a restore or load
        // has just brought in.
        EXPECT_TRUE (name.startsWith ("Take ") || name == "Race" || name == "Default") << name;
        manager.isPresetModified();

        // Saves every eighth round and loads the same file four rounds later, so file reads and
        // writes overlap the host's calls.
        if (round % 8 == 0)
            manager.savePresetToFile (file);
        else if (round % 8 == 4)
            manager.loadPresetFromFile (file);

        setParameter (*processor, "HFKnob", (float) (round % 10));
        // Runs the dispatch loop for one millisecond so the parameter state's timer fires between
        // rounds.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1); // the parameter state's timer
    }

    host.join();

    const auto blob = blobOf (*processor);
    // After the race the state still round-trips unchanged through a blob and keeps its full set
    // of children.
    readBlob (*processor, blob);
    EXPECT_EQ (blobOf (*processor), blob);
    EXPECT_EQ (treeOf (blob).getNumChildren(), 24);
}

TEST_F (PresetManager, OffTheMessageThreadNoChooserOpens)
{
#if JUCE_DEBUG
    GTEST_SKIP() << "the manager's operations assert that they run on the message thread";
#endif
    const auto before = blobOf (*processor);

    // Both would ask the user for a file on the message thread.
    std::thread elsewhere ([&]
                           {
                               // A missing file and an empty file are the cases in which a chooser
                               // would be opened.
                               manager.loadPresetFromFile (presetFolder().getChildFile ("Missing.rcp"));
                               manager.savePreset (nullptr, juce::File()); });
    elsewhere.join();

    EXPECT_EQ (blobOf (*processor), before);
    // Off the message thread neither call changes the state or writes a file.
    EXPECT_EQ (fileNamesIn (presetFolder()), juce::StringArray ({ "Default.rcp" }));
}
