/*
 * Checks the custom LookAndFeel classes that draw a rotary slider as one frame of a vertical film
 * strip. makeLook and stripOf map each Look to its class and to its strip resource and frame
 * count. Each test gives a juce::Slider the look and compares a snapshot with the expected frame
 * drawn over the slider's bounds. A table pins down frames for real parameter ranges, and a sweep
 * checks every index of every look against ceil(multiplier × proportion), with the bidirectional
 * strip mapped centre-out.
 */
#include "ControlSnapshots.h"

#include <BinaryData.h>
#include <CustomLookAndFeelA.h>
#include <CustomLookAndFeelBI.h>
#include <CustomLookAndFeelC.h>
#include <CustomLookAndFeelD.h>
#include <CustomLookAndFeelE.h>
#include <CustomLookAndFeelKn.h>
#include <CustomLookAndFeelREV.h>

#include <cmath>
#include <memory>

using namespace ControlSnapshots;

namespace
{
enum class Look
{
    BI,
    REV,
    Kn,
    A,
    C,
    D,
    E
};

// The trailing return gives null only for a value outside the enumerators.
std::unique_ptr<juce::LookAndFeel> makeLook (Look look)
{
    switch (look)
    {
        case Look::BI:
            return std::make_unique<CustomLookAndFeelBI>();
        case Look::REV:
            return std::make_unique<CustomLookAndFeelREV>();
        case Look::Kn:
            return std::make_unique<CustomLookAndFeelKn>();
        case Look::A:
            return std::make_unique<CustomLookAndFeelA>();
        case Look::C:
            return std::make_unique<CustomLookAndFeelC>();
        case Look::D:
            return std::make_unique<CustomLookAndFeelD>();
        case Look::E:
            return std::make_unique<CustomLookAndFeelE>();
    }
    return {};
}

struct StripOf
{
    const char* data;
    int size;
    int numFrames;
};

StripOf stripOf (Look look)
{
    switch (look)
    {
        case Look::BI:
            return { BinaryData::knob_bidirectional_png, BinaryData::knob_bidirectional_pngSize, 130 };
        case Look::REV:
            return { BinaryData::knob_reverse_png, BinaryData::knob_reverse_pngSize, 60 };
        case Look::Kn:
            return { BinaryData::knob_png, BinaryData::knob_pngSize, 60 };
        case Look::A:
            return { BinaryData::SL_ider_png, BinaryData::SL_ider_pngSize, 59 };
        case Look::C:
            return { BinaryData::B_Knob_png, BinaryData::B_Knob_pngSize, 59 };
        case Look::D:
            return { BinaryData::YKnob_png, BinaryData::YKnob_pngSize, 59 };
        case Look::E:
            return { BinaryData::SKnob_png, BinaryData::SKnob_pngSize, 60 };
    }
    return {};
}

// One table row: a slider range and value, the knob size and the frame expected. For the trim knob
// the proportion is (value + 12) / 24. So -0.2 dB gives 11.8 / 24 × 128 = 62.9, index 63, shown
// centre-out as frame 64 - 63 = 1; +0.1 dB gives 64.5, index 65, which is shown as frame 65.
struct KnobCase
{
    const char* what;
    Look look;
    double minimum, maximum, value;
    int width, height;
    int frame;
};

void PrintTo (const KnobCase& c, std::ostream* out) { *out << c.what; }

// Small enough to stay inside the first index for every multiplier, yet above zero, so the ceiling
// gives index 1 rather than 0. For example, E at -15 + 1e-9 gives frame 1.
const double justAbove = 1.0e-9;

// clang-format off
    const KnobCase knobCases[] = {
        // The trim knobs: range -12 ... 12 dB, centre-out strip.
        { "trim at 0 dB",                      Look::BI,  -12.0, 12.0,   0.0,              50, 50, 0 },
        { "trim at -0.1 dB",                   Look::BI,  -12.0, 12.0,  -0.1,              50, 50, 0 },
        { "trim at +0.1 dB",                   Look::BI,  -12.0, 12.0,   0.1,              50, 50, 65 },
        { "trim at -0.2 dB",                   Look::BI,  -12.0, 12.0,  -0.2,              50, 50, 1 },
        { "trim at -12 dB",                    Look::BI,  -12.0, 12.0, -12.0,              50, 50, 64 },
        { "trim just above -12 dB",            Look::BI,  -12.0, 12.0, -12.0 + justAbove,  50, 50, 63 },
        { "trim at +11.9 dB",                  Look::BI,  -12.0, 12.0,  11.9,              50, 50, 128 },
        { "trim at +12 dB",                    Look::BI,  -12.0, 12.0,  12.0,              50, 50, 128 },
        { "trim at +12 dB, one frame's size",  Look::BI,  -12.0, 12.0,  12.0,              64, 64, 128 },
        // The equaliser gains: range -15 ... 15 dB.
        { "EQ gain at 0 dB",                   Look::E,   -15.0, 15.0,   0.0,             130, 130, 29 },
        { "EQ gain at -15 dB",                 Look::E,   -15.0, 15.0, -15.0,             130, 130, 0 },
        { "EQ gain just above -15 dB",         Look::E,   -15.0, 15.0, -15.0 + justAbove, 130, 130, 1 },
        { "EQ gain at +15 dB, 65 x 65",        Look::E,   -15.0, 15.0,  15.0,              65, 65, 57 },
        // Dry mix (0 ... 100 %) and the other D knobs.
        { "dry mix at 100",                    Look::D,     0.0, 100.0, 100.0,            129, 135, 55 },
        { "dry mix at 50",                     Look::D,     0.0, 100.0,  50.0,            129, 135, 28 },
        { "dry mix at 0",                      Look::D,     0.0, 100.0,   0.0,            129, 135, 0 },
        { "D knob just above its start",       Look::D,     0.0, 1.0,  justAbove,         100, 150, 1 },
        // The others at their ends.
        { "drive fader at its start",          Look::A,     0.0, 1.0,    0.0,             465, 102, 0 },
        { "drive fader just above its start",  Look::A,     0.0, 1.0,  justAbove,         465, 102, 1 },
        { "drive fader at its end",            Look::A,     0.0, 1.0,    1.0,             465, 102, 58 },
        { "drive fader at its end, 232 x 51",  Look::A,     0.0, 1.0,    1.0,             232, 51, 58 },
        { "output knob at its start",          Look::C,     0.0, 1.0,    0.0,              99, 84, 0 },
        { "output knob at a half",             Look::C,     0.0, 1.0,    0.5,              99, 84, 28 },
        { "output knob at its end",            Look::C,     0.0, 1.0,    1.0,              99, 84, 56 },
        { "reverse ring at its start",         Look::REV,   0.0, 10.0,   0.0,              75, 75, 0 },
        { "reverse ring just above its start", Look::REV,   0.0, 10.0, justAbove,          75, 75, 1 },
        { "reverse ring at its end",           Look::REV,   0.0, 10.0,  10.0,              75, 75, 58 },
        { "ring at its start",                 Look::Kn,    0.0, 10.0,   0.0,              75, 75, 0 },
        { "ring at its end",                   Look::Kn,    0.0, 10.0,  10.0,              64, 64, 58 },
    };
// clang-format on

class KnobLooks : public ::testing::TestWithParam<KnobCase>
{
};
} // namespace

