/*
 * Tests the value bubble of FadeinPopupSlider. KnobInWindow places a knob inside a content
 * component that can be scaled, and that content sits inside a plain window; enter and exit call
 * the knob's mouse handlers directly with synthetic events. The tests expect entering to add the
 * bubble as the window's last child at alpha 0, the message loop to fade it to 1, exiting to
 * remove it, and the same bubble object to be reused on the next enter. RepaintCounter records the
 * repaint requests a bubble makes, and isNear lets colours drawn with antialiasing differ by a
 * tolerance.
 */
#include "ControlSnapshots.h"
#include "MessageLoop.h"

#include <FadeinPopupSlider.h>

#include <memory>

using namespace ControlSnapshots;
using testSupport::runMessageLoopUntil;

namespace
{
// A knob placed in a window as the editor places its trim knobs, in design units inside a
// content component that the window may scale.
struct KnobInWindow
{
    // Only the content is scaled, so the knob's area as the window sees it shrinks with the scale,
    // while the bubble, being a child of the window, does not.
    explicit KnobInWindow (float scale = 1.0f)
    {
        window.setBounds (0, 0, 926, 1200);
        window.addAndMakeVisible (content);
        content.setBounds (0, 0, 926, 1200);
        content.setTransform (juce::AffineTransform::scale (scale));
        content.addAndMakeVisible (*knob);
        knob->setBounds (770, 38, 50, 50);
    }

    // Child 0 is always the content, so a bubble can only be child 1; with no bubble this returns
    // nullptr.
    juce::Component* bubble() const { return window.getNumChildComponents() > 1 ? window.getChildComponent (1) : nullptr; }

    // Direct calls with synthetic events, so no real mouse or desktop window is needed.
    void enter() { knob->mouseEnter (mouseEventOn (*knob)); }
    void exit() { knob->mouseExit (mouseEventOn (*knob)); }

    juce::Component window, content;
    // Held in a unique_ptr so SliderCanGoWhileItsBubbleIsShowing can destroy the knob while the
    // window and its bubble still exist.
    std::unique_ptr<FadeinPopupSlider> knob = std::make_unique<FadeinPopupSlider> (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
};

// Counts the repaints a component asks for (a cached image sees every invalidation).
struct RepaintCounter : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    // The comma operator counts first and then returns true; both invalidation paths count, so any
    // repaint the bubble asks for shows up.
    bool invalidateAll() override { return ++repaints, true; }
    bool invalidate (const juce::Rectangle<int>&) override { return ++repaints, true; }
    void releaseResources() override {}

    int repaints = 0;
};

// Compares only red, green and blue, each within the tolerance; alpha is ignored.
bool isNear (juce::Colour actual, juce::Colour expected, int tolerance)
{
    return std::abs (actual.getRed() - expected.getRed()) <= tolerance
           && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
           && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance;
}
} // namespace

// At scale 1 the knob spans (770, 38, 50, 50), so the bubble should be (676, 36, 99, 55). At scale
// 0.5 it spans (385, 19, 25, 25), and the bubble moves to (291, 4) but stays 99 x 55.
TEST (PopupSlider, BubbleSitsLeftOfTheKnobAndKeepsItsSizeAtAnyWindowScale)
{
    for (auto scale : { 1.0f, 0.5f, 0.75f })
    {
        KnobInWindow w (scale);
        w.enter();

        auto* bubble = w.bubble();
        ASSERT_NE (bubble, nullptr) << scale;
        // Being the last child makes the bubble paint above the content.
        ASSERT_EQ (w.window.getIndexOfChildComponent (bubble), w.window.getNumChildComponents() - 1);

        // The knob as the window draws it; the arrow's tip, 10 beyond the 15-inset content, touches the
        // middle of its left edge.
        const auto knobArea = w.window.getLocalArea (w.knob.get(), w.knob->getLocalBounds());
        EXPECT_EQ (bubble->getBounds(), juce::Rectangle<int> (knobArea.getX() - 94, knobArea.getCentreY() - 27, 99, 55)) << scale;
        EXPECT_TRUE (bubble->getTransform().isIdentity());

        bool takesClicks = true, childrenTakeClicks = true;
        // Both flags start true, so reading false shows that the bubble really refuses clicks for
        // itself and its children.
        bubble->getInterceptsMouseClicks (takesClicks, childrenTakeClicks);
        EXPECT_FALSE (takesClicks);
        EXPECT_FALSE (childrenTakeClicks);

        w.exit();
    }
}

TEST (PopupSlider, FadesInOnEnterAndLeavesTheWindowOnExit)
{
    KnobInWindow w;
    EXPECT_EQ (w.bubble(), nullptr);

    w.enter();
    auto* bubble = w.bubble();
    ASSERT_NE (bubble, nullptr);
    EXPECT_TRUE (bubble->isVisible());
    // Alpha is checked right after enter, before any timer has run.
    EXPECT_EQ (bubble->getAlpha(), 0.0f);

    EXPECT_TRUE (runMessageLoopUntil ([&]
                                      { return bubble->getAlpha() == 1.0f; }));

    w.exit();
    EXPECT_EQ (w.bubble(), nullptr);
    EXPECT_FALSE (bubble->isVisible());
    EXPECT_EQ (bubble->getParentComponent(), nullptr);

    // Entering again starts a new fade from nothing.
    w.enter();
    ASSERT_EQ (w.bubble(), bubble);
    EXPECT_EQ (bubble->getAlpha(), 0.0f);
    EXPECT_TRUE (runMessageLoopUntil ([&]
                                      { return bubble->getAlpha() == 1.0f; }));
    w.exit();
}

