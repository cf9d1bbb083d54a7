/*
 * Paints the fixed panel image that sits behind every control. The surface is painted first with a
 * gradient and grain, then header, brand, display bay, drive row, type tray, colour row,
 * equaliser, footer and screws are drawn in turn onto one Graphics context, so later sections
 * cover earlier ones. Legends and scale marks are placed by mapping points from a control strip's
 * frame coordinates onto that control's canvas rectangle with onCanvas. This way each label
 * follows both the design rectangles and the geometry of the strip drawn over it.
 */
#include "Pictures.h"

namespace artwork
{
namespace
{
    using Rect = juce::Rectangle<float>;
    using Point = juce::Point<float>;

    constexpr float legendHeight = 18.0f; // the window opens at half size: these read at 9 pixels there
    constexpr float headerHeight = 15.0f;
    constexpr float legendKerning = 0.12f;
    constexpr float numberHeight = 13.0f;
    // The header spans the full 926-pixel width at the top, and the footer starts at 1090 and runs
    // to 1200. The screw positions below are inset from these same outer edges.
    const Rect header { 0.0f, 0.0f, 926.0f, 124.0f };
    const Rect footer { 0.0f, 1090.0f, 926.0f, 110.0f };

    // Converts an integer rectangle's top-left corner to a float point, which is the canvas offset
    // used by onCanvas.
    Point origin (const juce::Rectangle<int>& r) { return r.getPosition().toFloat(); }

    // Where a strip's point lands on the canvas when its frame is stretched onto a rectangle.
    Point onCanvas (const juce::Rectangle<int>& bounds, const StripLayout& layout, Point inFrame)
    {
        // Each axis scales on its own by the ratio of bounds size to frame size. For example, with
        // bounds at x 200 and 50 wide over a 100-wide frame, a frame x of 40 lands at 200 + 40 *
        // 50 / 100 = 220.
        return origin (bounds) + Point (inFrame.x * (float) bounds.getWidth() / (float) layout.frameWidth, inFrame.y * (float) bounds.getHeight() / (float) layout.frameHeight);
    }

    // Fills a translucent dark band, then adds two one-pixel lines at the lip edge. For either lip
    // the dark line falls just inside the band and the light line just outside it, on the side
    // that faces the panel body.
    void drawRail (juce::Graphics& g, Rect area, bool lipBelow)
    {
        g.setColour (juce::Colours::black.withAlpha (0.3f));
        g.fillRect (area);
        auto edge = lipBelow ? area.getBottom() : area.getY();
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.fillRect (area.getX(), edge - (lipBelow ? 1.0f : 0.0f), area.getWidth(), 1.0f);
        g.setColour (palette::bevelLight.withAlpha (0.5f));
        g.fillRect (area.getX(), edge + (lipBelow ? 0.0f : -1.0f), area.getWidth(), 1.0f);
    }

    //==============================================================================
    void paintSurface (juce::Image& image)
    {
        {
            juce::Graphics g (image);
            // The gradient is radial, centred horizontally (463 is half of 926). Its dark colour
            // sits at a point outside the canvas, so the darkest tone lies beyond the bottom-left
            // corner.
            g.setGradientFill ({ palette::panelLight, 463.0f, 380.0f, palette::panelDark, -200.0f, 1400.0f, true });
            g.fillAll();
        }
        // This Graphics context is closed at the end of the block above, before addGrain works on
        // the image directly.
        addGrain (image, image.getBounds(), 4, 0x4b473d);
    }

