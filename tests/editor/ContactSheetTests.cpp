#include "ControlSnapshots.h"
#include "DocumentPictures.h"

#include <BinaryData.h>
#include <Machinetogglebutton.h>

#include <map>
#include <set>

using namespace ControlSnapshots;

namespace
{
// Channel differences up to this much are the same colour to the eye.
constexpr int tolerance = 8;

// A picture shows its control when at least this many of its pixels, and this share of them, stand
// out from the area without it; two states differ in at least as many pixels. The smallest seen
// here: the preset box's text, 3 % of its area; a preset button's pressed look, 530 pixels; the
// trim knob's frames either side of its centre, 100 pixels apart.
constexpr int fewestPixelsShown = 20;
constexpr double smallestShareShown = 0.01;

bool showsSomething (const juce::Image& picture, const juce::Image& without)
{
    const auto shown = differingPixels (picture, without, tolerance);
    return shown >= fewestPixelsShown && shown >= smallestShareShown * picture.getWidth() * picture.getHeight();
}

juce::String nameOf (const DocumentPictures::Shot& shot) { return shot.control + " (" + shot.caption + ")"; }

const std::vector<DocumentPictures::Shot>& shots()
{
    static const auto drawn = DocumentPictures::controlShots();
    return drawn;
}
} // namespace

// Every control of the window is on the sheet, and every picture of it shows it: none is blank or
// just the window's background, and no two of its states look alike (a knob at its range's start,
// middle and end, a switch off and on, a button released and pressed, the meters and the needle at
// each level).
TEST (ContactSheet, EveryControlShowsInEachOfItsStates)
{
    // The measure sees a control that draws nothing: a type button without its picture.
    {
        Machinetogglebutton blank ("typeA Button");
        blank.setBounds (0, 0, 129, 106);
        const auto background = resourceImage (BinaryData::Korvalune_BG_png, BinaryData::Korvalune_BG_pngSize).getClippedImage ({ 105, 666, 129, 106 }).createCopy().convertedToFormat (juce::Image::ARGB);
        auto picture = background.createCopy();
        juce::Graphics (picture).drawImageAt (snapshot (blank), 0, 0);
        ASSERT_FALSE (showsSomething (picture, background));
    }

    const std::set<juce::String> everyControl { "type A", "type B", "type C", "type D", "power", "AUTOGAIN", "sm", "Save", "Delete", "Previous", "Next", "trim", "REV", "Kn", "output", "drive", "dry mix", "EQ gain", "needle", "meter", "bubble", "tooltip", "preset box", "menu" };
    std::map<juce::String, std::vector<const DocumentPictures::Shot*>> statesOf;

    for (const auto& shot : shots())
    {
        SCOPED_TRACE (nameOf (shot));
        ASSERT_TRUE (shot.picture.isValid());
        EXPECT_EQ (shot.picture.getBounds(), shot.without.getBounds());
        EXPECT_TRUE (showsSomething (shot.picture, shot.without)) << differingPixels (shot.picture, shot.without, tolerance) << " pixels stand out";
        statesOf[shot.control].push_back (&shot);
    }

    std::set<juce::String> controls;
    for (const auto& [control, states] : statesOf)
        controls.insert (control);

    EXPECT_EQ (controls, everyControl);

    for (const auto& [control, states] : statesOf)
        for (size_t i = 0; i < states.size(); ++i)
            for (size_t j = i + 1; j < states.size(); ++j)
                EXPECT_GE (differingPixels (states[i]->picture, states[j]->picture, tolerance), fewestPixelsShown)
                    << nameOf (*states[i]) << " looks like " << nameOf (*states[j]);
}

// The sheet shows every picture whole, where it says it put it, and none over another.
TEST (ContactSheet, ShowsEveryPictureWhereItPlacedIt)
{
    const auto sheet = DocumentPictures::contactSheet (shots());
    ASSERT_EQ (sheet.placements.size(), shots().size());

    for (size_t i = 0; i < shots().size(); ++i)
    {
        const auto& shot = shots()[i];
        const auto placed = sheet.placements[i];
        SCOPED_TRACE (nameOf (shot));
        ASSERT_TRUE (sheet.image.getBounds().contains (placed)) << placed.toString();
        EXPECT_EQ (placed.getWidth(), shot.picture.getWidth());
        EXPECT_EQ (placed.getHeight(), shot.picture.getHeight());

        // The picture over the sheet's own colour.
        juce::Image expected (juce::Image::ARGB, placed.getWidth(), placed.getHeight(), true);
        {
            juce::Graphics g (expected);
            g.fillAll (juce::Colour (0xFF24221E));
            g.drawImageAt (shot.picture, 0, 0);
        }
        EXPECT_TRUE (samePixels (sheet.image.getClippedImage (placed).createCopy(), expected));

        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE (placed.intersects (sheet.placements[j])) << "over " << nameOf (shots()[j]);
    }
}
