#include "ProcessorPresetManager.h"

#include "PresetBox.h"

#include <filesystem>
#include <system_error>

#if ! JUCE_WINDOWS
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{
std::filesystem::path pathOf (const juce::File& file)
{
    return std::filesystem::u8path (file.getFullPathName().toRawUTF8());
}

//==============================================================================
// A save writes a temporary file beside its target, named "." + the target's name + "." + a hex
// number + ".saving": hidden, and not ending in the preset extension, so that it never shows as a
// preset. On POSIX systems the save holds an exclusive advisory lock (flock) on it from its creation
// until it has been renamed over the target or removed. A process that dies meanwhile leaves the
// file behind without a holder; before it writes, a save removes its target's leftovers whose lock
// it can take. The file of a save still running, in another instance or process, stays locked and
// is left alone. On Windows a file that is open for writing cannot be deleted, which gives the same.
bool isTemporaryNameOf (const juce::File& target, const juce::String& name)
{
    const auto prefix = "." + target.getFileName() + ".";
    const juce::String suffix (".saving");

    if (name.length() <= prefix.length() + suffix.length() || ! name.startsWith (prefix) || ! name.endsWith (suffix))
        return false;

    return name.substring (prefix.length(), name.length() - suffix.length()).containsOnly ("0123456789abcdef");
}

#if ! JUCE_WINDOWS
bool isSameFile (const struct stat& first, const struct stat& second)
{
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Removes the file when it is an ordinary file (not a link) whose lock can be taken, that is, when
// no save holds it.
void removeUnlessHeld (const juce::File& leftover)
{
    const auto* path = leftover.getFullPathName().toRawUTF8();
    struct stat named, opened;

    if (::lstat (path, &named) != 0 || ! S_ISREG (named.st_mode))
        return;

    const auto descriptor = ::open (path, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);

    if (descriptor < 0)
        return;

    // Still the file that was named once the lock is had: a save that renamed its file meanwhile
    // is not undone.
    if (::flock (descriptor, LOCK_EX | LOCK_NB) == 0 && ::fstat (descriptor, &opened) == 0
        && ::lstat (path, &named) == 0 && isSameFile (opened, named))
        ::unlink (path);

    ::close (descriptor);
}
#else
void removeUnlessHeld (const juce::File& leftover)
{
    leftover.deleteFile();
}
#endif

void removeLeftoversOf (const juce::File& target)
{
    // Hidden entries included.
    for (const auto& entry : juce::RangedDirectoryIterator (target.getParentDirectory(), false, "*", juce::File::findFiles))
        if (isTemporaryNameOf (target, entry.getFile().getFileName()))
            removeUnlessHeld (entry.getFile());
}

// A new temporary file beside the target, held (on POSIX systems, locked) while the object lives.
class TemporarySibling
{
public:
    explicit TemporarySibling (const juce::File& target)
    {
        juce::Random random; // seeded apart from other instances' ones; a name taken is tried again

        for (int attempt = 0; attempt < 100 && ! created; ++attempt)
        {
            file = target.getSiblingFile ("." + target.getFileName() + "." + juce::String::toHexString (random.nextInt64()) + ".saving");
            created = tryToCreate();
        }
    }

#if ! JUCE_WINDOWS
    ~TemporarySibling()
    {
        if (descriptor >= 0)
            ::close (descriptor);
    }
#endif

    bool wasCreated() const noexcept
    {
        return created;
    }
    const juce::File& getFile() const noexcept { return file; }

private:
#if ! JUCE_WINDOWS
    // Fails when the name is taken, and when another save removed the new file as a leftover
    // before its lock was had.
    bool tryToCreate()
    {
        const auto* path = file.getFullPathName().toRawUTF8();
        descriptor = ::open (path, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0644);

        if (descriptor < 0)
            return false;

        struct stat opened, named;

        if (::flock (descriptor, LOCK_EX | LOCK_NB) == 0 && ::fstat (descriptor, &opened) == 0
            && ::lstat (path, &named) == 0 && isSameFile (opened, named))
            return true;

        ::close (descriptor);
        descriptor = -1;
        return false;
    }

    int descriptor = -1;
#else
    bool tryToCreate()
    {
        return ! file.exists() && file.create().wasOk();
    }
#endif

    juce::File file;
    bool created = false;

    JUCE_DECLARE_NON_COPYABLE (TemporarySibling)
};

// Writes the bytes to a new file beside the target and moves it over the target in one step
// (a rename, which replaces an existing file at once), so that a failed or interrupted write
// leaves the old file as it was. The framework's own move deletes the target first.
bool replaceFileWith (const juce::File& file, const juce::MemoryBlock& bytes)
{
    removeLeftoversOf (file);
    const TemporarySibling sibling (file);

    if (! sibling.wasCreated())
        return false;

    const auto& temporary = sibling.getFile();
    bool written = false;

    {
        juce::FileOutputStream stream (temporary, 16384);

        if (stream.openedOk())
        {
            written = stream.write (bytes.getData(), bytes.getSize());
            stream.flush(); // to the disk as well, before the file takes the old one's place
            written = written && stream.getStatus().wasOk();
        }
    }

    // The stream does not report a short write of its buffer.
    written = written && temporary.getSize() == (juce::int64) bytes.getSize();

    std::error_code error;

    if (written)
        std::filesystem::rename (pathOf (temporary), pathOf (file), error);

    if (written && ! error)
        return true;

    temporary.deleteFile();
    return false;
}

#if ! JUCE_WINDOWS
bool isOrdinaryFileUpTo (const struct stat& info, juce::int64 maximumSize)
{
    return S_ISREG (info.st_mode) && info.st_size <= maximumSize;
}

// The whole of an ordinary file (or of one a link leads to) of at most maximumSize bytes; false,
// with nothing read, for anything else: a folder, a pipe, a device, a socket, a dangling link or a
// larger file. Opening a pipe would wait for a writer and a device may never end, so the kind is
// checked before the file is opened, and again on the descriptor, which is opened without waiting,
// so that the check and the read see the same file. A read error ends the read: what came before
// it is kept, as the framework's stream does.
bool readOrdinaryFile (const juce::File& file, juce::int64 maximumSize, juce::MemoryBlock& bytes)
{
    const auto* path = file.getFullPathName().toRawUTF8();
    struct stat info;

    if (::stat (path, &info) != 0 || ! isOrdinaryFileUpTo (info, maximumSize))
        return false;

    const auto descriptor = ::open (path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);

    if (descriptor < 0)
        return false;

    bool ordinary = ::fstat (descriptor, &info) == 0 && isOrdinaryFileUpTo (info, maximumSize);
    size_t size = 0;

    // One byte of room past the size, so that the end is seen without growing the block; a file
    // that grows meanwhile is read on, up to the limit.
    for (bytes.setSize ((size_t) info.st_size + 1); ordinary;)
    {
        if (size == bytes.getSize())
            bytes.setSize ((size_t) juce::jmin ((juce::int64) size * 2, maximumSize + 1));

        const auto count = ::read (descriptor, static_cast<char*> (bytes.getData()) + size, bytes.getSize() - size);

        if (count < 0 && errno == EINTR)
            continue;

        if (count <= 0)
            break;

        size += (size_t) count;
        ordinary = (juce::int64) size <= maximumSize;
    }

    ::close (descriptor);
    bytes.setSize (ordinary ? size : 0);
    return ordinary;
}
#else
bool readOrdinaryFile (const juce::File& file, juce::int64 maximumSize, juce::MemoryBlock& bytes)
{
    if (! file.existsAsFile() || file.getSize() > maximumSize)
        return false;

    juce::FileInputStream stream (file);

    if (! stream.openedOk())
        return false;

    // A read error or a file cut short while reading makes no progress: stop there.
    while (! stream.isExhausted() && (juce::int64) bytes.getSize() <= maximumSize)
        if (stream.readIntoMemoryBlock (bytes, maximumSize + 1 - (juce::int64) bytes.getSize()) == 0)
            break;

    return (juce::int64) bytes.getSize() <= maximumSize;
}
#endif

bool isMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}
} // namespace

