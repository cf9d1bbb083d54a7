#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
// Keeps the window's settings files as a test found them. Opening the window writes the settings
// file for all users, which lies outside HOME (as root /var/.Korvalune/Korvalune.settings); every
// test that opens a window, or reads or writes that file, holds one of these while it does, and
// starts as on a first start: the guard removes both settings files.
//
// Where the process sees a /var of its own (PrivateVarFolder, which the test main sets up where
// the system allows it), the real file is out of reach and no other process shares the folder:
// the guard only removes the files, at the start and at the end. Elsewhere:
// - it takes a lock shared by all test processes, so no two tests use the file at once;
// - it backs the common file up (contents, times, whether it and its folder existed) to a folder
//   in the temporary directory before removing it;
// - when it goes, it puts everything back exactly and drops the backup. A backup left behind by a
//   test process that died is restored by the next guard before it takes its own.
// So that tests wait for each other as little as they must, make the guard only when the test
// comes to the window, not before its other preparations.
class SettingsFileGuard
{
public:
    SettingsFileGuard();
    ~SettingsFileGuard();

    // The files that the window's own settings options name: the common one (as root
    // /var/.Korvalune/Korvalune.settings on Linux) and the user's, in HOME.
    static juce::File commonSettingsFile();
    static juce::File userSettingsFile();

    // Writes the window's size setting where a window reads it: the common file, or the user's when
    // the common one cannot be written. False if it could not be saved.
    static bool storeSizeRatio (const juce::String& text);

    // The size setting as the next window would read it.
    static juce::String storedSizeRatio();

    // Whether this guard shares the common file with other processes, and so holds the lock.
    bool isShared() const noexcept { return lockHandle >= 0; }

private:
    int lockHandle = -1;

    JUCE_DECLARE_NON_COPYABLE (SettingsFileGuard)
};
