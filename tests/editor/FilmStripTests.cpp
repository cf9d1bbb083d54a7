/*
 * Checks, by comparing pixels, that FilmStripComponent draws the strip frame picked by the float
 * it reads through a pointer. One parameterised test walks a table of needle and VU cases. The
 * other tests cover the cap on the frame index, drawing nothing with the timer stopped until a
 * strip is set, drawing at the given opacity, and following a value that another thread keeps
 * rewriting while the message loop runs. The atomic value is always declared before the component,
 * so it outlives it.
 */
#include "ControlSnapshots.h"
#include "MessageLoop.h"

#include <BinaryData.h>
#include <FilmStripComponent.h>

#include <atomic>
#include <limits>
#include <thread>

using namespace ControlSnapshots;
using testSupport::runMessageLoopUntil;

namespace
{
struct StripCase
{
    const char* what;
    bool needle; // the needle strip (60 frames) or the VU strip (27)
    float value;
    int width, height;
    int frame;
};

void PrintTo (const StripCase& c, std::ostream* out) { *out << c.what; }

constexpr auto infinity = std::numeric_limits<float>::infinity();

// clang-format off
    const StripCase stripCases[] = {
        { "needle at 0",                  true,  0.0f,       231, 50, 0 },
        { "needle just below 1 / 60",     true,  0.0166f,    231, 50, 0 },
        { "needle at a negative value",   true,  -0.5f,      231, 50, 0 },
        { "needle at minus infinity",     true,  -infinity,  231, 50, 0 },
        { "needle at 0.25",               true,  0.25f,      231, 50, 15 },
        { "needle at 0.999",              true,  0.999f,     231, 50, 59 },
        { "needle at 1",                  true,  1.0f,       231, 50, 59 },
        { "needle at 3",                  true,  3.0f,       231, 50, 59 },
        { "needle beyond any integer",    true,  1.0e30f,    231, 50, 59 },
        { "needle at infinity",           true,  infinity,   231, 50, 59 },
        { "needle at NaN",                true,  std::numeric_limits<float>::quiet_NaN(), 231, 50, 0 },
        { "needle at 0.5, stretched",     true,  0.5f,       300, 80, 30 },
        { "VU at 0.5",                    false, 0.5f,        73, 248, 13 },
        { "VU at 0.999",                  false, 0.999f,      73, 248, 26 },
        { "VU at 1",                      false, 1.0f,        73, 248, 26 },
        { "VU at 7 (clipping)",           false, 7.0f,        73, 248, 26 },
        { "VU at 0.5, half size",         false, 0.5f,        36, 124, 13 },
    };
// clang-format on

class FilmStrips : public ::testing::TestWithParam<StripCase>
{
};

juce::Image needleStrip() { return resourceImage (BinaryData::GRedx_png, BinaryData::GRedx_pngSize); }
juce::Image vuStrip() { return resourceImage (BinaryData::VU_png, BinaryData::VU_pngSize); }
} // namespace

TEST_P (FilmStrips, ShowTheFrameOfTheValue)
{
    const auto& c = GetParam();
    const auto strip = c.needle ? needleStrip() : vuStrip();
    const auto numFrames = c.needle ? 60 : 27;
    ASSERT_TRUE (strip.isValid());

    std::atomic<float> value { c.value };
    // The second argument is the opacity; 1 draws frames fully opaque, as DrawsAtItsOpacity checks
    // with 0.5.
    FilmStripComponent display (&value, 1.0f);
    display.setImage (strip, (juce::uint64) numFrames);
    display.setBounds (0, 0, c.width, c.height);

    // The reference is the expected frame drawn over the component's whole local bounds, so in the
    // 300 × 80 case the frame must also be scaled to fill the component.
    const auto expected = drawnRegion (c.width, c.height, strip, stripFrame (strip, numFrames, c.frame), display.getLocalBounds());
    EXPECT_TRUE (samePixels (snapshot (display), expected));
}

INSTANTIATE_TEST_SUITE_P (Strips, FilmStrips, ::testing::ValuesIn (stripCases));

