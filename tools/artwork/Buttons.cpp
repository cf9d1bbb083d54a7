/*
 * Paints the two-frame button and switch pictures listed in strips. Each public painter passes
 * paintStrip a lambda that receives a frame number: it draws the released look when that number
 * equals offLook and the lit or pressed look for any other value. The helpers build each picture
 * in layers. drawKeyCap returns the face rectangle that the lamp and legend are placed against,
 * drawLamp shades any path as an amber lens, and drawLetter draws a legend that either glows or
 * looks engraved. All coordinates are fixed pixels inside one frame, so each picture has to fit
 * its strip's frame size.
 */
#include "Pictures.h"

// Two looks per picture: off or released on top (frame 0), on or pressed below (frame 1).
namespace artwork
{
namespace
{
    // Frame index of the unlit or released look. Painters test against it rather than for frame 1,
    // so any other frame number draws the on look.
    constexpr int offLook = 0;

    // Only the lens's bounding box drives the gradients and the sheen, so a round or pill-shaped
    // lens still gets a reflection placed by its box.
    void drawLamp (juce::Graphics& g, const juce::Path& lens, bool lit)
    {
        auto area = lens.getBounds();
        if (lit)
        {
            // The glow radius grows with the lens's smaller side. A 52 x 16 lens gives 16 * 0.6 +
            // 3 = 12.6, which rounds to 13 pixels.
            drawGlow (g, lens, palette::amber, juce::roundToInt (juce::jmin (area.getWidth(), area.getHeight()) * 0.6f + 3.0f));
            // This radial gradient is centred a fifth of the height above the middle, so the
            // hottest spot sits high and darkens toward and past the bottom edge.
            g.setGradientFill ({ palette::amberHot, area.getCentreX(), area.getCentreY() - area.getHeight() * 0.2f, palette::amber.darker (0.25f), area.getCentreX(), area.getBottom() + area.getHeight() * 0.3f, true });
        }
        else
        {
            // The unlit lens gets no glow, only a flat top-to-bottom fade between two dark browns.
            g.setGradientFill ({ juce::Colour (88, 56, 26), area.getCentreX(), area.getY(), juce::Colour (40, 26, 14), area.getCentreX(), area.getBottom(), false });
        }
        g.fillPath (lens);

        // The rim is stroked after the fill in both states, so it stays visible over the glow and
        // the gradient.
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.strokePath (lens, juce::PathStrokeType (1.0f));

        // A reflection of the room on the lens.
        auto sheen = area.reduced (area.getWidth() * 0.18f, area.getHeight() * 0.18f).removeFromTop (area.getHeight() * 0.28f);
        // The sheen box is inset 18% on each side and then cut to a band 28% of the lens height.
        // For a 52 x 16 lens that is a 33.28 x 4.48 band starting 2.88 pixels down. It is brighter
        // when the lamp is lit.
        g.setGradientFill ({ juce::Colours::white.withAlpha (lit ? 0.5f : 0.22f), sheen.getCentreX(), sheen.getY(), juce::Colours::transparentWhite, sheen.getCentreX(), sheen.getBottom(), false });
        // A corner radius of half the band's height turns the band into a pill shape.
        g.fillRoundedRectangle (sheen, sheen.getHeight() * 0.5f);
    }

    // The text becomes a path centred on centre, so both states share one outline. The lit state
    // lays an 8-pixel amber glow under a hot fill.
    void drawLetter (juce::Graphics& g, const juce::String& text, juce::Point<float> centre, float height, bool lit)
    {
        auto path = textPath (text, legendFont (height, 0.05f), centre);
        if (lit)
        {
            drawGlow (g, path, palette::amber.withAlpha (0.9f), 8);
            g.setColour (palette::amberHot);
            g.fillPath (path);
        }
        else
        {
            g.setColour (juce::Colours::black.withAlpha (0.6f));
            // A black copy shifted one pixel up, drawn under the dim fill, gives each glyph a dark
            // upper edge that reads as engraved.
            g.fillPath (path, juce::AffineTransform::translation (0.0f, -1.0f));
            g.setColour (palette::legendDim);
            g.fillPath (path);
        }
    }