//==============================================================================
ProcessorPresetManager::ProcessorPresetManager (juce::AudioProcessor& processorToUse,
                                                juce::AudioProcessorValueTreeState& valueTreeStateToUse,
                                                juce::CriticalSection& stateLockToUse,
                                                const juce::File& folder,
                                                const juce::String& extension)
    : processor (processorToUse),
      valueTreeState (valueTreeStateToUse),
      stateLock (stateLockToUse),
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
        writePreset (defaultPreset, nullptr);
}

void ProcessorPresetManager::setPresetProperties (const juce::String& name, juce::ValueTree::Listener* listenerToExclude)
{
    const juce::ScopedLock lock (stateLock);

    // A null listener excludes nobody.
    valueTreeState.state.setPropertyExcludingListener (listenerToExclude, presetNamePropertyId, name, nullptr);
    valueTreeState.state.setPropertyExcludingListener (listenerToExclude, modifiedPropertyId, false, nullptr);
}

//==============================================================================
void ProcessorPresetManager::savePreset (juce::ValueTree::Listener* listenerToExclude, juce::File file)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (file == juce::File())
    {
        // A modal chooser belongs on the message thread alone; elsewhere this is a cancelled choice.
        if (! isMessageThread())
            return;

        juce::FileChooser chooser ("Choose output file location...",
                                   presetFolder.getNonexistentChildFile ("New Preset", presetExtension, true),
                                   "*" + presetExtension);

        // The chooser runs a modal loop, in which the host may destroy the whole instance.
        const juce::WeakReference<ProcessorPresetManager> alive (this);

        if (! chooser.browseForFileToSave (true) || alive == nullptr)
            return;

        file = chooser.getResult();
    }

    writePreset (file, listenerToExclude);
}

