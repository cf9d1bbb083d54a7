/*
 * Tests PresetLookAndFeel: its combo-box and popup-menu colours, how it draws the menu and its
 * entries, the combo-box font, and the options it gives the box's popup. drawEntry draws one 300 x
 * 24 entry over the menu background, and pixelsOtherThan and brightest scan the tick, text and
 * arrow columns to find where ink landed. Reference pictures are drawn here with the font compiled
 * into the binary, so exact pixel comparisons fix the layout.
 */
#include "ControlSnapshots.h"

#include <BinaryData.h>
#include <PresetLookAndFeel.h>

using namespace ControlSnapshots;

namespace
{
const juce::Colour menuBackground { 0xFF4B473D };
const juce::Colour highlight { 0xFF3D392E };

struct Entry
{
    // The test cases use brace initialisation, which fills these fields in order: active,
    // highlighted, ticked, subMenu.
    bool active = true, highlighted = false, ticked = false, subMenu = false;
    juce::String text = "Warm Bass";
};

constexpr int entryWidth = 300, entryHeight = 24;

// One entry drawn over the menu's background, as the menu draws it.
juce::Image drawEntry (PresetLookAndFeel& look, const Entry& e)
{
    juce::Image image (juce::Image::ARGB, entryWidth, entryHeight, true);
    juce::Graphics g (image);
    look.drawPopupMenuBackground (g, entryWidth, entryHeight);
    // The arguments after the bounds are: not a separator, then active, highlighted, ticked, has
    // sub-menu, the text, no shortcut, no icon and no text colour.
    look.drawPopupMenuItem (g, { 0, 0, entryWidth, entryHeight }, false, e.active, e.highlighted, e.ticked, e.subMenu, e.text, {}, nullptr, nullptr);
    return image;
}

// Pixels in the area that are not the given colour.
int pixelsOtherThan (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += image.getPixelAt (x, y) != colour ? 1 : 0;
    return count;
}

// Starts from a default Colour with brightness 0, so any brighter pixel replaces it; on a tie the
// first pixel in row order is kept.
juce::Colour brightest (const juce::Image& image, juce::Rectangle<int> area)
{
    juce::Colour best;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getBrightness() > best.getBrightness())
                best = image.getPixelAt (x, y);
    return best;
}

// Columns of an entry 300 wide: 1-pixel margin, 5 side margin, then the 18-pixel tick column.
const juce::Rectangle<int> tickColumn { 6, 1, 18, entryHeight - 2 };
// The column spans x 24 to 223 and starts right after the tick column.
const juce::Rectangle<int> textColumn { 24, 1, 200, entryHeight - 2 };
// The column ends at x 294, which is 300 minus the 1-pixel margin and the 5 side margin.
const juce::Rectangle<int> arrowColumn { 270, 1, 24, entryHeight - 2 };
} // namespace

// Both box colours are fully transparent, and the highlighted text colour must stay the
// LookAndFeel_V4 default.
TEST (PresetLook, BoxIsTransparentAndTheMenuKeepsItsOwnColours)
{
    PresetLookAndFeel look;
    EXPECT_EQ (look.findColour (juce::ComboBox::outlineColourId), juce::Colour (0x00000000));
    EXPECT_EQ (look.findColour (juce::ComboBox::backgroundColourId), juce::Colour (0x00000000));
    EXPECT_EQ (look.findColour (juce::PopupMenu::backgroundColourId), highlight);
    EXPECT_EQ (look.findColour (juce::PopupMenu::highlightedTextColourId), juce::LookAndFeel_V4().findColour (juce::PopupMenu::highlightedTextColourId));
}

TEST (PresetLook, MenuBackgroundIsAPlainSquareRectangle)
{
    PresetLookAndFeel look;
    juce::Image image (juce::Image::ARGB, 120, 60, true);
    {
        juce::Graphics g (image);
        look.drawPopupMenuBackground (g, 120, 60);
    }

    // Every pixel, corners included, is menuBackground, so the menu has no rounding and no border.
    EXPECT_EQ (pixelsOtherThan (image, image.getBounds(), menuBackground), 0);
}

TEST (PresetLook, EntriesAreWhiteAndOnlyActiveHighlightedOnesAreFilled)
{
    PresetLookAndFeel look;

    struct EntryCase
    {
        const char* what;
        Entry entry;
        bool filled;
    };

    // Only the two entries that are active and highlighted expect the fill; an inactive entry
    // under the mouse stays plain.
    const EntryCase cases[] = {
        { "plain", {}, false },
        { "highlighted", { true, true }, true },
        { "inactive", { false }, false },
        { "inactive under the mouse", { false, true }, false },
        { "ticked", { true, false, true }, false },
        { "sub-menu, highlighted", { true, true, false, true }, true },
    };

    for (const auto& c : cases)
    {
        const auto image = drawEntry (look, c.entry);

        // The 1-pixel margin keeps the background; inside it, the fill covers the corners (square).
        EXPECT_EQ (image.getPixelAt (0, 0), menuBackground) << c.what;
        EXPECT_EQ (image.getPixelAt (entryWidth - 1, entryHeight - 1), menuBackground) << c.what;
        // The colour expected inside the margin, and the background the column scans are measured
        // against.
        const auto inside = c.filled ? highlight : menuBackground;
        EXPECT_EQ (image.getPixelAt (1, 1), inside) << c.what;
        EXPECT_EQ (image.getPixelAt (entryWidth - 2, entryHeight - 2), inside) << c.what;
        EXPECT_EQ (image.getPixelAt (2, entryHeight / 2), inside) << c.what;

        // The text is white (the highlighted-text colour of the dark scheme is white too).
        EXPECT_EQ (brightest (image, textColumn), juce::Colours::white) << c.what;

        // The tick sits in its column; the column stays empty otherwise.
        EXPECT_EQ (pixelsOtherThan (image, tickColumn, inside) > 0, c.entry.ticked) << c.what;
        // The arrow column has ink only for sub-menu entries.
        EXPECT_EQ (pixelsOtherThan (image, arrowColumn, inside) > 0, c.entry.subMenu) << c.what;
    }
}

