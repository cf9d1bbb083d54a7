#pragma once

#include "Catalogue.h"

// Where the parts of each control sit inside its frame, shared by the strips that draw the moving
// parts and by the panel that engraves their scales, so a pointer always meets its marks.
namespace artwork::geometry
{
inline constexpr float sweep = juce::MathConstants<float>::pi * 1.5f; // 270 degrees of travel

// Angles are in radians, 0 at twelve o'clock, clockwise.
// Rotary frames: frame 0 at -135 degrees, the frame shown at the middle of the range straight up,
// frame `multiplier` at +135 degrees; the frames past the end keep turning at the same rate.
inline float rotaryAngle (const KnobLook& look, float frame)
{
    auto centre = (float) look.centreIndex();
    auto end = (float) look.multiplier;
    return frame <= centre ? -0.5f * sweep * (centre - frame) / centre
                           : 0.5f * sweep * (frame - centre) / (end - centre);
}

// Where the scale marks a proportion of the range: evenly spread over the same 270 degrees.
inline float scaleAngle (float proportion) { return sweep * (proportion - 0.5f); }

// Centre-out trim frames: deflection from the centre, -1 at the range start, +1 at the range end.
inline float trimDeflection (const KnobLook& look, int frame)
{
    auto half = (float) (look.multiplier / 2);
    return (float) frame <= half ? -(float) frame / half : ((float) frame - half) / half;
}

inline juce::Point<float> polar (juce::Point<float> centre, float radius, float angle)
{
    return centre.getPointOnCircumference (radius, angle);
}

// A round knob, in its own frame's pixels.
struct Rotary
{
    juce::Point<float> centre;
    float skirt; // outer radius of the knob
    float cap; // radius of the top face
    float scaleInner; // engraved marks on the panel
    float scaleOuter;
    float legendRadius; // scale numbers
};

inline const Rotary large { { 64.5f, 78.0f }, 38.0f, 29.0f, 45.0f, 51.0f, 60.0f };
inline const Rotary equaliser { { 65.0f, 64.0f }, 39.0f, 30.0f, 46.0f, 52.0f, 61.0f };
inline const Rotary small { { 49.5f, 42.0f }, 26.0f, 20.0f, 30.5f, 35.0f, 41.5f };
inline const Rotary trim { { 32.0f, 32.0f }, 17.0f, 13.0f, 24.0f, 29.0f, 0.0f };
inline const Rotary ring { { 32.0f, 32.0f }, 17.0f, 13.0f, 24.0f, 29.0f, 0.0f };

// The drive fader: the cap's centre travels along the slot from travelStart (frame 0) to travelEnd (last frame).
struct Fader
{
    float slotY;
    float travelStart;
    float travelEnd;
    float capWidth;
    float capHeight;

    float capCentreX (const KnobLook& look, int frame) const
    {
        return travelStart + (travelEnd - travelStart) * (float) frame / (float) look.multiplier;
    }
};

inline const Fader fader { 49.0f, 34.0f, 431.0f, 42.0f, 72.0f };

// Inside a type screen: the window through which the needle strip below shows.
inline const juce::Rectangle<float> needleWindow { 22.0f, 155.0f, 227.0f, 46.0f };

// Inside a meter: the level ladder and the clip lamp (the LED picture is stretched to a band
// 36.5 high centred on row 174 of the meter; only the lamp's hole lets it through).
struct Meter
{
    juce::Rectangle<float> ladder;
    int segments;
    juce::Point<float> lamp;
    float lampRadius;
    juce::Rectangle<float> band; // opaque in every VU frame, so the LED shows only in the lamp
};

inline const Meter meter { { 40.0f, 16.0f, 22.0f, 130.0f }, 26, { 51.0f, 174.0f }, 8.5f, { 0.0f, 151.0f, 73.0f, 46.0f } };
} // namespace artwork::geometry
