/*
 * Paints the per-type screen image, the needle meter strip, the VU meter strip and the small
 * clip-lamp picture. A type's screen shows its letter, two cycles of a sine passed through that
 * type's curve from typeWaveform, and bars for the curve's first eight harmonics. typeHarmonics
 * measures those harmonics with a discrete Fourier sum. paintVuStrip repaints paintMeterHousing
 * inside each frame, clipped to the area around the lamp. Shared positions come from
 * geometry::needleWindow and geometry::meter, and picture sizes come from strips.
 */
#include "Pictures.h"

#include <array>
#include <complex>

namespace artwork
{
namespace
{
    constexpr float pi = juce::MathConstants<float>::pi;

    //==============================================================================
    // What each type's screen draws: one cycle of a sine through a curve of its own character.
    float typeWaveform (int typeIndex, float phase)
    {
        // Each case maps the sine sample s through a curve. Case 3 also mixes in slope, the
        // cosine, so its output depends on the point in the cycle and not on s alone.
        auto s = std::sin (phase);
        auto slope = std::cos (phase);

        switch (typeIndex)
        {
            case 0:
                // Dividing by tanh(1.8) makes a full-scale input s = 1 come out as exactly 1.
                return std::tanh (1.8f * s) / std::tanh (1.8f); // round and warm
            case 1:
                // The 0.6 offset makes the curve asymmetric. Subtracting tanh(0.6) keeps zero
                // input at zero, and the divisor brings s = 1 to about 0.98.
                return (std::tanh (2.2f * s + 0.6f) - std::tanh (0.6f)) / (1.0f - std::tanh (0.6f)); // lopsided, even harmonics
            case 2:
                // This soft clipper uses exponent 8. Small inputs pass at gain 1.6, while s = 1
                // gives 1.6 / (1 + 1.6^8)^(1/8), about 0.997.
                return 1.6f * s / std::pow (1.0f + std::pow (std::abs (1.6f * s), 8.0f), 0.125f); // firm shoulders
            case 3:
                // Adding 0.3 of the cosine shifts the curve in time. The divisor is tanh(1.5), so
                // the peak comes out near 0.99 rather than exactly 1.
                return std::tanh (1.4f * (s + 0.3f * slope)) / std::tanh (1.5f); // lagging, tape-like
            case 4:
                // This is the sign times 1 - e^(-5|s|). It reaches about 0.92 at |s| = 0.5 and
                // 0.993 at |s| = 1.
                return (s < 0.0f ? -1.0f : 1.0f) * (1.0f - std::exp (-5.0f * std::abs (s))); // near square
            case 5:
                // sin(2.4 s) rises until 2.4 s is about pi/2, at s near 0.65, and falls beyond
                // that, so large inputs fold back. The divisor and the 0.8 factor put the peak at
                // 0.8.
                return std::sin (2.4f * s) / std::sin (2.4f * 0.65f) * 0.8f; // folding back
            case 6: // notched crossover
            {
                // Magnitudes below 0.24 give zero, a dead band. The rest is rescaled to 0..1
                // before the tanh curve is applied.
                auto x = juce::jmax (0.0f, std::abs (s) - 0.24f) / 0.76f;
                return (s < 0.0f ? -1.0f : 1.0f) * std::tanh (1.6f * x) / std::tanh (1.6f);
            }
            default: // stepped and held
            {
                // The phase is cut into 20 steps per cycle and sampled at the middle of each step,
                // which is what the pi/20 offset does. Rounding to thirds then leaves only the
                // levels -1, -2/3 and so on up to 1.
                auto held = std::sin (std::floor (phase / (2.0f * pi) * 20.0f) / 20.0f * 2.0f * pi + pi / 20.0f);
                return std::round (held * 3.0f) / 3.0f;
            }
        }
    }

    // Harmonics 1 to 8 of the type's waveform, in dB relative to the strongest.
    std::array<float, 8> typeHarmonics (int typeIndex)
    {
        // One cycle is sampled at 512 points. Harmonic h + 1 is the magnitude of the sum of the
        // waveform times e^(-i (h + 1) phase), which is a single discrete Fourier bin.
        constexpr int points = 512;
        std::array<float, 8> levels {};
        for (size_t h = 0; h < levels.size(); ++h)
        {
            std::complex<double> sum;
            for (int n = 0; n < points; ++n)
            {
                auto phase = 2.0 * juce::MathConstants<double>::pi * n / points;
                sum += (double) typeWaveform (typeIndex, (float) phase) * std::polar (1.0, -(double) (h + 1) * phase);
            }
            levels[h] = (float) std::abs (sum);
        }

        // Levels are taken relative to the largest bin, so the strongest harmonic reads 0 dB.
        // Anything under -60 dB, including a zero bin whose log is minus infinity, is clamped to
        // -60.
        auto strongest = *std::max_element (levels.begin(), levels.end());
        for (auto& level : levels)
            level = juce::jmax (-60.0f, 20.0f * std::log10 (level / strongest));
        return levels;
    }

