#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

//==============================================================================
/** HOME in a fresh temporary folder while the object lives, removed with it, so nothing a test or
    benchmark does (documents, presets, settings) reaches the real user's folders. The folder lies
    under $KORVALUNE_TEST_TMP when that is set, else under the system's temporary folder.
*/
class TemporaryHome
{
public:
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

    const juce::File& getFolder() const noexcept { return folder; }

private:
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (TemporaryHome)
};