TEST (PresetLook, EntryTextIsTheCompiledInFontAt14AfterTheTickColumn)
{
    PresetLookAndFeel look;
    const auto actual = drawEntry (look, {});

    juce::Image expected (juce::Image::ARGB, entryWidth, entryHeight, true);
    {
        juce::Graphics g (expected);
        g.fillAll (menuBackground);
        g.setColour (juce::Colours::white);
        // The typeface is made from the font embedded in BinaryData, not looked up among the
        // system's fonts.
        const auto typeface = juce::Typeface::createSystemTypefaceFor (BinaryData::VogieSemiBoldExpanded_ttf, BinaryData::VogieSemiBoldExpanded_ttfSize);
        g.setFont (juce::Font (typeface).withHeight (14.0f));
        // Text x is 1 + 5 + 18 = 24, and its width is 300 - 2 - 10 - 18 - 3 = 267, fitted on one
        // line.
        g.drawFittedText ("Warm Bass", { 1 + 5 + 18, 1, entryWidth - 2 - 10 - 18 - 3, entryHeight - 2 }, juce::Justification::centredLeft, 1);
    }

    EXPECT_TRUE (samePixels (actual, expected));
}

TEST (PresetLook, BoxTextIsTheCompiledInFontAt36MadeOnce)
{
    PresetLookAndFeel look;
    juce::ComboBox box;

    const auto font = look.getComboBoxFont (box);
    EXPECT_EQ (font.getHeight(), 36.0f);

    const auto typeface = juce::Typeface::createSystemTypefaceFor (BinaryData::VogieSemiBoldExpanded_ttf, BinaryData::VogieSemiBoldExpanded_ttfSize);
    EXPECT_EQ (font.getTypefaceName(), typeface->getName());
    // Comparing against the default font's name shows that the embedded font was actually used and
    // not a fallback.
    EXPECT_NE (font.getTypefaceName(), juce::Font().getTypefacePtr()->getName());

    // The same typeface object every time, not a new one per call.
    EXPECT_EQ (look.getComboBoxFont (box).getTypefacePtr(), font.getTypefacePtr());

    // The box's label takes it when the box lays out its text.
    box.setLookAndFeel (&look);
    // Setting the bounds makes the box lay out its label, and that is when the look's font is
    // applied.
    box.setBounds (0, 0, 350, 120);
    auto* label = dynamic_cast<juce::Label*> (box.getChildComponent (0));
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getFont().getHeight(), 36.0f);
    EXPECT_EQ (label->getFont().getTypefaceName(), typeface->getName());
    box.setLookAndFeel (nullptr);
}

TEST (PresetLook, MenuOpensWideAgainstAnAreaRightOfTheBox)
{
    PresetLookAndFeel look;

    for (auto scale : { 1.0f, 0.5f })
    {
        juce::Component window, content;
        window.setBounds (0, 0, 926, 1200);
        window.addAndMakeVisible (content);
        content.setBounds (0, 0, 926, 1200);
        content.setTransform (juce::AffineTransform::scale (scale));

        juce::ComboBox box;
        content.addAndMakeVisible (box);
        box.setBounds (184, 1, 350, 120);
        juce::Label label;

        const auto options = look.getOptionsForComboBoxPopupMenu (box, label);
        const auto boxOnScreen = box.getScreenBounds();
        EXPECT_EQ (options.getMinimumWidth(), 800);
        // At scale 1, with the window at the origin, the box is (184, 1, 350, 120) on screen, so
        // the area is (234, 1, 500, 120). The 500 width does not scale.
        EXPECT_EQ (options.getTargetScreenArea(), juce::Rectangle<int> (boxOnScreen.getX() + 50, boxOnScreen.getY(), 500, boxOnScreen.getHeight())) << scale;
        // With no target component the menu places itself by the area alone; the remaining options
        // keep their zero defaults.
        EXPECT_EQ (options.getTargetComponent(), nullptr);
        EXPECT_EQ (options.getStandardItemHeight(), 0);
        EXPECT_EQ (options.getItemThatMustBeVisible(), 0);
        EXPECT_EQ (options.getInitiallySelectedItemId(), 0);
        EXPECT_EQ (options.getMaximumNumColumns(), 0);
    }
}