    // A key with a lamp strip along its top edge and a legend on its face.
    void drawLampKey (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, float textHeight, bool on)
    {
        // drawKeyCap paints the cap, pressed when on, and returns its face. The lamp and legend
        // are placed from that face, so they follow wherever the pressed cap's face lands.
        auto face = drawKeyCap (g, area, 8.0f, on);

        juce::Path lamp;
        // The lamp strip is 36% of the face width and 6 pixels tall, centred 10 pixels below the
        // face top.
        lamp.addRoundedRectangle (juce::Rectangle<float> (face.getWidth() * 0.36f, 6.0f).withCentre ({ face.getCentreX(), face.getY() + 10.0f }), 2.0f);
        drawLamp (g, lamp, on);

        // Empty text draws the key and lamp with no legend.
        if (text.isNotEmpty())
            drawLetter (g, text, { face.getCentreX(), face.getCentreY() + 6.0f }, textHeight, on);
    }
} // namespace

//==============================================================================
juce::Image paintTypeButton (int typeIndex)
{
    // The index becomes a letter by offset from 'A': 0 gives A and 7 gives H. No range check is
    // made here.
    auto letter = juce::String::charToString ((juce::juce_wchar) ('A' + typeIndex));
    // The 115 x 90 key at (7, 5) leaves 7 pixels at each side and 11 at the bottom of the 129 x
    // 106 frame.
    return paintStrip (strips::typeButton, [letter] (juce::Graphics& g, int frame)
                       { drawLampKey (g, { 7.0f, 5.0f, 115.0f, 90.0f }, letter, 48.0f, frame != offLook); });
}

juce::Image paintAutoGainButton()
{
    // Unlike drawLampKey, this uses a larger 52 x 16 lens set 18 pixels below the face top, with
    // the two-letter legend 10 pixels below the face centre.
    return paintStrip (strips::autoGainButton, [] (juce::Graphics& g, int frame)
                       {
            auto on = frame != offLook;
            auto face = drawKeyCap (g, { 9.0f, 8.0f, 83.0f, 86.0f }, 8.0f, on);

            juce::Path lens;
            lens.addRoundedRectangle (juce::Rectangle<float> (52.0f, 16.0f).withCentre ({ face.getCentreX(), face.getY() + 18.0f }), 3.0f);
            drawLamp (g, lens, on);
            drawLetter (g, "AG", { face.getCentreX(), face.getCentreY() + 10.0f }, 30.0f, on); });
}

juce::Image paintSmallButton()
{
    // Drawn at a third of its size in the window: bold shapes only.
    return paintStrip (strips::smallButton, [] (juce::Graphics& g, int frame)
                       {
            // The 90 x 90 bezel around this centre spans 5.5 to 95.5 across and 7.5 to 97.5 down
            // the 101 x 105 frame.
            auto centre = juce::Point<float> (50.5f, 52.5f);
            auto bezel = juce::Rectangle<float> (90.0f, 90.0f).withCentre (centre);

            juce::Path ring;
            ring.addEllipse (bezel);
            // The shadow is painted first so the bezel covers it.
            drawShadow (g, ring, 6, { 0, 3 }, 0.8f);
            g.setGradientFill ({ juce::Colour (150, 141, 124), bezel.getX(), bezel.getY(), juce::Colour (40, 37, 32), bezel.getX(), bezel.getBottom(), false });
            g.fillPath (ring);
            g.setColour (juce::Colours::black.withAlpha (0.8f));
            g.strokePath (ring, juce::PathStrokeType (2.0f));

            juce::Path lens;
            // The lens is inset 13 pixels while the black well is inset 10, leaving a 3-pixel dark
            // ring around the lens in both states.
            lens.addEllipse (bezel.reduced (13.0f));
            g.setColour (juce::Colours::black.withAlpha (0.8f));
            g.fillEllipse (bezel.reduced (10.0f));
            drawLamp (g, lens, frame != offLook); });
}

juce::Image paintPowerSwitch()
{
    return paintStrip (strips::powerSwitch, [] (juce::Graphics& g, int frame)
                       {
            auto on = frame != offLook;
            auto track = juce::Rectangle<float> (6.0f, 8.0f, 121.0f, 47.0f);
            // The track is fully rounded, with a radius of half its 47-pixel height.
            drawRecess (g, track, track.getHeight() * 0.5f, palette::recess);

            if (on)
            {
                juce::Path lit;
                // When on, the lamp fills the track inset by 5, less 48 pixels on the right: 111 -
                // 48 = 63 pixels wide, from x 11 to 74. The thumb is drawn afterwards and covers
                // its right end.
                lit.addRoundedRectangle (track.reduced (5.0f).withTrimmedRight (48.0f), 9.0f);
                drawLamp (g, lit, true);
            }

            // The thumb is 60 wide and starts at x 9 inside the track inset by 3. When on, it
            // shifts by 121 - 66 = 55 to x 64, so its right edge at 124 meets the inset track's
            // right edge.
            auto thumb = track.reduced (3.0f).removeFromLeft (60.0f).translated (on ? track.getWidth() - 66.0f : 0.0f, 0.0f);
            // The cap is always drawn released. The on state shows only through the thumb's
            // position, the lamp and the mark's colour.
            auto face = drawKeyCap (g, thumb, thumb.getHeight() * 0.5f, false);

            // The power mark on the thumb: an open ring and a bar.
            auto mark = juce::Rectangle<float> (16.0f, 16.0f).withCentre (face.getCentre().translated (0.0f, 1.0f));
            juce::Path symbol;
            // The arc has radius 7 and leaves a 0.65-radian gap on each side of the top. The bar
            // runs through that gap, from 1.5 pixels above the mark box to 1 pixel below its
            // centre.
            symbol.addCentredArc (mark.getCentreX(), mark.getCentreY(), 7.0f, 7.0f, 0.0f, 0.65f, juce::MathConstants<float>::twoPi - 0.65f, true);
            symbol.startNewSubPath (mark.getCentreX(), mark.getY() - 1.5f);
            symbol.lineTo (mark.getCentreX(), mark.getCentreY() + 1.0f);
            juce::Path stroke;
            // The mark is turned into a filled outline so drawGlow and fillPath handle it like the
            // other shapes.
            juce::PathStrokeType (2.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (stroke, symbol);
            if (on)
                drawGlow (g, stroke, palette::amber, 5);
            g.setColour (on ? palette::amberHot : palette::legendDim);
            g.fillPath (stroke); });
}

juce::Image paintPresetButton (const StripLayout& layout, PresetGlyph glyph)
{
    return paintStrip (layout, [glyph] (juce::Graphics& g, int frame)
                       {
            auto pressed = frame != offLook;

            // The arrows sit off-centre: their pictures overlap in the window.
            auto centreX = glyph == PresetGlyph::previous ? 22.0f : glyph == PresetGlyph::next ? 36.0f : 30.0f;
            // The arrows use radius 14 and the save and erase caps use 13. Previous is centred at
            // x 22 and next at x 36, while the others sit at 30.
            auto radius = glyph == PresetGlyph::previous || glyph == PresetGlyph::next ? 14.0f : 13.0f;
            // Pressing drops the cap by one pixel and passes smaller shadow values, so the cap
            // looks pushed in.
            auto centre = juce::Point<float> (centreX, 30.0f + (pressed ? 1.0f : 0.0f));
            auto area = juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre);

            juce::Path cap;
            cap.addEllipse (area);
            drawShadow (g, cap, pressed ? 2 : 5, { 0, pressed ? 1 : 3 }, 0.8f);
            g.setGradientFill ({ pressed ? juce::Colour (64, 60, 52) : juce::Colour (98, 92, 80), centre.x, area.getY(),
                                 pressed ? juce::Colour (36, 34, 30) : juce::Colour (40, 38, 33), centre.x, area.getBottom(), false });
            g.fillPath (cap);
            g.setColour (juce::Colours::black.withAlpha (0.75f));
            g.strokePath (cap, juce::PathStrokeType (1.0f));

            // Each symbol is sized from r, which is 42% of the radius: 5.88 for the arrows and
            // 5.46 for save and erase.
            auto r = radius * 0.42f;
            juce::Path symbol;
            juce::PathStrokeType stroke (2.4f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded);
            switch (glyph)
            {
                case PresetGlyph::previous:
                case PresetGlyph::next:
                {
                    // d flips the triangle. The tip lies at centre.x + d * r and the flat side at
                    // centre.x - 0.75 * d * r, so next points one way and previous the other.
                    auto d = glyph == PresetGlyph::next ? 1.0f : -1.0f;
                    symbol.addTriangle (centre.x - d * r * 0.75f, centre.y - r, centre.x - d * r * 0.75f, centre.y + r, centre.x + d * r, centre.y);
                    // addTriangle gives sharp corners, so they are rounded by 1.5 afterwards.
                    symbol = symbol.createPathWithRoundedCorners (1.5f);
                    break;
                }
                case PresetGlyph::save:
                {
                    // The save symbol is three open sub-paths: a shaft, a chevron meeting it near
                    // the bottom, and an open tray below them.
                    juce::Path outline;
                    outline.startNewSubPath (centre.x, centre.y - r * 1.1f);
                    outline.lineTo (centre.x, centre.y + r * 0.3f);
                    outline.startNewSubPath (centre.x - r * 0.55f, centre.y - r * 0.2f);
                    outline.lineTo (centre.x, centre.y + r * 0.35f);
                    outline.lineTo (centre.x + r * 0.55f, centre.y - r * 0.2f);
                    outline.startNewSubPath (centre.x - r, centre.y + r * 0.35f);
                    outline.lineTo (centre.x - r, centre.y + r * 0.95f);
                    outline.lineTo (centre.x + r, centre.y + r * 0.95f);
                    outline.lineTo (centre.x + r, centre.y + r * 0.35f);
                    // Stroking writes the outline into symbol, so the glow and fill below treat it
                    // as a solid shape.
                    stroke.createStrokedPath (symbol, outline);
                    break;
                }
                case PresetGlyph::erase:
                {
                    juce::Path cross;
                    // Two diagonals reaching 0.8 r from the centre in each direction form the
                    // cross.
                    cross.startNewSubPath (centre.x - r * 0.8f, centre.y - r * 0.8f);
                    cross.lineTo (centre.x + r * 0.8f, centre.y + r * 0.8f);
                    cross.startNewSubPath (centre.x + r * 0.8f, centre.y - r * 0.8f);
                    cross.lineTo (centre.x - r * 0.8f, centre.y + r * 0.8f);
                    stroke.createStrokedPath (symbol, cross);
                    break;
                }
            }

            if (pressed)
                drawGlow (g, symbol, palette::amber, 4);
            // A pressed glyph glows in the hot amber, and a released one uses the plain legend
            // colour.
            g.setColour (pressed ? palette::amberHot : palette::legend);
            g.fillPath (symbol); });
}
} // namespace artwork