    void paintHeader (juce::Graphics& g)
    {
        drawRail (g, header, true);

        drawLegend (g, "POWER", { 53.0f, 105.0f }, headerHeight);

        auto display = Rect (174.0f, 32.0f, 354.0f, 58.0f);
        drawRecess (g, display, 6.0f, palette::glass);
        // Adds a faint white sheen that fades to transparent between the display's top and its
        // vertical centre, inset 2 pixels from the recess edge.
        g.setGradientFill ({ juce::Colours::white.withAlpha (0.06f), 0.0f, display.getY(), juce::Colours::transparentWhite, 0.0f, display.getCentreY(), false });
        g.fillRoundedRectangle (display.reduced (2.0f), 5.0f);
        drawLegend (g, "PRESET", { display.getCentreX(), 105.0f }, headerHeight);

        // Works like onCanvas, but scales y against half the bounds height, rounded down by the
        // integer division. Only the x of the result is used below, so that halving does not
        // affect these legends.
        auto capCentre = [] (const juce::Rectangle<int>& bounds, const StripLayout& layout, float x)
        {
            // Preset buttons draw their look into the upper half of their bounds.
            return origin (bounds) + Point (x * (float) bounds.getWidth() / (float) layout.frameWidth, 30.0f * (float) (bounds.getHeight() / 2) / (float) layout.frameHeight);
        };
        drawLegend (g, "SAVE", { capCentre (design::saveButton, strips::saveButton, 30.0f).x, 105.0f }, headerHeight);
        drawLegend (g, "DELETE", { capCentre (design::deleteButton, strips::deleteButton, 30.0f).x, 105.0f }, headerHeight);

        for (auto [bounds, text] : { std::pair { design::inputTrim, "IN" }, std::pair { design::outputTrim, "OUT" } })
        {
            const auto& rotary = geometry::trim;
            // The trim's centre comes from the trim strip's frame geometry, so the IN and OUT
            // legends follow the knob wherever its bounds are placed.
            auto centre = onCanvas (bounds, looks::trim.strip, rotary.centre);
            // Frame-to-canvas scale uses the horizontal ratio only; it converts the scale radius
            // below into canvas pixels.
            auto scale = (float) bounds.getWidth() / (float) looks::trim.strip.frameWidth;
            drawLegend (g, text, { centre.x, 105.0f }, headerHeight);
            for (auto [proportion, sign] : { std::pair { 0.0f, "-" }, std::pair { 1.0f, "+" } })
                drawLegend (g, sign, geometry::polar (centre, rotary.scaleOuter * scale + 3.0f, geometry::scaleAngle (proportion)), 12.0f, palette::legendDim);
        }
    }

    void paintBrand (juce::Graphics& g)
    {
        auto name = textPath ("KORVALUNE", legendFont (46.0f, 0.42f), { 463.0f, 172.0f });
        // A dark copy one pixel up and a light copy one pixel down are drawn under the
        // legend-coloured fill. Only their thin top and bottom edges show, giving the letters a
        // pressed-in edge.
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.fillPath (name, juce::AffineTransform::translation (0.0f, -1.0f));
        g.setColour (palette::bevelLight.withAlpha (0.45f));
        g.fillPath (name, juce::AffineTransform::translation (0.0f, 1.0f));
        g.setColour (palette::legend);
        g.fillPath (name);

        // The amber underline is exactly as wide as the name's path bounds and 2 pixels tall,
        // centred at x 463 and y 200.
        auto width = name.getBounds().getWidth();
        g.setColour (palette::amber.withAlpha (0.75f));
        g.fillRect (Rect (width, 2.0f).withCentre ({ 463.0f, 200.0f }));
    }