    // Strokes the path into an outline with round caps, lays a 5-pixel glow at 80% alpha under it,
    // and fills it at full colour.
    void strokeGlowing (juce::Graphics& g, const juce::Path& path, float thickness, juce::Colour colour)
    {
        juce::Path stroke;
        juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (stroke, path);
        drawGlow (g, stroke, colour.withAlpha (0.8f), 5);
        g.setColour (colour);
        g.fillPath (stroke);
    }

    void paintWaveformPlot (juce::Graphics& g, juce::Rectangle<float> area, int typeIndex)
    {
        g.setColour (palette::glyphDim.withAlpha (0.5f));
        g.drawRoundedRectangle (area, 4.0f, 1.0f);

        // The grid splits the inset plot into six columns and marks the centre line and the plus
        // and minus full-scale lines.
        auto plot = area.reduced (10.0f, 12.0f);
        g.setColour (palette::glyphDim.withAlpha (0.35f));
        for (int i = 1; i < 6; ++i)
            g.drawVerticalLine (juce::roundToInt (plot.getX() + plot.getWidth() * (float) i / 6.0f), plot.getY(), plot.getBottom());
        for (auto level : { -1.0f, 0.0f, 1.0f })
            g.drawHorizontalLine (juce::roundToInt (plot.getCentreY() - level * plot.getHeight() * 0.5f), plot.getX(), plot.getRight());

        // trace samples any callable at 401 points over two cycles, from 0 to 4 pi, spread evenly
        // across the plot width. A value of 1 lands on the top grid line and -1 on the bottom one.
        auto trace = [&plot] (auto&& value)
        {
            juce::Path path;
            constexpr int steps = 400;
            for (int i = 0; i <= steps; ++i)
            {
                auto phase = 4.0f * pi * (float) i / (float) steps; // two cycles
                juce::Point<float> p { plot.getX() + plot.getWidth() * (float) i / (float) steps,
                                       plot.getCentreY() - 0.5f * plot.getHeight() * value (phase) };
                if (i == 0)
                    path.startNewSubPath (p);
                else
                    path.lineTo (p);
            }
            return path;
        };

        juce::Path input;
        float dashes[] = { 3.0f, 4.0f };
        // The clean sine is drawn dashed and dim as the reference that the type's curve is
        // compared against.
        juce::PathStrokeType (1.2f).createDashedStroke (input, trace ([] (float phase)
                                                                      { return std::sin (phase); }),
                                                        dashes,
                                                        2);
        g.setColour (palette::glyphDim);
        g.fillPath (input);

        // Every type fills the same height: the picture shows the shape, not the level.
        auto peak = 0.0f;
        // One cycle is sampled at 720 points to find the peak, and 0.92 / peak brings every
        // curve's top to 92% of the half-height. Case 5 peaks near 0.8, so its scale is about
        // 1.15.
        for (int i = 0; i < 720; ++i)
            peak = juce::jmax (peak, std::abs (typeWaveform (typeIndex, 2.0f * pi * (float) i / 720.0f)));
        auto scale = 0.92f / peak;
        strokeGlowing (g, trace ([typeIndex, scale] (float phase)
                                 { return scale * typeWaveform (typeIndex, phase); }),
                       2.2f,
                       palette::glyph);
    }

