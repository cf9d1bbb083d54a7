#pragma once

#include "presets/ProcessorPresetManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

//==============================================================================
// Entries named like presets that are not ordinary preset files, made without costing disk (the
// large files are sparse), and the links that do lead to one.
namespace presetLookalikes
{
namespace fs = std::filesystem;

inline fs::path pathOf (const juce::File& file)
{
    return fs::u8path (file.getFullPathName().toStdString());
}

// The preset's bytes at the start, so that a load which read the file would take its state.
inline void copyPaddedTo (const juce::File& entry, const juce::File& preset, std::uintmax_t size)
{
    fs::copy_file (pathOf (preset), pathOf (entry));
    fs::resize_file (pathOf (entry), size);
}

constexpr auto limit = (std::uintmax_t) ProcessorPresetManager::maximumPresetFileSize;

struct Case
{
    const char* fileName;
    std::function<void (const juce::File& entry, const juce::File& preset)> make;
    bool loads; // the preset's state
};

inline const std::vector<Case>& cases()
{
    static const std::vector<Case> table {
        { "Pipe.rcp", [] (auto& entry, auto&)
          { ASSERT_EQ (::mkfifo (entry.getFullPathName().toRawUTF8(), 0600), 0); },
          false },
        { "Past the limit.rcp", [] (auto& entry, auto& preset)
          { copyPaddedTo (entry, preset, limit + 1); },
          false },
        { "Five GiB.rcp", [] (auto& entry, auto& preset)
          { copyPaddedTo (entry, preset, std::uintmax_t { 5 } << 30); },
          false },
        { "At the limit.rcp", [] (auto& entry, auto& preset)
          { copyPaddedTo (entry, preset, limit); },
          true },
        { "Folder.rcp", [] (auto& entry, auto&)
          { ASSERT_TRUE (entry.createDirectory()); },
          false },
        { "Device.rcp", [] (auto& entry, auto&)
          { fs::create_symlink ("/dev/zero", pathOf (entry)); },
          false },
        { "Dangling.rcp", [] (auto& entry, auto&)
          { fs::create_symlink ("Nowhere/Missing.rcp", pathOf (entry)); },
          false },
        { "Link.rcp", [] (auto& entry, auto& preset)
          { fs::create_symlink (pathOf (preset), pathOf (entry)); },
          true },
    };

    return table;
}

// Runs the action on this thread. Should it not return within a generous bound, a read blocked
// on the pipe is ended by opening the pipe for writing and closing it again. Returns whether the
// action returned by itself.
inline bool returnsUnaided (const std::function<void()>& action, const juce::File& pipe)
{
    std::mutex mutex;
    std::condition_variable returned;
    bool done = false, rescued = false;

    std::thread watchdog ([&]
                          {
                              std::unique_lock lock (mutex);

                              while (! returned.wait_for (lock, std::chrono::seconds (20), [&] { return done; }))
                              {
                                  rescued = true;
                                  const auto writer = ::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);

                                  if (writer >= 0)
                                      ::close (writer);
                              } });

    action();

    {
        const std::lock_guard lock (mutex);
        done = true;
    }

    returned.notify_one();
    watchdog.join();
    return ! rescued;
}
} // namespace presetLookalikes