    //==============================================================================
    void paintMeter (juce::Graphics& g, const juce::Rectangle<int>& bounds, const juce::String& channel)
    {
        // The saved state restores the origin on return. Both meters therefore share one geometry
        // expressed in meter-local coordinates.
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (bounds.getPosition());
        paintMeterHousing (g);

        const auto& meter = geometry::meter;
        auto pitch = meter.ladder.getHeight() / (float) meter.segments;
        for (auto decibels : { 0, -3, -6, -10, -20 })
        {
            // The ladder is linear in level: its top segment is the reference.
            auto segments = (float) meter.segments * std::pow (10.0f, (float) decibels / 20.0f);
            // The half-pixel offset, together with the tick drawn from y - 0.5, centres each
            // 1.2-pixel tick on the computed level.
            auto y = meter.ladder.getBottom() - segments * pitch + 0.5f;
            g.setColour (palette::legendDim);
            g.fillRect (meter.ladder.getX() - 7.0f, y - 0.5f, 4.0f, 1.2f);
            drawLegend (g, juce::String (decibels), { 20.0f, y }, 12.0f, palette::legendDim, 0.0f);
        }

        // CLIP goes 10 pixels under the lamp band, and the channel letter goes lower at y 228.
        // Both are centred on the lamp's x.
        drawLegend (g, "CLIP", { meter.lamp.x, meter.band.getBottom() + 10.0f }, 11.0f, palette::legendDim);
        drawLegend (g, channel, { meter.lamp.x, 228.0f }, 20.0f);
    }

    void paintDisplayBay (juce::Graphics& g)
    {
        drawRecess (g, { 144.0f, 222.0f, 666.0f, 282.0f }, 12.0f, palette::panelDark.darker (0.35f));

        auto screen = design::screen.toFloat();
        // Layers are painted from the outside in: a plate 9 pixels larger than the screen, a black
        // ring 1.5 pixels beyond it, then the glass. Each layer covers the middle of the one
        // before it.
        drawPlate (g, screen.expanded (9.0f), 14.0f, { 84, 79, 68 }, { 40, 37, 32 });
        g.setColour (juce::Colours::black);
        g.fillRoundedRectangle (screen.expanded (1.5f), 11.0f);
        paintScreenGlass (g, screen);

        // The meters are painted after the bay so that their housings sit on top of the recess.
        paintMeter (g, design::meterLeft, "L");
        paintMeter (g, design::meterRight, "R");
    }

    //==============================================================================
    void paintDriveRow (juce::Graphics& g)
    {
        const auto& fader = geometry::fader;
        const auto& layout = looks::fader.strip;
        // The slot runs 16 frame units past each end of the cap's travel, so the cap never reaches
        // the slot's ends.
        auto slotStart = onCanvas (design::driveFader, layout, { fader.travelStart - 16.0f, fader.slotY });
        auto slotEnd = onCanvas (design::driveFader, layout, { fader.travelEnd + 16.0f, fader.slotY });

        drawLegend (g, "DRIVE", { (slotStart.x + slotEnd.x) * 0.5f, 518.0f }, legendHeight, palette::legend, legendKerning);
        drawRecess (g, Rect (slotStart.x, slotStart.y - 4.0f, slotEnd.x - slotStart.x, 8.0f), 4.0f, juce::Colours::black);

        // This draws 21 tick positions, from i 0 to 20, across the travel. Even values of i are
        // major ticks numbered i / 2, giving 0 to 10. Each tick is drawn once below and once above
        // the slot, clear of the cap's half-height plus 4 pixels.
        for (int i = 0; i <= 20; ++i)
        {
            // The y passed is 0 because only the horizontal position of each tick is used.
            auto x = onCanvas (design::driveFader, layout, { fader.travelStart + (fader.travelEnd - fader.travelStart) * (float) i / 20.0f, 0.0f }).x;
            auto major = i % 2 == 0;
            auto length = major ? 6.0f : 3.5f;
            auto below = slotStart.y + fader.capHeight * 0.5f + 4.0f;
            auto above = slotStart.y - fader.capHeight * 0.5f - 4.0f;
            g.setColour (major ? palette::legend : palette::legendDim);
            g.fillRect (Rect (major ? 1.6f : 1.1f, length).withCentre ({ x, below + length * 0.5f }));
            g.fillRect (Rect (major ? 1.6f : 1.1f, length).withCentre ({ x, above - length * 0.5f }));
            if (major)
                drawLegend (g, juce::String (i / 2), { x, below + 14.0f }, numberHeight, palette::legendDim, 0.0f);
        }

        drawLegend (g, "AUTOGAIN", { (float) design::autoGainButton.getCentreX(), 518.0f }, legendHeight, palette::legend, legendKerning);

        const auto& rotary = geometry::small;
        auto centre = onCanvas (design::outputKnob, looks::small.strip, rotary.centre);
        drawLegend (g, "OUTPUT", { centre.x, 518.0f }, legendHeight, palette::legend, legendKerning);
        // The OUTPUT knob's centre is mapped from the small strip's geometry, so its marks and its
        // 0 and 10 end legends follow the knob's bounds.
        drawRotaryMarks (g, centre, rotary.scaleInner, rotary.scaleOuter, 11, 5, palette::legend);
        drawLegend (g, "0", geometry::polar (centre, rotary.legendRadius, geometry::scaleAngle (0.0f)), numberHeight, palette::legendDim);
        drawLegend (g, "10", geometry::polar (centre, rotary.legendRadius, geometry::scaleAngle (1.0f)), numberHeight, palette::legendDim);
    }

