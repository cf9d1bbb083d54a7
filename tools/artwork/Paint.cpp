/*
 * Holds the drawing helpers that every picture shares. The legend typeface lives in a
 * function-local static that setTypeface fills once before painting; legendFont and drawLegend
 * read it. Depth comes from juce::DropShadow: an offset shadow below shapes, or an unshifted
 * coloured halo as a glow. Knobs, screws, plates, recesses and key caps are layered shadow,
 * gradient fill, then edge strokes, so order matters: later layers cover earlier ones. paintStrip
 * steps through a strip's frames, clipping to each frame and moving the origin to its corner, so
 * every frame painter can draw in frame-local pixels.
 */
#include "Paint.h"

#include "Geometry.h"

namespace artwork
{
namespace
{
    juce::Typeface::Ptr& legendTypeface()
    {
        // Null until setTypeface is called; it lasts for the life of the process.
        static juce::Typeface::Ptr typeface;
        return typeface;
    }

    juce::ColourGradient vertical (juce::Colour top, juce::Colour bottom, juce::Rectangle<float> area)
    {
        // Both gradient points share one x, so colour changes only from the area's top edge to its
        // bottom.
        return { top, area.getX(), area.getY(), bottom, area.getX(), area.getBottom(), false };
    }
} // namespace

//==============================================================================
void setTypeface (juce::Typeface::Ptr typeface) { legendTypeface() = std::move (typeface); }

juce::Font legendFont (float height, float kerning)
{
    // Legends need setTypeface to have run first.
    jassert (legendTypeface() != nullptr);
    return juce::Font (legendTypeface()).withHeight (height).withExtraKerningFactor (kerning);
}

juce::Path textPath (const juce::String& text, const juce::Font& font, juce::Point<float> centre)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    juce::Path path;
    glyphs.createPath (path);

    // Centre on the ink, not on the line box, so capitals sit where their marks are.
    auto ink = path.getBounds();
    // E.g. ink centred at (20, -8) around the baseline and a target of (50, 40) shifts the outline
    // by (30, 48).
    path.applyTransform (juce::AffineTransform::translation (centre - ink.getCentre()));
    return path;
}

void drawLegend (juce::Graphics& g, const juce::String& text, juce::Point<float> centre, float height, juce::Colour colour, float kerning)
{
    auto path = textPath (text, legendFont (height, kerning), centre);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    // A copy one pixel lower at half-alpha black lies under the coloured fill.
    g.fillPath (path, juce::AffineTransform::translation (0.0f, 1.0f));
    g.setColour (colour);
    g.fillPath (path);
}

//==============================================================================
void drawShadow (juce::Graphics& g, const juce::Path& shape, int radius, juce::Point<int> offset, float alpha)
{
    // The shape's silhouette is blurred by the radius and shifted by the offset, so it is drawn
    // before the shape that covers it.
    juce::DropShadow (juce::Colours::black.withAlpha (alpha), radius, offset).drawForPath (g, shape);
}

void drawGlow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, int radius)
{
    // Without an offset the blur spreads evenly, giving a coloured halo around the shape.
    juce::DropShadow (colour, radius, {}).drawForPath (g, shape);
}

void addGrain (juce::Image& image, juce::Rectangle<int> area, int amount, juce::uint32 seed)
{
    // Clipping keeps BitmapData inside the image; an area entirely outside it leaves no rows to
    // touch.
    area = area.getIntersection (image.getBounds());
    juce::Image::BitmapData pixels (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(), juce::Image::BitmapData::readWrite);
    // A fixed seed gives the same grain on every run.
    juce::Random random ((juce::int64) seed);

    for (int y = 0; y < pixels.height; ++y)
    {
        // Brushed: each row drifts a little on its own, so the grain runs along the panel.
        auto rowShift = random.nextInt (amount + 1) - amount / 2;
        for (int x = 0; x < pixels.width; ++x)
        {
            auto shift = rowShift + random.nextInt (amount + 1) - amount / 2;
            auto colour = pixels.getPixelColour (x, y);
            auto nudge = [shift] (juce::uint8 c)
            { return (juce::uint8) juce::jlimit (0, 255, (int) c + shift); };
            pixels.setPixelColour (x, y, juce::Colour (nudge (colour.getRed()), nudge (colour.getGreen()), nudge (colour.getBlue()), colour.getAlpha()));
        }
    }
}

