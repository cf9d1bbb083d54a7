#include "PrivateVarFolder.h"

#include <sched.h>
#include <sys/mount.h>

namespace
{
juce::File changesFolder() { return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".private-var"); }
juce::File upperFolder() { return changesFolder().getChildFile ("upper"); }
juce::File workFolder() { return changesFolder().getChildFile ("work"); }

// The mount table escapes blanks, tabs, newlines and backslashes in paths as octal.
juce::String unescapedMountPath (const juce::String& field)
{
    return field.replace ("\\040", " ").replace ("\\011", "\t").replace ("\\012", "\n").replace ("\\134", "\\");
}
} // namespace

PrivateVarFolder::PrivateVarFolder()
{
    // A mount namespace of the process's own, and nothing mounted in it propagates back out.
    if (::unshare (CLONE_NEWNS) != 0)
        return;

    if (::mount ("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return;

    if (! upperFolder().createDirectory() || ! workFolder().createDirectory())
        return;

    const auto options = "lowerdir=/var,upperdir=" + upperFolder().getFullPathName()
                         + ",workdir=" + workFolder().getFullPathName();

    mounted = ::mount ("overlay", "/var", "overlay", 0, options.toRawUTF8()) == 0;
}

PrivateVarFolder::~PrivateVarFolder()
{
    if (mounted)
        ::umount2 ("/var", MNT_DETACH);
}

bool PrivateVarFolder::holds()
{
    // Each line: id, parent, device, root, mount point, options, optional fields, "-", type,
    // source, the file system's options. Later lines are later mounts: the last on /var is the one
    // that shows.
    juce::StringArray lines;
    juce::File ("/proc/self/mountinfo").readLines (lines);
    juce::String typeOfVar, optionsOfVar;

    for (const auto& line : lines)
    {
        auto fields = juce::StringArray::fromTokens (line, " ", {});
        const auto separator = fields.indexOf ("-");

        if (fields.size() < 5 || separator < 0 || separator + 3 >= fields.size())
            continue;

        if (unescapedMountPath (fields[4]) == "/var")
        {
            typeOfVar = fields[separator + 1];
            optionsOfVar = fields[separator + 3];
        }
    }

    if (typeOfVar != "overlay")
        return false;

    for (const auto& option : juce::StringArray::fromTokens (optionsOfVar, ",", {}))
        if (option.startsWith ("upperdir="))
            return juce::File (unescapedMountPath (option.fromFirstOccurrenceOf ("=", false, false))) == upperFolder();

    return false;
}

juce::File PrivateVarFolder::changesLandIn()
{
    return upperFolder();
}