TEST (PopupSlider, ReenteringDuringAFadeRestartsItFromNothing)
{
    KnobInWindow w;
    w.enter();
    auto* bubble = w.bubble();
    ASSERT_TRUE (runMessageLoopUntil ([&]
                                      { return bubble->getAlpha() > 0.0f; }));

    w.exit();
    w.enter();
    EXPECT_EQ (bubble->getAlpha(), 0.0f);
    EXPECT_TRUE (bubble->isVisible());
    // Re-entering must not add a second bubble: the window holds only the content and one bubble.
    EXPECT_EQ (w.window.getNumChildComponents(), 2);
    EXPECT_TRUE (runMessageLoopUntil ([&]
                                      { return bubble->getAlpha() == 1.0f; }));
    w.exit();
}

TEST (PopupSlider, BubbleRepaintsOnEveryValueChange)
{
    KnobInWindow w;
    w.knob->setRange (0.0, 100.0, 0.0);
    w.enter();

    RepaintCounter* counter = new RepaintCounter();
    w.bubble()->setCachedComponentImage (counter);

    // With interval 0 the range is continuous, so the change to 20.5 is a real change and must
    // also repaint.
    for (auto value : { 10.0, 20.0, 20.5, 0.0 })
    {
        const auto before = counter->repaints;
        // A synchronous notification makes any repaint request happen before the count is
        // compared.
        w.knob->setValue (value, juce::sendNotificationSync);
        EXPECT_GT (counter->repaints, before) << value;
    }

    w.bubble()->setCachedComponentImage (nullptr);
    w.exit();
}

TEST (PopupSlider, BubbleShowsTheSlidersTextInWhitesmokeOnItsColours)
{
    // Each knob gets a fresh window, and the bubble (child 1) is captured right after enter.
    const auto bubblePicture = [] (FadeinPopupSlider& knob)
    {
        juce::Component window;
        window.setBounds (0, 0, 400, 200);
        window.addAndMakeVisible (knob);
        knob.setBounds (200, 50, 50, 50);
        knob.mouseEnter (mouseEventOn (knob));
        auto picture = snapshot (*window.getChildComponent (1));
        knob.mouseExit (mouseEventOn (knob));
        // Detaching the knob before the local window is destroyed leaves it unparented, so it can
        // be used again.
        window.removeChildComponent (&knob);
        return picture;
    };

    // The same text from a text function or from the number, suffix included, gives the same picture.
    FadeinPopupSlider fromFunction (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    fromFunction.setRange (0.0, 10.0, 0.0);
    // 5.0 becomes "50" through the function and then "50 %" with the suffix, the same text that
    // fromNumber shows at 50.
    fromFunction.textFromValueFunction = [] (double v)
    { return juce::String (juce::roundToInt (v * 10.0)); };
    fromFunction.setTextValueSuffix (" %");
    fromFunction.setValue (5.0, juce::dontSendNotification);

    FadeinPopupSlider fromNumber ("drymixKnob");
    fromNumber.setRange (0.0, 100.0, 1.0);
    fromNumber.setTextValueSuffix (" %");
    fromNumber.setValue (50.0, juce::dontSendNotification);

    FadeinPopupSlider otherSuffix;
    otherSuffix.setRange (0.0, 100.0, 1.0);
    otherSuffix.setTextValueSuffix (" dB");
    otherSuffix.setValue (50.0, juce::dontSendNotification);

    const auto picture = bubblePicture (fromFunction);
    // The bubble picture is 99 x 55: the 69 x 25 content plus an inset of 15 on each side.
    ASSERT_EQ (picture.getBounds(), juce::Rectangle<int> (0, 0, 99, 55));
    EXPECT_TRUE (samePixels (bubblePicture (fromNumber), picture));
    EXPECT_FALSE (samePixels (bubblePicture (otherSuffix), picture));

    // Body, outline and text, at pixels away from each other's edges. The content is (15, 15, 69, 25).
    EXPECT_EQ (picture.getPixelAt (20, 20).getARGB(), juce::Colour::fromRGB (75, 71, 61).getARGB());
    // A point on the content's top edge, where the outline is drawn; the tolerance of 90 allows
    // for antialiasing.
    EXPECT_TRUE (isNear (picture.getPixelAt (49, 15), juce::Colours::white, 90)) << picture.getPixelAt (49, 15).toDisplayString (true);
    // Near the corner the bubble leaves the pixels fully transparent.
    EXPECT_EQ (picture.getPixelAt (2, 2).getAlpha(), 0);

    // The scan covers the content rectangle (15, 15, 69, 25) and counts exact whitesmoke pixels
    // only.
    int whitesmokePixels = 0;
    for (int y = 15; y < 40; ++y)
        for (int x = 15; x < 84; ++x)
            whitesmokePixels += picture.getPixelAt (x, y) == juce::Colours::whitesmoke ? 1 : 0;
    EXPECT_GT (whitesmokePixels, 10);
}

// After the knob is destroyed, the window must be left with only the content.
TEST (PopupSlider, SliderCanGoWhileItsBubbleIsShowing)
{
    KnobInWindow w;
    w.enter();
    ASSERT_NE (w.bubble(), nullptr);

    w.knob.reset();
    EXPECT_EQ (w.window.getNumChildComponents(), 1);

    // The fade's timer, had it outlived the knob, would have had its turn by now: it finds nothing
    // left to animate.
    EXPECT_TRUE (testSupport::runTimersOfPeriod (1000 / 50));
}