bool ProcessorPresetManager::writePreset (const juce::File& file, juce::ValueTree::Listener* listenerToExclude)
{
    const auto name = file.getFileNameWithoutExtension();
    juce::ValueTree savedState;
    juce::MemoryBlock blob;

    {
        const juce::ScopedLock lock (stateLock);
        savedState = valueTreeState.state;

        // The blob that getStateInformation writes once the name and a clear mark are set. Copying
        // first writes pending parameter values into the tree, so that a listener which marks the
        // preset modified on those writes hears them before the mark is cleared.
        auto copy = valueTreeState.copyState();
        copy.setProperty (presetNamePropertyId, name, nullptr);
        copy.setProperty (modifiedPropertyId, false, nullptr);

        juce::MemoryOutputStream stream (blob, false);
        copy.writeToStream (stream);
    }

    // A preset that could not be loaded back is not written.
    if ((juce::int64) blob.getSize() > maximumPresetFileSize || ! replaceFileWith (file, blob))
        return false;

    const juce::ScopedLock lock (stateLock);

    // A state that the host put in place meanwhile is not the one saved.
    if (valueTreeState.state == savedState)
        setPresetProperties (name, listenerToExclude);

    return true;
}

void ProcessorPresetManager::loadPreset (juce::File file, PresetBox* box)
{
    JUCE_ASSERT_MESSAGE_THREAD

    // The chooser runs a modal loop in which the host may close the window and delete the box.
    juce::Component::SafePointer<PresetBox> boxToRebind (box);

    // A dangling link is a file that cannot be read, not a missing one: no chooser for it.
    if (! file.exists() && ! file.isSymbolicLink())
    {
        // A modal chooser belongs on the message thread alone; elsewhere this is a cancelled choice.
        if (! isMessageThread())
            return;

        juce::FileChooser chooser ("Choose preset...", presetFolder, "*" + presetExtension);

        // It may also destroy the whole instance.
        const juce::WeakReference<ProcessorPresetManager> alive (this);

        if (chooser.browseForFileToOpen())
            file = chooser.getResult();

        if (alive == nullptr)
            return;
    }

    juce::MemoryBlock blob;

    if (! readOrdinaryFile (file, maximumPresetFileSize, blob))
        return;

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
    JUCE_ASSERT_MESSAGE_THREAD

    if (index == -1)
        return;

    loadPreset (juce::isPositiveAndBelow (index, presetPaths.size()) ? juce::File (presetPaths[index]) : juce::File(), box);
}

//==============================================================================
juce::String ProcessorPresetManager::getPresetName() const
{
    const juce::ScopedLock lock (stateLock);
    return valueTreeState.state[presetNamePropertyId].toString();
}

bool ProcessorPresetManager::isPresetModified() const
{
    const juce::ScopedLock lock (stateLock);
    return (bool) valueTreeState.state[modifiedPropertyId];
}

void ProcessorPresetManager::setPresetName (const juce::String& name)
{
    const juce::ScopedLock lock (stateLock);
    valueTreeState.state.setProperty (presetNamePropertyId, name, nullptr);
}

void ProcessorPresetManager::setPresetModified (bool modified)
{
    const juce::ScopedLock lock (stateLock);
    valueTreeState.state.setProperty (modifiedPropertyId, modified, nullptr);
}
