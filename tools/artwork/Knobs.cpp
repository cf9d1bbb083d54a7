/*
 * Paints the film strips for the knobs and the drive fader, one frame per position, by handing
 * paintStrip a painter that works out where that frame's part sits from the shared geometry.
 * Rotary knobs only turn, while ring and trim knobs also light an amber arc in a groove around the
 * knob: the trim lights outward from the centre, a ring from the range start, and a reversed ring
 * from its angle to the range end. The fader slides a cap along its slot instead of turning.
 */
#include "Pictures.h"

namespace artwork
{
namespace
{
    // Angles follow the geometry's convention (radians, 0 up, clockwise), so the same values place
    // arcs and pointers.
    juce::Path arc (juce::Point<float> centre, float radius, float from, float to)
    {
        juce::Path path;
        path.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
        return path;
    }

    // A ring knob: the groove the arc runs in, the lit arc and the knob at its angle.
    void paintRingFrame (juce::Graphics& g, const geometry::Rotary& rotary, float litFrom, float litTo, float pointerAngle)
    {
        // The groove runs midway between the scale radii, e.g. (24 + 29) / 2 = 26.5 for the ring
        // and trim knobs.
        auto radius = (rotary.scaleInner + rotary.scaleOuter) * 0.5f;
        auto half = 0.5f * geometry::sweep;

        g.setColour (palette::recess);
        // The wide recess stroke is covered by a narrower dark one, leaving a one-pixel lighter
        // rim on each side of the groove.
        g.strokePath (arc (rotary.centre, radius, -half, half), juce::PathStrokeType (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.strokePath (arc (rotary.centre, radius, -half, half), juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

        // The centre mark stays visible so a trim at 0 dB still reads.
        g.setColour (palette::amberDim);
        g.fillEllipse (juce::Rectangle<float> (3.0f, 3.0f).withCentre (geometry::polar (rotary.centre, radius, 0.0f)));

        // At the trim's centre frame both ends are 0, so nothing is lit.
        if (std::abs (litTo - litFrom) > 0.001f)
        {
            juce::Path lit;
            // Ordering the ends keeps the arc clockwise, e.g. a trim turned left has litFrom 0 and
            // a negative litTo.
            juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
                .createStrokedPath (lit, arc (rotary.centre, radius, juce::jmin (litFrom, litTo), juce::jmax (litFrom, litTo)));
            drawGlow (g, lit, palette::amber.withAlpha (0.8f), 4);
            g.setColour (palette::amber);
            g.fillPath (lit);
        }

        drawKnob (g, rotary.centre, rotary.skirt, rotary.cap, pointerAngle, PointerStyle::line);
    }
} // namespace

//==============================================================================
juce::Image paintTrimStrip()
{
    const auto& look = looks::trim;
    return paintStrip (look.strip, [&look] (juce::Graphics& g, int frame)
                       {
            // Deflection -1..+1 becomes -135..+135 degrees; with a multiplier of 100, frame 25
            // gives -0.5, so -67.5 degrees, lit from 0 back to there.
            auto angle = 0.5f * geometry::sweep * geometry::trimDeflection (look, frame);
            paintRingFrame (g, geometry::trim, 0.0f, angle, angle); });
}

juce::Image paintRingStrip (const KnobLook& look, bool reverse)
{
    return paintStrip (look.strip, [&look, reverse] (juce::Graphics& g, int frame)
                       {
            auto angle = geometry::rotaryAngle (look, (float) frame);
            auto half = 0.5f * geometry::sweep;
            // A reversed ring lights from its angle to the range end; clamping to half means
            // frames turned past the end light nothing.
            paintRingFrame (g, geometry::ring, reverse ? juce::jmin (angle, half) : -half, reverse ? half : angle, angle); });
}

juce::Image paintRotaryStrip (const KnobLook& look, const geometry::Rotary& rotary, PointerStyle style)
{
    return paintStrip (look.strip, [&look, &rotary, style] (juce::Graphics& g, int frame)
                       { drawKnob (g, rotary.centre, rotary.skirt, rotary.cap, geometry::rotaryAngle (look, (float) frame), style); });
}

juce::Image paintFaderStrip()
{
    const auto& look = looks::fader;
    const auto& fader = geometry::fader;

    return paintStrip (look.strip, [&look, &fader] (juce::Graphics& g, int frame)
                       {
            // With a multiplier of 100, frame 50 puts the cap's centre at 34 + 397 × 0.5 = 232.5,
            // vertically on the slot.
            auto cap = juce::Rectangle<float> (fader.capWidth, fader.capHeight).withCentre ({ fader.capCentreX (look, frame), fader.slotY });

            juce::Path body;
            body.addRoundedRectangle (cap, 4.0f);
            drawShadow (g, body, 7, { 0, 5 }, 0.85f);

            g.setGradientFill ({ juce::Colour (104, 98, 86), cap.getX(), cap.getY(), juce::Colour (34, 32, 28), cap.getX(), cap.getBottom(), false });
            g.fillPath (body);

            // Grip ridges either side of the index line, lit from above.
            for (int i = 0; i < 5; ++i)
            {
                for (auto side : { -1.0f, 1.0f })
                {
                    // Ridges sit 7, 10.2, 13.4, 16.6 and 19.8 pixels from the centre, all inside
                    // the 21-pixel half width; each is a dark line just right of a faint light
                    // one.
                    auto x = cap.getCentreX() + side * (7.0f + 3.2f * (float) i);
                    g.setColour (juce::Colours::black.withAlpha (0.55f));
                    g.drawLine (x + 0.8f, cap.getY() + 6.0f, x + 0.8f, cap.getBottom() - 6.0f, 1.0f);
                    g.setColour (juce::Colours::white.withAlpha (0.16f));
                    g.drawLine (x - 0.4f, cap.getY() + 6.0f, x - 0.4f, cap.getBottom() - 6.0f, 1.0f);
                }
            }

            g.setGradientFill ({ juce::Colours::white.withAlpha (0.3f), cap.getX(), cap.getY(), juce::Colours::black.withAlpha (0.6f), cap.getX(), cap.getBottom(), false });
            g.strokePath (body, juce::PathStrokeType (1.0f));

            // The index line is 3 pixels wide and 10 shorter than the cap, drawn over a dark copy
            // one pixel lower.
            auto index = cap.withSizeKeepingCentre (3.0f, fader.capHeight - 10.0f);
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            g.fillRoundedRectangle (index.translated (0.0f, 1.0f), 1.5f);
            g.setColour (palette::pointer);
            g.fillRoundedRectangle (index, 1.5f); });
}
} // namespace artwork