//==============================================================================
void drawRecess (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour fill)
{
    juce::Path hole;
    hole.addRoundedRectangle (area, corner);

    // The panel's lit edge below the cut and its shadowed edge above it.
    g.setGradientFill (vertical (juce::Colours::black.withAlpha (0.55f), palette::bevelLight.withAlpha (0.55f), area.expanded (1.5f)));
    // The slightly larger bevel, dark above and light below, is filled first; the hole then covers
    // all but its 1.5-pixel rim.
    g.fillRoundedRectangle (area.expanded (1.5f), corner + 1.5f);

    g.setColour (fill);
    g.fillPath (hole);

    // Inner shadow: the surround, blurred, seen through the hole.
    juce::Path surround;
    // Even-odd winding makes the big rectangle minus the hole a frame; its shadow, clipped to the
    // hole and pushed 3 pixels down, darkens the hole's upper edge. The 30-pixel margin keeps the
    // frame's outer edge beyond the 8-pixel blur.
    surround.addRectangle (area.expanded (30.0f));
    surround.addRoundedRectangle (area, corner);
    surround.setUsingNonZeroWinding (false);

    // Restores the clip when the function returns, so later drawing is not confined to the hole.
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (hole);
    drawShadow (g, surround, 8, { 0, 3 }, 0.85f);
}

void drawPlate (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour top, juce::Colour bottom)
{
    juce::Path plate;
    plate.addRoundedRectangle (area, corner);
    // The shadow goes first so the plate covers all of it except the blur around and below.
    drawShadow (g, plate, 6, { 0, 3 }, 0.6f);

    g.setGradientFill (vertical (top, bottom, area));
    g.fillPath (plate);

    g.setGradientFill (vertical (juce::Colours::white.withAlpha (0.22f), juce::Colours::black.withAlpha (0.35f), area));
    g.strokePath (plate, juce::PathStrokeType (1.0f));
}

void drawScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle)
{
    auto head = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);

    g.setColour (juce::Colours::black.withAlpha (0.5f));
    // A dark disc 1.5 pixels larger and half a pixel lower reads as the hole the screw sits in.
    g.fillEllipse (head.expanded (1.5f).translated (0.0f, 0.5f));

    g.setGradientFill (vertical ({ 168, 158, 138 }, { 70, 66, 58 }, head));
    g.fillEllipse (head);

    // Radial: brightest up and left of centre, fading to transparent one radius away.
    juce::ColourGradient sheen (juce::Colours::white.withAlpha (0.35f), centre.x - radius * 0.3f, centre.y - radius * 0.4f, juce::Colours::transparentWhite, centre.x - radius * 0.3f + radius, centre.y - radius * 0.4f, true);
    g.setGradientFill (sheen);
    g.fillEllipse (head);

    // The slot crosses the head at 0.8 of its radius on both sides, with a thin highlight
    // shortened by a pixel at each end.
    auto a = geometry::polar (centre, radius * 0.8f, slotAngle);
    auto b = geometry::polar (centre, radius * 0.8f, slotAngle + juce::MathConstants<float>::pi);
    g.setColour (juce::Colour (30, 28, 24));
    g.drawLine ({ a, b }, radius * 0.32f);
    g.setColour (juce::Colours::white.withAlpha (0.2f));
    g.drawLine (juce::Line<float> (a, b).withShortenedStart (1.0f).withShortenedEnd (1.0f), 0.6f);
}