    void paintTypeSection (juce::Graphics& g)
    {
        // The union of the first and last type buttons spans the whole grid only when those two
        // buttons sit at opposite corners of it.
        auto grid = design::typeButton (0).getUnion (design::typeButton (numTypes - 1)).toFloat();
        drawRecess (g, grid.expanded (5.0f, 4.0f), 10.0f, palette::panelDark.darker (0.4f));

        // Read from below, up the tray's left side: there is no room above it.
        auto label = textPath ("TYPE", legendFont (legendHeight, legendKerning), {});
        // The path is built at the origin so that the quarter-turn rotation pivots there. The text
        // then reads bottom to top and is moved to 24 pixels left of the tray, at its vertical
        // middle.
        label.applyTransform (juce::AffineTransform::rotation (-0.5f * juce::MathConstants<float>::pi)
                                  .translated (grid.getX() - 24.0f, grid.getCentreY()));
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        // The dark copy is shifted one pixel down as a shadow under the legend-coloured fill.
        g.fillPath (label, juce::AffineTransform::translation (0.0f, 1.0f));
        g.setColour (palette::legend);
        g.fillPath (label);
    }

    // Shared by the DUST, LO-FI and MIX knobs. It draws the large knob's scale marks and places
    // the two end legends at proportions 0 and 1 on the legend radius.
    void paintLargeKnobScale (juce::Graphics& g, const juce::Rectangle<int>& bounds, const char* low, const char* high)
    {
        const auto& rotary = geometry::large;
        auto centre = onCanvas (bounds, looks::large.strip, rotary.centre);
        drawRotaryMarks (g, centre, rotary.scaleInner, rotary.scaleOuter, 11, 5, palette::legend);
        drawLegend (g, low, geometry::polar (centre, rotary.legendRadius, geometry::scaleAngle (0.0f)), numberHeight, palette::legendDim);
        drawLegend (g, high, geometry::polar (centre, rotary.legendRadius, geometry::scaleAngle (1.0f)), numberHeight, palette::legendDim);
    }

    void paintColourRow (juce::Graphics& g)
    {
        for (auto [knob, toggle, text] : { std::tuple { design::dustKnob, design::dustSwitch, "DUST" },
                                           std::tuple { design::loFiKnob, design::loFiSwitch, "LO-FI" } })
        {
            paintLargeKnobScale (g, knob, "0", "10");
            auto label = legendFont (legendHeight, legendKerning);
            // Adding half the measured width to the point keeps the text's left end 6 pixels right
            // of the switch, provided the legend is centred on the point it is given.
            auto width = label.getStringWidthFloat (text);
            drawLegend (g, text, { (float) toggle.getRight() + 6.0f + width * 0.5f, (float) toggle.getCentreY() }, legendHeight, palette::legend, legendKerning);
        }

        paintLargeKnobScale (g, design::mixKnob, "DRY", "WET");
        // MIX has no switch of its own, so it borrows the dust switch's height to line up with the
        // DUST and LO-FI labels.
        drawLegend (g, "MIX", { onCanvas (design::mixKnob, looks::large.strip, geometry::large.centre).x, (float) design::dustSwitch.getCentreY() }, legendHeight, palette::legend, legendKerning);
    }

