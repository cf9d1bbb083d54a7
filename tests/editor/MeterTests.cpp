/*
 * Tests MeterComponent by writing a pair of atomic levels that the meter is built on, then
 * checking its LED child's visibility and a snapshot of its painting. Each test changes the levels
 * and spins the message loop with runMessageLoopUntil until the meter's 1000/120 ms timer has
 * reacted, so no test depends on how many ticks a change takes. expectedMeter builds the reference
 * picture from the VU strip and clip LED resources: the LED fitted into the LED child's bounds
 * when lit, then one VU frame stretched over the whole meter. The last test writes the levels from
 * a second thread while the message thread reads them.
 */
#include "ControlSnapshots.h"
#include "MessageLoop.h"

#include <BinaryData.h>
#include <MeterComponent.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

using namespace ControlSnapshots;
using testSupport::runMessageLoopUntil;

namespace
{
struct Levels
{
    // Atomics because FollowsLevelsThatAnotherThreadWrites writes these from a second thread while
    // the meter reads them on the message thread.
    std::atomic<float> pair[2] { 0.0f, 0.0f };

    // The two stores are separate, so a tick between them can see the new first level with the old
    // second; the tests only wait for a final state, so such a mixed tick does no harm.
    void set (float first, float second)
    {
        pair[0] = first;
        pair[1] = second;
    }
};

// The LED is the meter's first child, the VU strip its second.
juce::Component& ledOf (MeterComponent& meter) { return *meter.getChildComponent (0); }

// The meter as it should look: the LED fitted and centred into (2, 50, w, h), the VU frame over it.
juce::Image expectedMeter (int width, int height, int vuFrame, bool ledLit)
{
    const auto vu = resourceImage (BinaryData::VU_png, BinaryData::VU_pngSize);
    const auto led = resourceImage (BinaryData::clip_led_png, BinaryData::clip_led_pngSize);

    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);

    if (ledLit)
    {
        // Restores origin, clip and opacity when the block ends, so the VU frame below is drawn at
        // the image's own origin and unclipped.
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin ({ 2, 50 });
        // Clipping to width x height at the LED child's origin cuts the LED where the child's
        // bounds end; the image's own edge cuts it again at the meter's size.
        g.reduceClipRegion (0, 0, width, height);
        g.setOpacity (1.0f);
        // Centred placement scales the LED to fit inside width x height, keeping its aspect ratio.
        g.drawImage (led, juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height), juce::RectanglePlacement::centred);
    }

    const auto frame = stripFrame (vu, 27, vuFrame);
    g.setOpacity (1.0f);
    // The source rectangle picks one frame from the strip and scales it onto the full meter; false
    // keeps the image's own alpha instead of filling with the brush.
    g.drawImage (vu, 0, 0, width, height, frame.getX(), frame.getY(), frame.getWidth(), frame.getHeight(), false);
    return image;
}
} // namespace

// A new meter starts with the LED shown; with both levels at 0, the first tick has to hide it.
TEST (Meter, LedIsLitUntilTheFirstTickThenFollowsTheLevels)
{
    Levels levels;
    MeterComponent meter (levels.pair);
    meter.setBounds (0, 0, 73, 248);

    EXPECT_TRUE (ledOf (meter).isVisible());
    EXPECT_TRUE (meter.isTimerRunning());
    // Integer division: 1000 / 120 is 8 ms.
    EXPECT_EQ (meter.getTimerInterval(), 1000 / 120);

    EXPECT_TRUE (runMessageLoopUntil ([&]
                                      { return ! ledOf (meter).isVisible(); }));
}

// Together the cases show that the LED lights only when the second level is strictly above 6 or
// the first is above the float 6.789582f. A NaN on one side never lights it, but does not stop the
// other side from lighting it.
TEST (Meter, LedTestsBothLevelsStrictly)
{
    struct LedCase
    {
        const char* what;
        float first, second;
        bool lit;
    };

    const auto nan = std::numeric_limits<float>::quiet_NaN();

    const LedCase cases[] = {
        { "both 0", 0.0f, 0.0f, false },
        { "second exactly 6", 0.0f, 6.0f, false },
        { "second just above 6", 0.0f, std::nextafter (6.0f, 7.0f), true },
        { "second at 7 (the processor's RMS above 6 / 7)", 0.0f, 7.0f, true },
        { "first stored as 6.789582 reads below it", 6.789582f, 0.0f, false },
        { "first just above 6.789582", std::nextafter (6.789582f, 7.0f), 0.0f, true },
        { "first above its threshold, second NaN", 6.8f, nan, true },
        { "first NaN, second above 6", nan, 6.5f, true },
        { "both NaN", nan, nan, false },
        { "first at 6.5 is below its threshold", 6.5f, 0.0f, false },
    };

    Levels levels;
    MeterComponent meter (levels.pair);
    meter.setBounds (0, 0, 73, 248);
    auto& led = ledOf (meter);

    for (const auto& c : cases)
    {
        // Start from the opposite state, so reaching the expected one proves a tick tested this case.
        levels.set (0.0f, c.lit ? 0.0f : 100.0f);
        ASSERT_TRUE (runMessageLoopUntil ([&]
                                          { return led.isVisible() == ! c.lit; }))
            << c.what;

        // Only after the opposite state has been reached is the case's pair written, so the LED
        // change that follows can only come from this case.
        levels.set (c.first, c.second);
        EXPECT_TRUE (runMessageLoopUntil ([&]
                                          { return led.isVisible() == c.lit; }))
            << c.what;
    }
}