TEST (FilmStrip, NeverShowsAFrameAbove60)
{
    // 70 frames of 2 x 1, frame f filled with grey level f.
    juce::Image strip (juce::Image::ARGB, 2, 70, true);
    for (int f = 0; f < 70; ++f)
        strip.clear ({ 0, f, 2, 1 }, juce::Colour::greyLevel (f / 255.0f));

    std::atomic<float> value { 0.0f };
    FilmStripComponent display (&value, 1.0f);
    display.setImage (strip, 70);
    display.setBounds (0, 0, 2, 1);

    // With 70 frames, 60.5 / 70 is exactly 60.5 frames and gives 60, while 0.95 (66.5) and 1.0
    // (70) would pass 60 and must still show frame 60, though the strip has frames up to 69.
    for (auto [v, frame] : { std::pair { 0.5f, 35 }, { 60.5f / 70.0f, 60 }, { 0.95f, 60 }, { 1.0f, 60 } })
    {
        value = v;
        EXPECT_TRUE (samePixels (snapshot (display), drawnRegion (2, 1, strip, { 0, frame, 2, 1 }, { 0, 0, 2, 1 }))) << v;
    }
}

TEST (FilmStrip, DrawsNothingAndStaysIdleUntilItHasAStrip)
{
    std::atomic<float> value { 0.5f };
    FilmStripComponent display (&value, 1.0f);
    display.setBounds (0, 0, 231, 50);

    EXPECT_FALSE (display.isTimerRunning());
    EXPECT_TRUE (isFullyTransparent (snapshot (display)));

    display.setImage (needleStrip(), 60);
    EXPECT_TRUE (display.isTimerRunning());
    // 1000 / 30 is 33 ms in integer division, a refresh of about 30 times a second.
    EXPECT_EQ (display.getTimerInterval(), 1000 / 30);
    EXPECT_FALSE (isFullyTransparent (snapshot (display)));

    // A strip that did not decode draws nothing.
    display.setImage (juce::Image(), 60);
    EXPECT_TRUE (isFullyTransparent (snapshot (display)));
}

TEST (FilmStrip, DrawsAtItsOpacity)
{
    juce::Image strip (juce::Image::ARGB, 1, 2, true);
    strip.clear (strip.getBounds(), juce::Colours::white);

    std::atomic<float> value { 0.0f };
    FilmStripComponent display (&value, 0.5f);
    display.setImage (strip, 2);
    display.setBounds (0, 0, 1, 1);

    const auto alpha = snapshot (display).getPixelAt (0, 0).getAlpha();
    // Full white at opacity 0.5 gives alpha 255 × 0.5 = 127.5, so 128 allows one step of rounding
    // either way.
    EXPECT_NEAR (alpha, 128, 1);
}

TEST (FilmStrip, ShowsAValueThatAnotherThreadWrites)
{
    const auto strip = needleStrip();
    // At 60 frames, 0.1 gives frame 6 and 0.9 gives frame 54; these are the only two pictures a
    // snapshot may show.
    const auto low = drawnRegion (231, 50, strip, stripFrame (strip, 60, 6), { 0, 0, 231, 50 });
    const auto high = drawnRegion (231, 50, strip, stripFrame (strip, 60, 54), { 0, 0, 231, 50 });

    std::atomic<float> value { 0.1f };
    std::atomic<bool> stop { false };
    std::thread writer ([&]
                        {
        for (int i = 0; ! stop.load(); ++i)
            value.store ((i & 1) != 0 ? 0.9f : 0.1f); });

    FilmStripComponent display (&value, 1.0f);
    display.setImage (strip, 60);
    display.setBounds (0, 0, 231, 50);

    int lowSeen = 0, highSeen = 0;
    const auto bothSeen = runMessageLoopUntil ([&]
                                               {
        const auto picture = snapshot (display);
        const auto isLow = (bool) samePixels (picture, low);
        // isHigh is tested only when the picture is not low, so each snapshot counts once; a
        // picture matching neither fails.
        const auto isHigh = ! isLow && (bool) samePixels (picture, high);
        EXPECT_TRUE (isLow || isHigh);
        lowSeen += isLow ? 1 : 0;
        highSeen += isHigh ? 1 : 0;
        return lowSeen > 3 && highSeen > 3; });

    // The writer is stopped and joined before bothSeen is checked, so the thread has ended
    // whatever the message loop returned.
    stop = true;
    writer.join();
    EXPECT_TRUE (bothSeen);
}