TEST_P (KnobLooks, DrawTheFrameOfTheValueFromTheirStrip)
{
    const auto& c = GetParam();
    const auto look = makeLook (c.look);
    const auto strip = stripOf (c.look);
    const auto stripImage = resourceImage (strip.data, strip.size);
    ASSERT_TRUE (stripImage.isValid());

    // NoTextBox leaves the whole bounds to the rotary drawing, which the reference built from
    // getLocalBounds assumes.
    juce::Slider knob (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    // An interval of 0 leaves values unsnapped, so 11.9 or -12 + 1e-9 reach the look exactly as
    // written.
    knob.setRange (c.minimum, c.maximum, 0.0);
    knob.setValue (c.value, juce::dontSendNotification);
    knob.setLookAndFeel (look.get());
    knob.setBounds (0, 0, c.width, c.height);

    const auto expected = drawnRegion (c.width, c.height, stripImage, stripFrame (stripImage, strip.numFrames, c.frame), knob.getLocalBounds());

    // Neighbouring frames differ, so an index one off would not pass.
    for (auto neighbour : { c.frame - 1, c.frame + 1 })
    {
        // Neighbours outside the strip are skipped, so the end frames are checked on one side
        // only.
        if (neighbour >= 0 && neighbour < strip.numFrames)
        {
            ASSERT_FALSE (samePixels (drawnRegion (c.width, c.height, stripImage, stripFrame (stripImage, strip.numFrames, neighbour), knob.getLocalBounds()), expected));
        }
    }

    EXPECT_TRUE (samePixels (snapshot (knob), expected));
    knob.setLookAndFeel (nullptr);
}

INSTANTIATE_TEST_SUITE_P (Looks, KnobLooks, ::testing::ValuesIn (knobCases));

TEST (KnobLooks, EveryLooksIndexIsTheCeilingOfItsMultiplierTimesTheProportion)
{
    struct Family
    {
        Look look;
        int multiplier;
        bool centreOut;
    };

    // Each multiplier is the index reached at proportion 1, and it can stop short of the last
    // frame. REV has 60 frames yet stops at 58, and C has 59 frames yet stops at 56. Only BI is
    // centre-out, with 130 frames and indices up to 128.
    const Family families[] = { { Look::BI, 128, true }, { Look::REV, 58, false }, { Look::Kn, 58, false }, { Look::A, 58, false }, { Look::C, 56, false }, { Look::D, 55, false }, { Look::E, 57, false } };

    for (const auto& family : families)
    {
        const auto look = makeLook (family.look);
        const auto strip = stripOf (family.look);
        const auto stripImage = resourceImage (strip.data, strip.size);
        // The knob is a quarter of one frame in each dimension, so every frame is drawn scaled
        // down.
        const auto frameWidth = stripImage.getWidth() / 4, frameHeight = stripImage.getHeight() / strip.numFrames / 4;

        juce::Slider knob (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
        knob.setRange (0.0, 1.0, 0.0);
        knob.setLookAndFeel (look.get());
        knob.setBounds (0, 0, frameWidth, frameHeight);

        // Each index's first and last proportions: just above (k - 1) / M and just below k / M.
        for (int k = 0; k <= family.multiplier; ++k)
        {
            // In the centre-out strip, frame 0 is the middle position, frames 1 to 64 run toward
            // the minimum (index 0 shows frame 64), and frames 65 to 128 run toward the maximum.
            const auto frame = family.centreOut && k < 65 ? 64 - k : k;
            const auto expected = drawnRegion (frameWidth, frameHeight, stripImage, stripFrame (stripImage, strip.numFrames, frame), knob.getLocalBounds());

            // For k = 0 both probes are exactly 0. Otherwise, with M = 56 and k = 10, the probes
            // are 9/56 + 1e-9 and 10/56 - 1e-9, whose products 9.000… and 9.999… both round up to
            // 10.
            for (auto p : { k == 0 ? 0.0 : (k - 1) / (double) family.multiplier + 1.0e-9, k == 0 ? 0.0 : k / (double) family.multiplier - 1.0e-9 })
            {
                knob.setValue (p, juce::dontSendNotification);
                EXPECT_TRUE (samePixels (snapshot (knob), expected)) << "multiplier " << family.multiplier << ", index " << k << ", proportion " << p;
            }
        }

        knob.setLookAndFeel (nullptr);
    }
}

TEST (KnobLooks, DrawFromTheOriginWhateverPositionIsPassed)
{
    CustomLookAndFeelE look;
    const auto stripImage = resourceImage (BinaryData::SKnob_png, BinaryData::SKnob_pngSize);

    juce::Slider knob (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    knob.setRange (-15.0, 15.0, 0.0);
    knob.setValue (0.0, juce::dontSendNotification);

    juce::Image image (juce::Image::ARGB, 130, 130, true);
    {
        juce::Graphics g (image);
        // The call passes an origin of 40, 25, a position of 0.9 and angles 0 and 1. Yet the
        // expected picture is frame 29 at 0, 0 filling 130 × 130, because the slider's 0 in -15 …
        // 15 is 0.5 × 57 = 28.5, whose ceiling is 29.
        look.drawRotarySlider (g, 40, 25, 130, 130, 0.9f, 0.0f, 1.0f, knob);
    }

    EXPECT_TRUE (samePixels (image, drawnRegion (130, 130, stripImage, stripFrame (stripImage, 60, 29), { 0, 0, 130, 130 })));
}

TEST (KnobLooks, KeepTheFrameworkLookForEverythingElse)
{
    CustomLookAndFeelD look;
    juce::LookAndFeel_V4 framework;

    // The ids cover slider, popup menu and window colours, and each must equal LookAndFeel_V4's.
    for (int id : { (int) juce::Slider::thumbColourId, (int) juce::Slider::textBoxTextColourId, (int) juce::PopupMenu::backgroundColourId, (int) juce::ResizableWindow::backgroundColourId })
        EXPECT_EQ (look.findColour (id), framework.findColour (id)) << id;
}
