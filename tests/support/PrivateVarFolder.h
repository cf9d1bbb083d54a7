#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/** Where the system allows it (root, allowed to make mount namespaces), gives the process a /var of
    its own while the object lives: the real /var shows through unchanged, and every change lands
    in a folder in HOME instead (an overlay, in a mount namespace of the process's own whose mounts
    reach no other process). The window's settings file for all users lies in /var
    (/var/.Korvalune), so test processes that open windows then need not take turns with it:
    SettingsFileGuard sees the private /var and skips its lock. Elsewhere nothing changes.

    Make it first in main, once HOME is the process's own temporary folder and while the process
    has a single thread (the kernel refuses a new mount namespace to a process whose threads share
    its view of the file system); let it go before that folder does.
*/
class PrivateVarFolder
{
public:
    PrivateVarFolder();
    ~PrivateVarFolder();

    /** Whether /var, as this process sees it, keeps its changes in the folder in HOME: the overlay
        mounted last on /var writes there. Read from the process's mount table, so it tells what
        holds, not what was meant.
    */
    static bool holds();

    /** The folder where, while it holds, a file written in /var lands instead (by its path below
        /var).
    */
    static juce::File changesLandIn();

private:
    bool mounted = false;

    JUCE_DECLARE_NON_COPYABLE (PrivateVarFolder)
};
