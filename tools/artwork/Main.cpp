// Draws every picture of the window and writes them into resources/images/, with a contact sheet
// of them into docs/. Usage: korvalune_artwork <repository root>

#include "Pictures.h"

#include <iostream>

namespace
{
using namespace artwork;

// Pairs each painted picture with its layout and the file name it is written under.
PictureSet paintAll()
{
    PictureSet pictures;
    // The per-type pictures share one layout, so they take an explicit file name; addStrip uses
    // the layout's own name.
    auto add = [&pictures] (const StripLayout& layout, juce::String fileName, juce::Image image)
    {
        // Debug builds stop here when a painter's image does not match its layout's frame width
        // and total height.
        jassert (image.getWidth() == layout.frameWidth && image.getHeight() == layout.height());
        pictures.push_back ({ std::move (fileName), layout, std::move (image) });
    };
    auto addStrip = [&add] (const StripLayout& layout, juce::Image image)
    { add (layout, layout.fileName, std::move (image)); };

    addStrip (strips::background, paintBackground());
    addStrip (strips::needle, paintNeedleStrip());
    addStrip (strips::vu, paintVuStrip());
    addStrip (strips::clipLed, paintClipLed());

    for (int t = 0; t < numTypes; ++t)
    {
        // Types are lettered from 'A', e.g. t = 2 gives 'C', and each gets its own screen and type
        // button.
        auto letter = (char) ('A' + t);
        add (strips::screen, typeFileName (letter, "_scrn.png"), paintScreen (t));
        add (strips::typeButton, typeFileName (letter, "_button.png"), paintTypeButton (t));
    }

    addStrip (strips::autoGainButton, paintAutoGainButton());
    addStrip (strips::smallButton, paintSmallButton());
    addStrip (strips::powerSwitch, paintPowerSwitch());
    // The four preset buttons share one painter and differ only in their glyph.
    addStrip (strips::saveButton, paintPresetButton (strips::saveButton, PresetGlyph::save));
    addStrip (strips::deleteButton, paintPresetButton (strips::deleteButton, PresetGlyph::erase));
    addStrip (strips::previousButton, paintPresetButton (strips::previousButton, PresetGlyph::previous));
    addStrip (strips::nextButton, paintPresetButton (strips::nextButton, PresetGlyph::next));

    // Knob and fader strips take their layout from the look, whose multiplier also sets each
    // frame's position.
    addStrip (looks::trim.strip, paintTrimStrip());
    addStrip (looks::ring.strip, paintRingStrip (looks::ring, false));
    addStrip (looks::ringReverse.strip, paintRingStrip (looks::ringReverse, true));
    addStrip (looks::fader.strip, paintFaderStrip());
    addStrip (looks::small.strip, paintRotaryStrip (looks::small, geometry::small, PointerStyle::line));
    addStrip (looks::large.strip, paintRotaryStrip (looks::large, geometry::large, PointerStyle::line));
    addStrip (looks::equaliser.strip, paintRotaryStrip (looks::equaliser, geometry::equaliser, PointerStyle::litDot));
    return pictures;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    // Replace the file whole: an output stream on an existing file would write into it.
    file.deleteFile();
    juce::FileOutputStream out (file);
    // When the stream fails to open, the image is not encoded at all.
    if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, out))
    {
        std::cerr << "cannot write " << file.getFullPathName() << "\n";
        return false;
    }
    std::cout << file.getFullPathName() << "  " << image.getWidth() << " x " << image.getHeight() << "\n";
    return true;
}
} // namespace

// Exits with 2 on bad usage, 1 when the font cannot be read or any picture fails to write, and 0
// otherwise.
int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: korvalune_artwork <repository root>\n";
        return 2;
    }

    auto root = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    auto fontFile = root.getChildFile ("resources/fonts/VogieSemiBoldExpanded.ttf");
    juce::MemoryBlock fontData;
    if (! fontFile.loadFileAsData (fontData))
    {
        std::cerr << "cannot read " << fontFile.getFullPathName() << "\n";
        return 1;
    }
    // This must come before painting, since every legend is drawn in this typeface.
    setTypeface (juce::Typeface::createSystemTypefaceFor (fontData.getData(), fontData.getSize()));

    auto pictures = paintAll();

    auto images = root.getChildFile ("resources/images");
    auto docs = root.getChildFile ("docs");
    // Directory creation is not checked; a failure shows up as a failed write below.
    images.createDirectory();
    docs.createDirectory();

    auto ok = true;
    for (const auto& picture : pictures)
        ok = writePng (picture.image, images.getChildFile (picture.fileName)) && ok;

    // The contact sheet is composed from the same pictures and written last, under docs/.
    ok = writePng (composeContactSheet (pictures), docs.getChildFile ("artwork.png")) && ok;
    return ok ? 0 : 1;
}
