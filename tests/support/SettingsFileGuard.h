#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
// Keeps the window's settings files as a test found them. Opening the window writes the settings
// file for all users, which lies outside HOME (as root /var/.Korvalune/Korvalune.settings), so
// every test that opens a window holds one of these while it runs:
// - it takes a lock shared by all test processes, so no two tests use the file at once;
// - it backs the files up (contents, times, whether they and their folders existed) to a folder in
//   the temporary directory, then removes them, so the test starts as on a first start;
// - when it goes, it puts everything back exactly and drops the backup. A backup left behind by a
//   test process that died is restored by the next guard before it takes its own.
class SettingsFileGuard
{
public:
    SettingsFileGuard();
    ~SettingsFileGuard();

    // The common file (/var/.Korvalune/Korvalune.settings on Linux) and the user's, in HOME.
    static juce::File commonSettingsFile();
    static juce::File userSettingsFile();

private:
    int lockHandle = -1;

    JUCE_DECLARE_NON_COPYABLE (SettingsFileGuard)
};