//==============================================================================
void drawKnob (juce::Graphics& g, juce::Point<float> centre, float skirt, float cap, float angle, PointerStyle style)
{
    auto circle = [centre] (float r)
    { return juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (centre); };

    juce::Path body;
    body.addEllipse (circle (skirt));
    // Shadow blur and drop scale with the knob: skirt 38 gives round (10.64) = 11 and round (4.56)
    // = 5.
    drawShadow (g, body, juce::roundToInt (skirt * 0.28f), { 0, juce::roundToInt (skirt * 0.12f) }, 0.8f);

    g.setGradientFill (vertical ({ 70, 66, 58 }, { 16, 15, 13 }, circle (skirt)));
    g.fillPath (body);

    // Knurling: flutes that turn with the knob, lit from above.
    auto flutes = juce::roundToInt (juce::MathConstants<float>::twoPi * skirt / 3.6f);
    for (int i = 0; i < flutes; ++i)
    {
        // Adding the knob's angle makes the flutes turn with it from frame to frame.
        auto a = angle + juce::MathConstants<float>::twoPi * (float) i / (float) flutes;
        // With 0 at the top, cos is 1 there and -1 at the bottom, so highlight alpha runs from
        // 0.24 at the top to 0.04 at the bottom.
        auto facing = 0.5f + 0.5f * std::cos (a);
        juce::Line<float> flute (geometry::polar (centre, cap + 1.5f, a), geometry::polar (centre, skirt - 0.8f, a));
        g.setColour (juce::Colours::white.withAlpha (0.04f + 0.2f * facing));
        g.drawLine (flute, 1.1f);
        // The dark shade line sits halfway to the next flute.
        auto shade = a + 0.5f * juce::MathConstants<float>::twoPi / (float) flutes;
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.drawLine ({ geometry::polar (centre, cap + 1.5f, shade), geometry::polar (centre, skirt - 0.8f, shade) }, 1.0f);
    }

    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawEllipse (circle (skirt - 0.5f), 1.0f);

    // The top face, with its rim and a soft sheen.
    juce::Path face;
    face.addEllipse (circle (cap));
    drawShadow (g, face, 3, { 0, 1 }, 0.6f);
    g.setGradientFill (vertical ({ 90, 84, 73 }, { 34, 32, 28 }, circle (cap)));
    g.fillPath (face);

    juce::ColourGradient sheen (juce::Colours::white.withAlpha (0.16f), centre.x, centre.y - cap * 0.55f, juce::Colours::transparentWhite, centre.x, centre.y + cap * 0.5f, true);
    g.setGradientFill (sheen);
    g.fillPath (face);

    g.setGradientFill (vertical (juce::Colours::white.withAlpha (0.3f), juce::Colours::black.withAlpha (0.5f), circle (cap)));
    g.strokePath (face, juce::PathStrokeType (1.0f));

    // The pointer runs from 0.3 of the cap out to just inside the skirt; its width is skirt ×
    // 0.085 but at least 2, e.g. 3.23 at skirt 38 and 2 at skirt 17.
    if (style == PointerStyle::line)
    {
        juce::Path line;
        line.startNewSubPath (geometry::polar (centre, cap * 0.3f, angle));
        line.lineTo (geometry::polar (centre, skirt - 2.5f, angle));
        juce::Path stroke;
        juce::PathStrokeType (juce::jmax (2.0f, skirt * 0.085f), juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
            .createStrokedPath (stroke, line);
        drawShadow (g, stroke, 2, { 0, 1 }, 0.7f);
        g.setColour (palette::pointer);
        g.fillPath (stroke);
    }
    else
    {
        // An engraved groove across the face and a lit dot on the rim.
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.drawLine ({ geometry::polar (centre, cap * 0.25f, angle), geometry::polar (centre, cap - 3.0f, angle) }, 2.0f);

        // The dot sits midway between cap and skirt, e.g. (30 + 39) / 2 = 34.5 for the equaliser
        // knob.
        auto dotCentre = geometry::polar (centre, (cap + skirt) * 0.5f, angle);
        auto dot = juce::Rectangle<float> (6.0f, 6.0f).withCentre (dotCentre);
        juce::Path lamp;
        lamp.addEllipse (dot);
        drawGlow (g, lamp, palette::amber.withAlpha (0.9f), 6);
        g.setColour (palette::amber);
        g.fillPath (lamp);
        g.setColour (palette::amberHot);
        // The hot centre is shrunk and nudged up and left, like a lit highlight.
        g.fillEllipse (dot.reduced (1.6f).translated (-0.3f, -0.4f));
    }
}

void drawRotaryMarks (juce::Graphics& g, juce::Point<float> centre, float inner, float outer, int marks, int majorEvery, juce::Colour colour)
{
    for (int i = 0; i < marks; ++i)
    {
        // Dividing by marks - 1 puts the first mark at -135 degrees and the last at +135; e.g. 11
        // marks with majorEvery 5 give major marks at -135, 0 and +135.
        auto angle = geometry::scaleAngle ((float) i / (float) (marks - 1));
        auto major = i % majorEvery == 0;
        // Minor marks start 40% of the way out, so they are shorter than major ones.
        auto from = major ? inner : inner + (outer - inner) * 0.4f;
        g.setColour (colour.withMultipliedAlpha (major ? 1.0f : 0.75f));
        g.drawLine ({ geometry::polar (centre, from, angle), geometry::polar (centre, outer, angle) }, major ? 1.7f : 1.1f);
    }
}

juce::Rectangle<float> drawKeyCap (juce::Graphics& g, juce::Rectangle<float> area, float corner, bool pressed)
{
    juce::Path base;
    base.addRoundedRectangle (area, corner);
    if (pressed)
        drawShadow (g, base, 3, { 0, 1 }, 0.7f);
    else
        drawShadow (g, base, 7, { 0, 4 }, 0.8f);

    // A pressed key gets a tighter, shallower shadow, sits 1.5 pixels lower and is darker.
    auto body = pressed ? area.translated (0.0f, 1.5f) : area;
    juce::Path cap;
    cap.addRoundedRectangle (body, corner);
    g.setGradientFill (pressed ? vertical ({ 70, 66, 57 }, { 38, 36, 31 }, body) : vertical ({ 96, 90, 78 }, { 42, 39, 34 }, body));
    g.fillPath (cap);
    g.setColour (juce::Colours::black.withAlpha (0.75f));
    g.strokePath (cap, juce::PathStrokeType (1.0f));

    // The top face is inset more at the bottom (7) than at the sides (4) and top (3), leaving a
    // visible front lip; it is returned for the caller to draw on and moves down with a pressed
    // key.
    auto face = body.withTrimmedLeft (4.0f).withTrimmedRight (4.0f).withTrimmedTop (3.0f).withTrimmedBottom (7.0f);
    juce::Path top;
    top.addRoundedRectangle (face, corner - 2.0f);
    g.setGradientFill (pressed ? vertical ({ 56, 53, 46 }, { 50, 47, 41 }, face) : vertical ({ 80, 75, 65 }, { 62, 58, 50 }, face));
    g.fillPath (top);
    g.setGradientFill (vertical (juce::Colours::white.withAlpha (pressed ? 0.08f : 0.2f), juce::Colours::black.withAlpha (0.2f), face));
    g.strokePath (top, juce::PathStrokeType (1.0f));
    return face;
}

//==============================================================================
juce::Image paintStrip (const StripLayout& layout, const std::function<void (juce::Graphics&, int frame)>& paintFrame)
{
    // The image starts cleared to transparent, one frame wide and as tall as the whole strip.
    juce::Image strip (juce::Image::ARGB, layout.frameWidth, layout.height(), true);
    juce::Graphics g (strip);

    for (int frame = 0; frame < layout.frames; ++frame)
    {
        // Restoring state each pass stops clips from narrowing and origins from adding up across
        // frames.
        juce::Graphics::ScopedSaveState state (g);
        // The clip keeps a frame's drawing, shadows and glows included, out of its neighbours.
        g.reduceClipRegion (layout.frameArea (frame));
        g.setOrigin (layout.frameArea (frame).getPosition());
        paintFrame (g, frame);
    }
    return strip;
}
} // namespace artwork
