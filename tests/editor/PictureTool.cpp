// Draws the pictures in docs/ with the code the tests check them with:
//   korvalune_picture_tool controls <file.png>   the contact sheet of every control
//   korvalune_picture_tool window <file.png>     the window at full size after a second of music
// As the tests do, it runs with HOME in a fresh temporary folder, and leaves the window's settings
// file for all users as it found it.

#include "DocumentPictures.h"
#include "GuipluginAudioProcessor.h"
#include "PrivateVarFolder.h"
#include "SettingsFileGuard.h"
#include "TemporaryHome.h"

#include <cstdio>
#include <cstring>

namespace
{
juce::Image controlsPicture()
{
    return DocumentPictures::contactSheet (DocumentPictures::controlShots()).image;
}

juce::Image windowPicture()
{
    auto processor = std::make_unique<GuipluginAudioProcessor>();
    SettingsFileGuard settingsGuard; // while the window can write the settings file
    return DocumentPictures::drawWindow (*processor).picture;
}
} // namespace

int main (int argc, char** argv)
{
    const auto usage = [argv]
    {
        std::fprintf (stderr, "usage: %s controls|window <file.png>\n", argv[0]);
        return 2;
    };

    if (argc != 3)
        return usage();

    const bool controls = std::strcmp (argv[1], "controls") == 0;

    if (! controls && std::strcmp (argv[1], "window") != 0)
        return usage();

    // The file is named from where the tool was started.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[2]));

    TemporaryHome home;
    PrivateVarFolder privateVar;
    juce::ScopedJuceInitialiser_GUI juce;

    const auto picture = controls ? controlsPicture() : windowPicture();

    if (! picture.isValid() || ! DocumentPictures::writePng (picture, file))
    {
        std::fprintf (stderr, "cannot draw or write %s\n", file.getFullPathName().toRawUTF8());
        return 1;
    }

    std::printf ("%s: %s\n", argv[1], file.getFullPathName().toRawUTF8());
    return 0;
}
