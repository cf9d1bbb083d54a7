#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
// Every test process runs with HOME in a fresh temporary folder, so nothing a test does
// (documents, presets, settings) can reach the real user's folders.
struct TemporaryHome
{
    TemporaryHome()
    {
        const char* base = std::getenv ("KORVALUNE_TEST_TMP");
        auto root = juce::File (base != nullptr ? juce::String (base) : juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName());
        root.createDirectory();

        std::string pattern = (root.getFullPathName() + "/home-XXXXXX").toStdString();
        if (::mkdtemp (pattern.data()) == nullptr)
        {
            std::perror ("mkdtemp");
            std::abort();
        }

        folder = juce::File (juce::String (pattern));
        ::setenv ("HOME", pattern.c_str(), 1);
        ::unsetenv ("XDG_CONFIG_HOME");
        ::unsetenv ("XDG_DOCUMENTS_DIR");
    }

    ~TemporaryHome() { folder.deleteRecursively(); }

    juce::File folder;
};
} // namespace

int main (int argc, char** argv)
{
    TemporaryHome home;
    ::testing::InitGoogleTest (&argc, argv);

    int result = 0;
    {
        // Parameter-state timers and attachments need the message manager.
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    return result;
}