    void paintHarmonics (juce::Graphics& g, juce::Rectangle<float> area, int typeIndex)
    {
        auto levels = typeHarmonics (typeIndex);
        // The bottom 13 pixels hold the numbers 1 to 8. The rest is split into eight equal
        // columns, each inset 3 pixels at the sides.
        auto numbers = area.removeFromBottom (13.0f);
        auto width = area.getWidth() / (float) levels.size();

        for (size_t h = 0; h < levels.size(); ++h)
        {
            auto column = juce::Rectangle<float> (area.getX() + width * (float) h, area.getY(), width, area.getHeight()).reduced (3.0f, 0.0f);
            // fill = 1 + dB / 60, so 0 dB fills the column, -30 dB fills half of it and the -60 dB
            // floor fills nothing.
            auto fill = juce::jlimit (0.0f, 1.0f, 1.0f + levels[h] / 60.0f);

            g.setColour (palette::glyphDim.withAlpha (0.35f));
            g.fillRect (column);
            auto bar = column.withTrimmedTop (column.getHeight() * (1.0f - fill));
            // A bar at the floor is empty, so it skips the glow and fill and leaves only the dim
            // column and its number.
            if (! bar.isEmpty())
            {
                juce::Path shape;
                shape.addRectangle (bar);
                drawGlow (g, shape, palette::glyph.withAlpha (0.6f), 4);
                g.setColour (palette::glyph);
                g.fillPath (shape);
            }

            auto label = textPath (juce::String ((int) h + 1), legendFont (12.0f), { column.getCentreX(), numbers.getCentreY() + 1.0f });
            g.setColour (palette::glyphDim);
            g.fillPath (label);
        }
    }

    //==============================================================================
    constexpr int needleFrames = 60;
    // The pivot sits at y 160, below the 50-pixel-high frame. Only the outer ends of the needle
    // and the scale arcs fall inside the strip: the scale reaches y 17 at its middle.
    const juce::Point<float> needlePivot { 115.5f, 160.0f };
    // This is 33 degrees in radians. Proportion 0 maps to -33 degrees, 0.5 to the middle and 1 to
    // +33.
    constexpr float needleSpread = 33.0f * pi / 180.0f; // either side of straight up

    float needleAngle (float proportion) { return needleSpread * (2.0f * proportion - 1.0f); }

