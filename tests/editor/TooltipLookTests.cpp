#include "ControlSnapshots.h"

#include <CustomLookAndFeelTT.h>

using namespace ControlSnapshots;

namespace
{
int measuredWidth (const juce::String& text) { return juce::Font (20.0f).getStringWidth (text); }

// A text that measures exactly the given width at height 20 in this machine's default font, if
// some run of "m"s, "n"s and "i"s does.
juce::String textMeasuring (int width)
{
    for (int m = 0; m < 40; ++m)
        for (int n = 0; n < 40; ++n)
            for (int i = 0; i < 80; ++i)
            {
                const auto text = juce::String::repeatedString ("m", m) + juce::String::repeatedString ("n", n) + juce::String::repeatedString ("i", i);
                if (measuredWidth (text) == width)
                    return text;
            }

    return {};
}

int balancedLayoutHeight (const juce::String& text)
{
    juce::AttributedString attributed;
    attributed.setJustification (juce::Justification::centredLeft);
    attributed.append (text, juce::Font (20.0f), juce::Colours::white);

    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (attributed, 255.0f);
    return (int) layout.getHeight();
}
} // namespace

TEST (TooltipLook, NarrowTipsTakeOneLineBelowAndLeftOfTheMouse)
{
    CustomLookAndFeelTT look;
    const juce::Rectangle<int> screen { 0, 0, 1920, 1080 };

    // A tip measuring 100: x 450, y 350, 120 x 40 with the mouse at (500, 300).
    const auto hundred = textMeasuring (100);
    ASSERT_TRUE (hundred.isNotEmpty());
    EXPECT_EQ (look.getTooltipBounds (hundred, { 500, 300 }, screen), juce::Rectangle<int> (450, 350, 120, 40));

    // An empty tip: 20 x 40.
    EXPECT_EQ (look.getTooltipBounds ({}, { 500, 300 }, screen), juce::Rectangle<int> (450, 350, 20, 40));

    const auto widestSingleLine = textMeasuring (254);
    ASSERT_TRUE (widestSingleLine.isNotEmpty());
    EXPECT_EQ (look.getTooltipBounds (widestSingleLine, { 0, 0 }, screen), juce::Rectangle<int> (-50, 50, 274, 40));

    // Near the screen's corner the tip reaches past it; the area is not used.
    EXPECT_EQ (look.getTooltipBounds (hundred, { 1910, 1075 }, screen), juce::Rectangle<int> (1860, 1125, 120, 40));
    EXPECT_EQ (look.getTooltipBounds (hundred, { 1910, 1075 }, { 0, 0, 10, 10 }), juce::Rectangle<int> (1860, 1125, 120, 40));
}

TEST (TooltipLook, WideTipsAreLaidOutAt255AndCappedAt200High)
{
    CustomLookAndFeelTT look;
    const juce::Rectangle<int> screen { 0, 0, 1920, 1080 };

    const auto exactly255 = textMeasuring (255);
    ASSERT_TRUE (exactly255.isNotEmpty());
    EXPECT_EQ (look.getTooltipBounds (exactly255, { 500, 300 }, screen),
               juce::Rectangle<int> (450, 350, 275, juce::jmin (balancedLayoutHeight (exactly255), 180) + 20));

    const juce::String sentence ("Turns the processed signal's level down when the drive pushes it up, so that louder is not mistaken for better");
    ASSERT_GE (measuredWidth (sentence), 255);
    const auto wrapped = look.getTooltipBounds (sentence, { 500, 300 }, screen);
    EXPECT_EQ (wrapped, juce::Rectangle<int> (450, 350, 275, balancedLayoutHeight (sentence) + 20));
    EXPECT_GT (wrapped.getHeight(), 40); // more than one line

    const auto veryLong = juce::String::repeatedString (sentence + " ", 20);
    EXPECT_EQ (look.getTooltipBounds (veryLong, { 500, 300 }, screen), juce::Rectangle<int> (450, 350, 275, 200));
}

TEST (TooltipLook, DrawsWhiteTextOnANearlyOpaqueBlackBoxWithAFaintOutline)
{
    CustomLookAndFeelTT look;
    juce::Image picture (juce::Image::ARGB, 200, 40, true);
    {
        juce::Graphics g (picture);
        look.drawTooltip (g, "Lo-Fi", 200, 40);
    }

    // Inside, away from the text: black at alpha 0.9.
    const auto fill = juce::Colours::black.withAlpha (0.9f);
    EXPECT_EQ (picture.getPixelAt (190, 20).getAlpha(), fill.getAlpha());
    EXPECT_EQ (picture.getPixelAt (190, 20).getRed(), 0);

    // The outline brightens the box's edge, a little.
    const auto edge = picture.getPixelAt (100, 0);
    EXPECT_GT (edge.getRed(), 20);
    EXPECT_LT (edge.getRed(), 140);

    // The text is white, starts 5 from the left and is centred vertically.
    juce::Rectangle<int> textArea;
    for (int y = 2; y < 38; ++y)
        for (int x = 0; x < 200; ++x)
            if (picture.getPixelAt (x, y).getBrightness() > 0.95f)
                textArea = textArea.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : textArea.getUnion ({ x, y, 1, 1 });

    ASSERT_FALSE (textArea.isEmpty());
    EXPECT_GE (textArea.getX(), 5);
    EXPECT_LE (textArea.getX(), 8);
    EXPECT_NEAR (textArea.getCentreY(), 20, 3);
    EXPECT_GT (textArea.getHeight(), 12); // drawn at height 25, not 20
}

TEST (TooltipLook, KeepsTheV2LookForEverythingElse)
{
    CustomLookAndFeelTT look;
    juce::LookAndFeel_V2 base;

    for (int id : { (int) juce::TooltipWindow::backgroundColourId, (int) juce::TooltipWindow::textColourId, (int) juce::TooltipWindow::outlineColourId })
        EXPECT_EQ (look.findColour (id), base.findColour (id)) << id;
}