TEST (Meter, DrawsTheVuFrameOverTheFittedLed)
{
    struct PictureCase
    {
        int width, height;
        float second;
        int vuFrame;
        bool lit;
    };

    // The expected frames equal the second level times 26, truncated and capped at 26: 0 gives 0,
    // 0.25 gives 6 (6.5 truncated), 0.5 gives 13, and 6.5 or 9 give 26.
    for (const auto& c : { PictureCase { 73, 248, 0.0f, 0, false },
                           PictureCase { 73, 248, 0.5f, 13, false },
                           PictureCase { 73, 248, 6.5f, 26, true },
                           PictureCase { 36, 124, 0.25f, 6, false },
                           PictureCase { 36, 124, 9.0f, 26, true } })
    {
        Levels levels;
        levels.set (0.0f, c.second);
        MeterComponent meter (levels.pair);
        meter.setBounds (0, 0, c.width, c.height);
        ASSERT_TRUE (runMessageLoopUntil ([&]
                                          { return ledOf (meter).isVisible() == c.lit; }));

        // The LED child keeps the offset (2, 50) at either size, while the VU child covers the
        // whole meter.
        EXPECT_EQ (ledOf (meter).getBounds(), juce::Rectangle<int> (2, 50, c.width, c.height));
        EXPECT_EQ (meter.getChildComponent (1)->getBounds(), meter.getLocalBounds());
        EXPECT_TRUE (samePixels (snapshot (meter), expectedMeter (c.width, c.height, c.vuFrame, c.lit)))
            << c.width << " x " << c.height << ", level " << c.second;
    }
}

TEST (Meter, FollowsLevelsThatAnotherThreadWrites)
{
    Levels levels;
    levels.set (0.0f, 0.1f);
    std::atomic<bool> stop { false };
    std::thread writer ([&]
                        {
        // The writer flips the second level as fast as it can between 0.1 (frame 2, LED dark) and
        // 7 (frame 26, LED lit).
        for (int i = 0; ! stop.load(); ++i)
            levels.set (0.0f, (i & 1) != 0 ? 7.0f : 0.1f); });

    MeterComponent meter (levels.pair);
    meter.setBounds (0, 0, 73, 248);

    // The LED test and the VU paint read the levels at different instants: either LED state goes with either frame.
    const auto quiet = { expectedMeter (73, 248, 2, false), expectedMeter (73, 248, 2, true) };
    const auto loud = { expectedMeter (73, 248, 26, false), expectedMeter (73, 248, 26, true) };
    const auto showsOneOf = [] (const juce::Image& picture, std::initializer_list<juce::Image> pictures)
    {
        return std::any_of (pictures.begin(), pictures.end(), [&] (const auto& e)
                            { return (bool) samePixels (picture, e); });
    };

    bool litSeen = false, darkSeen = false, quietSeen = false, loudSeen = false;
    // This stops only once both LED states and both VU frames have been observed; a snapshot
    // matching neither set adds a failure but the loop keeps going.
    const auto allSeen = runMessageLoopUntil ([&]
                                              {
        const auto lit = ledOf (meter).isVisible();
        (lit ? litSeen : darkSeen) = true;

        const auto picture = snapshot (meter);
        if (showsOneOf (picture, quiet))
            quietSeen = true;
        else if (showsOneOf (picture, loud))
            loudSeen = true;
        else
            ADD_FAILURE() << "a picture of neither level";

        return litSeen && darkSeen && quietSeen && loudSeen; });

    // Without setting stop first, join would wait forever; stop is set even when the loop has
    // timed out.
    stop = true;
    writer.join();
    EXPECT_TRUE (allSeen);
}