    void paintNeedleFace (juce::Graphics& g, juce::Rectangle<float> area)
    {
        g.setGradientFill ({ juce::Colour (196, 172, 124), 0.0f, area.getY(), palette::meterFace, 0.0f, area.getBottom(), false });
        g.fillRect (area);

        // Scale: fine marks, longer ones every fifth, a red zone where the drive is heaviest.
        juce::Path redZone;
        // The red zone covers proportions 0 to 0.22, the end opposite the needle's resting place.
        redZone.addCentredArc (needlePivot.x, needlePivot.y, 141.0f, 141.0f, 0.0f, needleAngle (0.0f), needleAngle (0.22f), true);
        g.setColour (palette::red);
        g.strokePath (redZone, juce::PathStrokeType (4.0f));

        // Twenty-one ticks sit 0.05 apart. Every fifth tick (i = 0, 5, 10, 15, 20) starts at
        // radius 133 instead of 137 and is drawn thicker.
        for (int i = 0; i <= 20; ++i)
        {
            auto angle = needleAngle ((float) i / 20.0f);
            auto major = i % 5 == 0;
            g.setColour (palette::meterInk);
            g.drawLine ({ geometry::polar (needlePivot, major ? 133.0f : 137.0f, angle), geometry::polar (needlePivot, 143.0f, angle) }, major ? 1.6f : 1.0f);
        }

        juce::Path baseline;
        baseline.addCentredArc (needlePivot.x, needlePivot.y, 143.0f, 143.0f, 0.0f, needleAngle (0.0f), needleAngle (1.0f), true);
        g.setColour (palette::meterInk);
        g.strokePath (baseline, juce::PathStrokeType (1.2f));

        // The needle rests at the right-hand end and swings left as the drive works harder.
        g.setColour (palette::meterInk);
        // The zero label sits just past the scale at proportion 1, the resting end, nudged 4
        // pixels right.
        g.fillPath (textPath ("0", legendFont (12.0f), geometry::polar (needlePivot, 151.0f, needleAngle (1.0f)).translated (4.0f, 0.0f)));
    }
} // namespace

//==============================================================================
void paintScreenGlass (juce::Graphics& g, juce::Rectangle<float> area)
{
    // The glass path is the screen outline plus the needle window. With even-odd winding the
    // window becomes a hole, so the clip leaves that area unpainted.
    juce::Path glass;
    glass.addRoundedRectangle (area, 10.0f);
    glass.addRoundedRectangle (geometry::needleWindow.translated (area.getX(), area.getY()), 4.0f);
    glass.setUsingNonZeroWinding (false);

    // The reduced clip stays in force until the function returns, so the rims drawn below are also
    // kept out of the window itself.
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (glass);

    g.setGradientFill ({ palette::glassLight, area.getCentreX(), area.getY() + area.getHeight() * 0.35f, palette::glass, area.getX(), area.getBottom(), true });
    g.fillRect (area);

    // Faint scan lines and a vignette, as on an old display.
    g.setColour (juce::Colours::black.withAlpha (0.16f));
    // A one-pixel dark line is drawn every 3 pixels, starting one pixel below the top.
    for (auto y = area.getY() + 1.0f; y < area.getBottom(); y += 3.0f)
        g.fillRect (area.getX(), y, area.getWidth(), 1.0f);

    auto window = geometry::needleWindow.translated (area.getX(), area.getY());
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (window.expanded (1.0f), 5.0f, 2.0f);
    g.setColour (palette::glyphDim.withAlpha (0.7f));
    g.drawRoundedRectangle (window.expanded (2.5f), 6.0f, 1.0f);
}

juce::Image paintScreen (int typeIndex)
{
    // The image starts cleared, so the needle window that paintScreenGlass skips stays
    // transparent.
    juce::Image screen (juce::Image::ARGB, strips::screen.frameWidth, strips::screen.frameHeight, true);
    juce::Graphics g (screen);
    auto area = screen.getBounds().toFloat();
    paintScreenGlass (g, area);

    auto letterArea = juce::Rectangle<float> (18.0f, 14.0f, 112.0f, 128.0f);
    g.setColour (palette::glyphDim.withAlpha (0.5f));
    g.drawRoundedRectangle (letterArea, 4.0f, 1.0f);
    g.setColour (palette::glyphDim);
    g.fillPath (textPath ("TYPE", legendFont (15.0f, 0.3f), { letterArea.getCentreX(), letterArea.getY() + 16.0f }));

    // The letter comes from 'A' plus the type index, the same mapping the type buttons use.
    auto letter = textPath (juce::String::charToString ((juce::juce_wchar) ('A' + typeIndex)), legendFont (104.0f), { letterArea.getCentreX(), letterArea.getCentreY() + 9.0f });
    drawGlow (g, letter, palette::glyph.withAlpha (0.9f), 10);
    g.setColour (palette::glyph);
    g.fillPath (letter);

    // The plot sits to the right of the letter box, and the harmonic bars sit below the plot at
    // the right, all at fixed positions inside the 432 x 224 screen.
    paintWaveformPlot (g, { 142.0f, 14.0f, 272.0f, 128.0f }, typeIndex);
    paintHarmonics (g, { 268.0f, 156.0f, 144.0f, 46.0f }, typeIndex);

    // Glass reflection over everything.
    juce::Path glare;
    // The glare covers the top 45% of the screen, fading from 7% white to clear.
    glare.addRoundedRectangle (area.reduced (2.0f).withHeight (area.getHeight() * 0.45f), 9.0f);
    g.setGradientFill ({ juce::Colours::white.withAlpha (0.07f), 0.0f, 0.0f, juce::Colours::transparentWhite, 0.0f, area.getHeight() * 0.45f, false });
    g.fillPath (glare);
    return screen;
}

juce::Image paintNeedleStrip()
{
    return paintStrip (strips::needle, [] (juce::Graphics& g, int frame)
                       {
            // Each frame repaints the full face at the origin of frame 0's area. Only the needle
            // angle depends on the frame.
            auto area = strips::needle.frameArea (0).toFloat();
            paintNeedleFace (g, area);

            juce::Path needle;
            // Frame 0 gives proportion 0 and frame 59 gives 1, so the 60 frames step about 1.12
            // degrees apart across the 66-degree sweep. needleFrames has to equal strips::needle's
            // frame count for the last frame to reach the end.
            auto angle = needleAngle ((float) frame / (float) (needleFrames - 1));
            needle.startNewSubPath (needlePivot);
            needle.lineTo (geometry::polar (needlePivot, 146.0f, angle));
            juce::Path stroke;
            juce::PathStrokeType (1.6f).createStrokedPath (stroke, needle);
            // The shadow goes down first so the dark needle stroke sits on top of it.
            drawShadow (g, stroke, 3, { 3, 2 }, 0.35f);
            g.setColour (juce::Colour (28, 20, 14));
            g.fillPath (stroke);

            // Glass over the face: a soft highlight and a dark rim.
            g.setGradientFill ({ juce::Colours::white.withAlpha (0.22f), 0.0f, area.getY(), juce::Colours::transparentWhite, 0.0f, area.getCentreY(), false });
            g.fillRect (area.withHeight (area.getHeight() * 0.5f));
            g.setColour (juce::Colours::black.withAlpha (0.8f));
            g.drawRect (area, 2.0f); });
}

//==============================================================================
void paintMeterHousing (juce::Graphics& g)
{
    const auto& meter = geometry::meter;
    auto area = strips::vu.frameArea (0).toFloat();
    // The empty meter is recessed glass, a dark bed 3 pixels larger than the segment ladder, and
    // an unlit clip-lamp dome.
    drawRecess (g, area, 6.0f, palette::glass);

    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.fillRoundedRectangle (meter.ladder.expanded (3.0f, 3.0f), 3.0f);

    // The clip lamp, unlit: a dark red dome in a bezel.
    auto lamp = juce::Rectangle<float> (2.0f * meter.lampRadius, 2.0f * meter.lampRadius).withCentre (meter.lamp);
    g.setGradientFill ({ juce::Colour (150, 150, 140), lamp.getX(), lamp.getY() - 3.0f, juce::Colour (30, 28, 25), lamp.getX(), lamp.getBottom() + 3.0f, false });
    // The lamp's bezel ring is 3 pixels wide, with a thin black gap of 0.8 pixels around the dome.
    g.fillEllipse (lamp.expanded (3.0f));
    g.setColour (juce::Colours::black);
    g.fillEllipse (lamp.expanded (0.8f));
    g.setGradientFill ({ palette::redDim, meter.lamp.x, meter.lamp.y - 3.0f, palette::redDim.darker (0.8f), meter.lamp.x, lamp.getBottom() + 4.0f, true });
    g.fillEllipse (lamp);
}

juce::Image paintVuStrip()
{
    const auto& meter = geometry::meter;

    return paintStrip (strips::vu, [&meter] (juce::Graphics& g, int frame)
                       {
            // Segments stack upward from the ladder bottom at equal pitch. Each is pitch - 1 high,
            // leaving a 1-pixel gap between them.
            auto pitch = meter.ladder.getHeight() / (float) meter.segments;
            for (int i = 0; i < meter.segments; ++i)
            {
                auto segment = juce::Rectangle<float> (meter.ladder.getX(), meter.ladder.getBottom() - pitch * (float) (i + 1) + 1.0f,
                                                       meter.ladder.getWidth(), pitch - 1.0f);
                // The top three segments are red, the next three orange, and the rest amber.
                auto colour = i >= meter.segments - 3 ? palette::red : i >= meter.segments - 6 ? juce::Colour (255, 128, 48) : palette::amber;
                // Frame n lights the lowest n segments, so frame 0 has every segment dark.
                if (i < frame)
                {
                    juce::Path lit;
                    lit.addRectangle (segment);
                    drawGlow (g, lit, colour.withAlpha (0.7f), 4);
                    g.setColour (colour);
                    g.fillPath (lit);
                    g.setColour (juce::Colours::white.withAlpha (0.25f));
                    g.fillRect (segment.withHeight (1.0f));
                }
                else
                {
                    // An unlit segment keeps its colour at 22% brightness, so the zones still
                    // show.
                    g.setColour (colour.withMultipliedBrightness (0.22f));
                    g.fillRect (segment);
                }
            }

            // Around the clip lamp the frame repeats the housing, so the stretched LED picture
            // underneath shows only through the lamp.
            juce::Path band;
            // The band minus the lamp circle, under even-odd winding, clips the housing repaint to
            // the area around the lamp and leaves the lamp itself open.
            band.addRectangle (meter.band);
            band.addEllipse (juce::Rectangle<float> (2.0f * meter.lampRadius, 2.0f * meter.lampRadius).withCentre (meter.lamp));
            band.setUsingNonZeroWinding (false);
            {
                juce::Graphics::ScopedSaveState state (g);
                g.reduceClipRegion (band);
                paintMeterHousing (g);
            }

            // A small highlight sits up and to the left of the lamp centre. It is drawn on every
            // frame, outside the clip.
            auto glint = juce::Rectangle<float> (8.0f, 4.0f).withCentre (meter.lamp.translated (-2.0f, -4.0f));
            g.setGradientFill ({ juce::Colours::white.withAlpha (0.45f), glint.getCentreX(), glint.getY(), juce::Colours::transparentWhite, glint.getCentreX(), glint.getBottom(), false });
            g.fillEllipse (glint); });
}

juce::Image paintClipLed()
{
    // The image is 4 pixels wide and 2 high. The loop sets both rows in every column, lighter
    // orange-red on top and deeper red below, so the uncleared image is fully written.
    juce::Image led (juce::Image::ARGB, strips::clipLed.frameWidth, strips::clipLed.frameHeight, false);
    for (int x = 0; x < led.getWidth(); ++x)
    {
        led.setPixelAt (x, 0, juce::Colour (255, 118, 76));
        led.setPixelAt (x, 1, juce::Colour (226, 44, 26));
    }
    return led;
}
} // namespace artwork
