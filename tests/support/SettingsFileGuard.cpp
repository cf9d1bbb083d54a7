/*
 * Keeps tests from disturbing each other and the machine through the window's settings files, by
 * deleting both the shared and the per-user file around each guard's lifetime. Without a private
 * /var, the constructor takes an exclusive flock on a lock file in the temporary folder, restores
 * any backup a previous guard left behind, and then backs up the shared file with its folder's
 * attributes; the destructor puts them back before unlocking. With a private /var, changes already
 * stay in HOME, so deleting is all it does. storeSizeRatio and storedSizeRatio go through the same
 * options the editor uses.
 */
#include "SettingsFileGuard.h"
#include "PrivateVarFolder.h"

#include <GuipluginAudioProcessorEditor.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The window's own settings options, made common or the user's as the framework's
// ApplicationProperties makes them.
juce::File settingsFile (bool commonToAllUsers)
{
    // Taken from the editor, so these paths are the ones a real window uses.
    auto options = GuipluginAudioProcessorEditor::settingsOptions();
    options.commonToAllUsers = commonToAllUsers;
    return options.getDefaultFile();
}

// The settings a window reads and writes.
struct WindowSettings
{
    WindowSettings() { properties.setStorageParameters (GuipluginAudioProcessorEditor::settingsOptions()); }

    // With true, the framework hands back the user's file when the shared one cannot be written.
    juce::PropertiesFile* get() { return properties.getCommonSettings (true); }

    juce::ApplicationProperties properties;
};

// Outside every test's HOME, so all test processes share them.
juce::File guardFolder()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("korvalune-settings-guard");
}

juce::File descriptionFile() { return guardFolder().getChildFile ("backup.json"); }
juce::File contentsFile() { return guardFolder().getChildFile ("backup.bytes"); }

struct Attributes
{
    bool exists = false;
    juce::int64 modified = 0; // milliseconds
    int mode = 0;
    int owner = 0;
    int group = 0;
};

Attributes attributesOf (const juce::File& file)
{
    struct stat info;

    // A path that cannot be examined reads as absent, with every other field zero.
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return {};

    // The mask keeps the permission, setuid, setgid and sticky bits and drops the file type.
    return { true, file.getLastModificationTime().toMilliseconds(), (int) (info.st_mode & 07777), (int) info.st_uid, (int) info.st_gid };
}

juce::var toVar (const Attributes& attributes)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("exists", attributes.exists);
    object->setProperty ("modified", attributes.modified);
    object->setProperty ("mode", attributes.mode);
    object->setProperty ("owner", attributes.owner);
    object->setProperty ("group", attributes.group);
    return juce::var (object);
}

Attributes attributesFrom (const juce::var& v)
{
    // A missing property converts to false or zero.
    return { (bool) v["exists"], (juce::int64) v["modified"], (int) v["mode"], (int) v["owner"], (int) v["group"] };
}

void applyAttributes (const juce::File& file, const Attributes& attributes)
{
    const auto* path = file.getFullPathName().toRawUTF8();
    // Ownership comes before the mode, since a change of owner can clear the setuid and setgid
    // bits; a failed chown is not fatal.
    [[maybe_unused]] const auto owned = ::chown (path, (uid_t) attributes.owner, (gid_t) attributes.group);
    ::chmod (path, (mode_t) attributes.mode);
    file.setLastModificationTime (juce::Time (attributes.modified));
}

void fail (const juce::String& message)
{
    std::fprintf (stderr, "SettingsFileGuard: %s\n", message.toRawUTF8());
    // Aborting leaves the backup on disk, and the next guard restores it before making its own;
    // the flock goes away with the process.
    std::abort();
}

// Records the common file and its folder; the description goes last, so that only a complete
// backup is ever restored.
void backUp()
{
    const auto file = SettingsFileGuard::commonSettingsFile();
    guardFolder().createDirectory();

    const auto fileAttributes = attributesOf (file);

    // An absent file is recorded only in the description, with exists false.
    if (fileAttributes.exists && ! file.copyFileTo (contentsFile()))
        fail ("cannot back up " + file.getFullPathName());

    auto* description = new juce::DynamicObject();
    description->setProperty ("file", toVar (fileAttributes));
    description->setProperty ("folder", toVar (attributesOf (file.getParentDirectory())));

    if (! descriptionFile().replaceWithText (juce::JSON::toString (juce::var (description))))
        fail ("cannot write " + descriptionFile().getFullPathName());
}

// Puts the common file and its folder back as the backup describes them, then drops the backup.
void restoreBackup()
{
    // A missing or partly written description does not parse as an object.
    const auto description = juce::JSON::parse (descriptionFile());

    if (! description.isObject())
    {
        // A guard died before its backup was complete: it had not touched the file yet.
        guardFolder().deleteRecursively();
        return;
    }

    const auto file = SettingsFileGuard::commonSettingsFile();
    const auto folder = file.getParentDirectory();
    const auto fileAttributes = attributesFrom (description["file"]);
    const auto folderAttributes = attributesFrom (description["folder"]);

    // The folder did not exist before the backup, so everything a test made in it goes too.
    if (! folderAttributes.exists)
    {
        folder.deleteRecursively();
    }
    else
    {
        // Removed first, so that an absent original stays absent and a present one is copied back
        // fresh.
        file.deleteFile();

        if (fileAttributes.exists)
        {
            if (! contentsFile().copyFileTo (file))
                fail ("cannot restore " + file.getFullPathName());

            applyAttributes (file, fileAttributes);
        }

        // Creating and deleting entries touched the folder.
        applyAttributes (folder, folderAttributes);
    }

    guardFolder().deleteRecursively();
}
} // namespace

//==============================================================================
SettingsFileGuard::SettingsFileGuard()
{
    // Only the real, shared /var needs the lock and the backup.
    if (! PrivateVarFolder::holds())
    {
        const auto lockFile = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("korvalune-settings-guard.lock");
        lockHandle = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);

        if (lockHandle < 0 || ::flock (lockHandle, LOCK_EX) != 0)
            fail ("cannot lock " + lockFile.getFullPathName());

        // A leftover backup from a guard that died holds the state before that guard ran, so it is
        // restored before the new backup is taken.
        if (guardFolder().exists())
            restoreBackup();

        backUp();
    }

    // Each guarded test starts with neither settings file present.
    commonSettingsFile().deleteFile();
    userSettingsFile().deleteFile();
}

SettingsFileGuard::~SettingsFileGuard()
{
    userSettingsFile().deleteFile();

    // Without a shared backup, deleting the common file is the whole cleanup.
    if (! isShared())
    {
        commonSettingsFile().deleteFile();
        return;
    }

    // Restored while the lock is still held, so the next process sees the original file.
    restoreBackup();
    ::flock (lockHandle, LOCK_UN);
    ::close (lockHandle);
}

juce::File SettingsFileGuard::commonSettingsFile()
{
    return settingsFile (true);
}

juce::File SettingsFileGuard::userSettingsFile()
{
    return settingsFile (false);
}

bool SettingsFileGuard::storeSizeRatio (const juce::String& text)
{
    WindowSettings settings;
    auto* file = settings.get();

    if (file == nullptr)
        return false;

    file->setValue ("sizeRatio", text);
    // The result tells whether the value reached the file on disk.
    return file->saveIfNeeded();
}

juce::String SettingsFileGuard::storedSizeRatio()
{
    WindowSettings settings;
    auto* file = settings.get();
    // An empty string when no settings file could be opened.
    return file != nullptr ? file->getValue ("sizeRatio") : juce::String();
}