    void paintEqualiser (juce::Graphics& g)
    {
        const auto& rotary = geometry::equaliser;
        for (auto [bounds, text] : { std::pair { design::lowKnob, "LOW" }, std::pair { design::midKnob, "MID" }, std::pair { design::highKnob, "HIGH" } })
        {
            // All three equaliser knobs share one geometry and one strip. Each label sits at y
            // 893, over the knob's mapped centre.
            auto centre = onCanvas (bounds, looks::equaliser.strip, rotary.centre);
            drawLegend (g, text, { centre.x, 893.0f }, legendHeight, palette::legend, legendKerning);
            drawRotaryMarks (g, centre, rotary.scaleInner, rotary.scaleOuter, 7, 3, palette::legend);
            drawLegend (g, "-15", geometry::polar (centre, rotary.legendRadius, geometry::scaleAngle (0.0f)), numberHeight, palette::legendDim, 0.0f);
            drawLegend (g, "+15", geometry::polar (centre, rotary.legendRadius, geometry::scaleAngle (1.0f)), numberHeight, palette::legendDim, 0.0f);
        }
    }

    void paintFooter (juce::Graphics& g)
    {
        // The footer's lip faces up, toward the panel body.
        drawRail (g, footer, false);

        // Ventilation slots.
        for (int i = 0; i < 24; ++i)
        {
            // There are 24 slots on a 14-pixel pitch, symmetric about x 463, because i - 11.5 runs
            // from -11.5 to 11.5. The first slot centre is at 302 and the last at 624.
            auto slot = Rect (4.0f, 46.0f).withCentre ({ 463.0f + ((float) i - 11.5f) * 14.0f, footer.getCentreY() });
            drawRecess (g, slot, 2.0f, juce::Colours::black);
        }

        // The two footer legends are symmetric about 463: 120 and 806 are each 343 pixels from it.
        drawLegend (g, "QUILLMARCH", { 120.0f, footer.getCentreY() }, 13.0f, palette::legendDim, 0.45f);
        drawLegend (g, "KORVALUNE", { 806.0f, footer.getCentreY() }, 13.0f, palette::legendDim, 0.45f);
    }

    void paintScrews (juce::Graphics& g)
    {
        // The slot values pair with places by index, and the loop count comes from places, so
        // slots needs at least as many entries. Each screw sits 20 pixels in from the sides and 17
        // from the top or bottom.
        const float slots[] = { 0.5f, 2.1f, 1.2f, 2.8f };
        const Point places[] = { { 20.0f, 17.0f }, { 906.0f, 17.0f }, { 20.0f, 1183.0f }, { 906.0f, 1183.0f } };
        for (size_t i = 0; i < std::size (places); ++i)
            drawScrew (g, places[i], 7.0f, slots[i]);
    }
} // namespace

//==============================================================================
juce::Image paintBackground()
{
    // The panel is sized from the background strip's single frame and cleared on creation.
    juce::Image panel (juce::Image::RGB, strips::background.frameWidth, strips::background.frameHeight, true);
    // The surface is painted through its own context before this function's context is opened.
    paintSurface (panel);

    juce::Graphics g (panel);
    // Call order is the stacking order. For example, the screws come last so they sit on top of
    // the header and footer rails.
    paintHeader (g);
    paintBrand (g);
    paintDisplayBay (g);
    paintDriveRow (g);
    paintTypeSection (g);
    paintColourRow (g);
    paintEqualiser (g);
    paintFooter (g);
    paintScrews (g);
    return panel;
}
} // namespace artwork
