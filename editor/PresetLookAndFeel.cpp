/*
 * Styles the preset combo box and its popup menu. Box text and menu entries use one embedded
 * typeface at fixed heights, and the box has no outline or background. The menu gets a plain dark
 * fill with a darker highlight, both drawn through one helper that rounds corners only when
 * cornerSize is positive. The popup is at least 800 pixels wide and anchored to a 500-pixel strip
 * starting 50 pixels right of the box's screen position.
 */
#include "PresetLookAndFeel.h"

#include <BinaryData.h>

namespace
{
const juce::Colour menuBackground { 0xFF4B473D };
const juce::Colour highlightFill { 0xFF3D392E };

constexpr float boxTextHeight = 36.0f;
constexpr float entryTextHeight = 14.0f;
constexpr int tickColumnWidth = 18;
constexpr int minimumMenuWidth = 800;
constexpr int targetAreaOffset = 50;
constexpr int targetAreaWidth = 500;
} // namespace

// The typeface is built once from embedded font data and shared by every font this look makes.
PresetLookAndFeel::PresetLookAndFeel()
    : typeface (juce::Typeface::createSystemTypefaceFor (BinaryData::VogieSemiBoldExpanded_ttf, BinaryData::VogieSemiBoldExpanded_ttfSize))
{
    setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::PopupMenu::backgroundColourId, highlightFill);
}

PresetLookAndFeel::~PresetLookAndFeel() = default;

void PresetLookAndFeel::fillWithCorners (juce::Graphics& g, juce::Rectangle<int> area) const
{
    // Square corners are filled as a plain rectangle: a path fill leaves the right and bottom edges
    // a little short of full coverage.
    if (cornerSize > 0.0f)
        g.fillRoundedRectangle (area.toFloat(), cornerSize);
    else
        g.fillRect (area);
}

void PresetLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.setColour (menuBackground);
    fillWithCorners (g, { 0, 0, width, height });
}

void PresetLookAndFeel::drawPopupMenuItem (juce::Graphics& g,
                                           const juce::Rectangle<int>& area,
                                           bool isSeparator,
                                           bool isActive,
                                           bool isHighlighted,
                                           bool isTicked,
                                           bool hasSubMenu,
                                           const juce::String& text,
                                           const juce::String& shortcutKeyText,
                                           const juce::Drawable* icon,
                                           const juce::Colour* textColour)
{
    // The preset menu holds no separators; any other menu given this look gets the framework's.
    if (isSeparator)
    {
        LookAndFeel_V4::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text, shortcutKeyText, icon, textColour);
        return;
    }

    // Trimming one pixel on every side leaves a gap between the highlights of neighbouring
    // entries.
    auto r = area.reduced (1);

    // Inactive entries are drawn white like active ones and are never filled.
    if (isHighlighted && isActive)
    {
        g.setColour (highlightFill);
        fillWithCorners (g, r);
        g.setColour (findColour (juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        g.setColour (juce::Colours::white);
    }

    // The margin is a twentieth of the width, capped at 5: a 60-pixel entry gets 3, and any entry
    // 100 or more wide gets 5.
    const auto sideMargin = juce::jmin (5, area.getWidth() / 20);
    r.reduce (sideMargin, 0);

    g.setFont (juce::Font (typeface).withHeight (entryTextHeight));

    // Every entry keeps the tick column free, ticked or not.
    const auto iconArea = r.removeFromLeft (tickColumnWidth).toFloat();

    if (isTicked)
    {
        const auto tick = getTickShape (1.0f);
        // The unit-size tick is scaled to fit the column minus a fifth of its width on each side,
        // keeping its proportions; the 18-pixel column leaves 10.8 pixels.
        g.fillPath (tick, tick.getTransformToScaleToFit (iconArea.reduced (iconArea.getWidth() / 5.0f, 0.0f), true));
    }

    if (hasSubMenu)
    {
        const auto arrowH = 0.6f * getPopupMenuFont().getAscent();
        // The arrow is sized from the menu font's ascent rather than the entry font, and its width
        // is taken off the right of the text area.
        const auto x = (float) r.removeFromRight ((int) arrowH).getX();
        const auto halfH = (float) r.getCentreY();

        juce::Path arrow;
        arrow.startNewSubPath (x, halfH - arrowH * 0.5f);
        arrow.lineTo (x + arrowH * 0.6f, halfH);
        arrow.lineTo (x, halfH + arrowH * 0.5f);
        g.strokePath (arrow, juce::PathStrokeType (2.0f));
    }

    // Three more pixels come off the right so the text, fitted on a single line, stops short of
    // the arrow or the edge.
    r.removeFromRight (3);
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1, 0.0f);
}

juce::Font PresetLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return juce::Font (typeface).withHeight (boxTextHeight);
}

juce::PopupMenu::Options PresetLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label&)
{
    const auto boxArea = box.getScreenBounds();

    // With the box at screen x 100, the menu targets x 150 to 650 at the box's height and is made
    // at least 800 wide.
    return juce::PopupMenu::Options()
        .withMinimumWidth (minimumMenuWidth)
        .withTargetScreenArea (boxArea.translated (targetAreaOffset, 0).withWidth (targetAreaWidth));
}
