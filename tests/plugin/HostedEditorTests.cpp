// The window through the built bundle, as a host opens, sizes and closes it on its desktop (an X
// display; CTest runs this under xvfb-run).

#include "BareViewHost.h"
#include "DesktopCapture.h"
#include "GuipluginAudioProcessorEditor.h"
#include "HostedModule.h"
#include "MessageLoop.h"
#include "ProcessorTestHelpers.h"
#include "SettingsFileGuard.h"
#include "WithoutDocuments.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
using testSupport::deliverPostedMessages;
using testSupport::runMessageLoopUntil;

// The host's window for the plug-in's view, on the desktop.
std::unique_ptr<juce::AudioProcessorEditor> openWindow (juce::AudioPluginInstance& instance)
{
    std::unique_ptr<juce::AudioProcessorEditor> window (instance.createEditorIfNeeded());

    if (window != nullptr)
    {
        window->addToDesktop (0);
        window->setVisible (true);
    }

    return window;
}

struct HostedEditorTest : WithoutDocuments
{
    SettingsFileGuard settingsGuard; // first in, last out: it outlives every window
};

//==============================================================================
// How alike two pictures are over an area: the mean absolute difference of the channels, and the
// share of pixels whose channels all lie within the tolerance.
struct Likeness
{
    double meanDifference = 255.0;
    double shareWithin = 0.0;
};

Likeness likeness (const juce::Image& image, const juce::Image& reference, juce::Rectangle<int> area, int tolerance)
{
    if (! image.isValid() || ! reference.isValid() || ! image.getBounds().contains (area) || ! reference.getBounds().contains (area) || area.isEmpty())
        return {};

    double sum = 0.0;
    int within = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto a = image.getPixelAt (x, y);
            const auto b = reference.getPixelAt (x, y);
            const auto dr = std::abs (a.getRed() - b.getRed()), dg = std::abs (a.getGreen() - b.getGreen()), db = std::abs (a.getBlue() - b.getBlue());
            sum += dr + dg + db;
            within += (dr <= tolerance && dg <= tolerance && db <= tolerance) ? 1 : 0;
        }
    }

    const auto count = (double) area.getWidth() * (double) area.getHeight();
    return { sum / (3.0 * count), within / count };
}

// The pixels of the area outside the canvas (and off the framework's resizer corner, bottom right)
// that are not the window's grey.
int marginPixelsNotGrey (const juce::Image& image, juce::Rectangle<float> canvas)
{
    const auto corner = image.getBounds().removeFromBottom (20).removeFromRight (20);
    int notGrey = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (! canvas.expanded (1.0f).contains ((float) x + 0.5f, (float) y + 0.5f) && ! corner.contains (x, y))
                notGrey += image.getPixelAt (x, y).getARGB() == juce::Colours::darkgrey.getARGB() ? 0 : 1;

    return notGrey;
}

// Every gesture the plug-in begins on a parameter, as the host hears it.
struct GestureCounter final : juce::AudioProcessorParameter::Listener
{
    explicit GestureCounter (juce::AudioProcessor& hostedToWatch) : hosted (hostedToWatch)
    {
        for (auto* parameter : hosted.getParameters())
            parameter->addListener (this);
    }

    ~GestureCounter() override
    {
        for (auto* parameter : hosted.getParameters())
            parameter->removeListener (this);
    }

    void parameterValueChanged (int, float) override {}

    void parameterGestureChanged (int, bool gestureIsStarting) override
    {
        if (gestureIsStarting)
            ++begun;
    }

    juce::AudioProcessor& hosted;
    std::atomic<int> begun { 0 };
};

// The index of the hosted parameter of that name; -1 when there is none.
int parameterIndex (juce::AudioProcessor& hosted, const juce::String& name)
{
    for (int i = 0; i < hosted.getParameters().size(); ++i)
        if (hosted.getParameters()[i]->getName (100) == name)
            return i;

    return -1;
}

// The window's own picture at a size, drawn in this process by the same code the module is built
// from, once its meters have looked at their levels.
juce::Image windowPicture (GuipluginAudioProcessor& processor, int width, int height)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    editor->setSize (width, height);
    testSupport::runTimersOfPeriod (1000 / 120); // the meters look at their levels 120 times a second
    const auto picture = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f).convertedToFormat (juce::Image::RGB);
    processor.editorBeingDeleted (editor.get());
    return picture;
}
} // namespace

//==============================================================================
TEST_F (HostedEditorTest, OpensResizesAndClosesRepeatedlyWhileAudioAndParametersRun)
{
    ASSERT_TRUE (DesktopCapture::displayAvailable()) << "no X display: run under xvfb-run";

    auto instance = HostedModule::load();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());

    constexpr int blockSize = 512;
    instance->prepareToPlay (48000.0, blockSize);

    std::atomic<bool> running { true };
    std::atomic<bool> outputFinite { true };
    std::atomic<int> blocks { 0 }, changes { 0 };

    // The host's audio thread, at about the pace of real time.
    std::thread audio ([&]
                       {
                           juce::AudioBuffer<float> buffer (2, blockSize);
                           juce::MidiBuffer midi;
                           juce::Random random (1);

                           while (running)
                           {
                               for (int channel = 0; channel < 2; ++channel)
                                   for (int i = 0; i < blockSize; ++i)
                                       buffer.setSample (channel, i, 0.5f * random.nextFloat() - 0.25f);

                               instance->processBlock (buffer, midi);

                               for (int channel = 0; channel < 2; ++channel)
                                   for (int i = 0; i < blockSize; ++i)
                                       if (! std::isfinite (buffer.getSample (channel, i)))
                                           outputFinite = false;

                               ++blocks;
                               juce::Thread::sleep (5);
                           } });

    // Automation: any parameter, the type switches and the power switch included.
    std::thread automation ([&]
                            {
                                juce::Random random (2);
                                const auto& parameters = instance->getParameters();

                                while (running)
                                {
                                    parameters[random.nextInt (parameters.size() - 1)]->setValueNotifyingHost (random.nextFloat());
                                    ++changes;
                                    juce::Thread::sleep (2);
                                } });

    struct Size
    {
        int width, height;
    };

    // The limits, odd sizes, and sizes beyond the limits that the window must bring back in.
    const Size sizes[] { { 308, 400 }, { 926, 1200 }, { 517, 671 }, { 777, 1005 }, { 2000, 2000 }, { 50, 50 }, { 600, 300 } };

    for (int round = 0; round < 50; ++round)
    {
        SCOPED_TRACE (round);
        auto window = openWindow (*instance);
        ASSERT_NE (window, nullptr);
        EXPECT_TRUE (deliverPostedMessages());

        for (int i = 0; i < 3; ++i)
        {
            const auto size = sizes[(size_t) (round * 3 + i) % std::size (sizes)];
            window->setSize (size.width, size.height);
            EXPECT_TRUE (deliverPostedMessages());

            // The plug-in's limits, reached through the host's size check.
            EXPECT_GE (window->getWidth(), 308);
            EXPECT_LE (window->getWidth(), 926);
            EXPECT_GE (window->getHeight(), 399);
            EXPECT_LE (window->getHeight(), 1200);
        }

        // The framework's hosting window answers a resize of the embedded window with a call
        // back to itself that it does not cancel when it is deleted: deliver those before
        // closing (a fault of the test's host, not of the plug-in).
        EXPECT_TRUE (deliverPostedMessages());
        window.reset();
    }

    EXPECT_TRUE (runMessageLoopUntil ([&]
                                      { return blocks > 100 && changes > 100; }));

    running = false;
    audio.join();
    automation.join();

    EXPECT_TRUE (outputFinite);
    instance->releaseResources();
}

TEST_F (HostedEditorTest, TheHostShowsThePlugInsWindow)
{
    ASSERT_TRUE (DesktopCapture::displayAvailable()) << "no X display: run under xvfb-run";

    auto instance = HostedModule::load();
    ASSERT_NE (instance, nullptr);

    auto window = openWindow (*instance);
    ASSERT_NE (window, nullptr);

    // The view opens at the first start's size, and the plug-in draws into it.
    EXPECT_TRUE (runMessageLoopUntil ([&]
                                      { return window->getWidth() == 463 && window->getHeight() == 600; }));

    juce::Image shown;
    EXPECT_TRUE (runMessageLoopUntil ([&]
                                      {
                                          shown = DesktopCapture::captureWindow (*window);
                                          return shown.isValid() && DesktopCapture::distinctColours (shown) > 200; }));
}

TEST_F (HostedEditorTest, StateSavedWhileTheWindowIsOpenRoundTrips)
{
    ASSERT_TRUE (DesktopCapture::displayAvailable()) << "no X display: run under xvfb-run";

    auto first = HostedModule::load();
    ASSERT_NE (first, nullptr);
    auto window = openWindow (*first);
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (deliverPostedMessages());

    // Drive, Lo-Fi, High Shelf Freq, Type C.
    const std::pair<int, float> changes[] { { 3, 0.7f }, { 5, 0.25f }, { 8, 0.4f }, { 18, 1.0f } };

    for (const auto& [index, value] : changes)
        first->getParameters()[index]->setValueNotifyingHost (value);

    // The window takes in what the changes posted; then the host saves on its own thread.
    EXPECT_TRUE (deliverPostedMessages());

    // Some hosts save from a thread of their own. The framework's host takes the message manager's
    // lock for a state call (and notes in Debug that VST3 asks for the message thread), so the
    // message loop keeps running meanwhile.
    juce::MemoryBlock saved;
    std::atomic<bool> savedDone { false };
    std::thread host ([&]
                      {
                          saved = HostedModule::stateOf (*first);
                          savedDone = true; });
    EXPECT_TRUE (runMessageLoopUntil ([&]
                                      { return savedDone.load(); }));
    host.join();

    auto second = HostedModule::load();
    ASSERT_NE (second, nullptr);
    auto secondWindow = openWindow (*second);
    ASSERT_NE (secondWindow, nullptr);

    // Whatever the restore posted to the window has been delivered: the window changed nothing.
    second->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_TRUE (deliverPostedMessages());

    EXPECT_EQ (HostedModule::stateOf (*second), saved);

    for (const auto& [index, value] : changes)
        EXPECT_NEAR (second->getParameters()[index]->getValue(), value, 1.0e-4) << index;

    window.reset();
    secondWindow.reset();
}

//==============================================================================
// A host that sizes the view without asking checkSizeConstraint first (Ardour 7: its own first
// size without a window manager, every frame resize with one). At the design's shape the window
// shows what it always showed; at any other shape the whole design, scaled to fit and centred, with
// the rest in the window's grey.
TEST_F (HostedEditorTest, AHostSizingTheViewWithoutAskingSeesTheWholeDesign)
{
    ASSERT_TRUE (DesktopCapture::displayAvailable()) << "no X display: run under xvfb-run";

    BareViewHost host;
    ASSERT_TRUE (host.isOpen());

    auto processor = makeProcessor();
    const auto design = windowPicture (*processor, 926, 1200);

    struct Size
    {
        int width, height;
        bool designShape;
    };

    for (auto size : { Size { 800, 700, false }, Size { 900, 1200, false }, Size { 419, 399, false }, Size { 463, 600, true }, Size { 926, 1200, true } })
    {
        SCOPED_TRACE (juce::String (size.width) + " x " + juce::String (size.height));
        ASSERT_TRUE (host.setViewSize (size.width, size.height));

        juce::Image expected;
        juce::Rectangle<float> canvas;

        if (size.designShape)
        {
            expected = windowPicture (*processor, size.width, size.height);
            canvas = expected.getBounds().toFloat();
        }
        else
        {
            // The design picture scaled into the fitted canvas, on the window's grey.
            const auto scale = juce::jmin ((float) size.width / 926.0f, (float) size.height / 1200.0f);
            const auto origin = juce::Point<float> (std::floor (((float) size.width - 926.0f * scale) / 2.0f), std::floor (((float) size.height - 1200.0f * scale) / 2.0f));
            canvas = juce::Rectangle<float> (926.0f, 1200.0f).transformedBy (juce::AffineTransform::scale (scale).translated (origin));

            expected = juce::Image (juce::Image::RGB, size.width, size.height, true);
            juce::Graphics g (expected);
            g.fillAll (juce::Colours::darkgrey);
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            g.drawImage (design, canvas);
        }

        // Whole pixels of the canvas; at its edges the window's grey and the picture blend.
        const auto inside = canvas.reduced (1.0f).getSmallestIntegerContainer().getIntersection (expected.getBounds());

        // At the design's shape the module draws what the window draws here, to rounding; at any
        // other shape the canvas holds the design picture to a resampling tolerance (drawn from
        // the artwork at the fitted scale, against the whole picture scaled once): measured here
        // a mean difference of 0.1 level and 99.9 % of pixels within 24 levels, where the old
        // stretched layout gave 11 to 23 levels and 62 to 87 %.
        const auto tolerance = size.designShape ? 2 : 24;
        const auto largestMeanDifference = size.designShape ? 0.05 : 1.0;
        const auto smallestShareWithin = size.designShape ? 0.999 : 0.99;

        juce::Image shown;
        Likeness alike;
        int notGrey = -1;

        EXPECT_TRUE (runMessageLoopUntil ([&]
                                          {
                                              shown = host.capture (size.width, size.height);
                                              alike = likeness (shown, expected, inside, tolerance);
                                              notGrey = shown.isValid() ? marginPixelsNotGrey (shown, canvas) : -1;
                                              return alike.meanDifference < largestMeanDifference && alike.shareWithin > smallestShareWithin && notGrey == 0; },
                                          10000));

        EXPECT_LT (alike.meanDifference, largestMeanDifference);
        EXPECT_GT (alike.shareWithin, smallestShareWithin);
        EXPECT_EQ (notGrey, 0) << "pixels of the margins that are not the window's grey";
    }
}

// A host restoring a state with types A and C on, then automating type E on, while the window is
// open: the same parameters and the same sound as an instance with its window closed (the processor
// plays A, the first type on), and not one gesture reaches the host.
TEST_F (HostedEditorTest, ARestoreAndAutomationWithTheWindowOpenReachTheHostUnchanged)
{
    ASSERT_TRUE (DesktopCapture::displayAvailable()) << "no X display: run under xvfb-run";

    auto source = HostedModule::load();
    auto withWindow = HostedModule::load();
    auto withoutWindow = HostedModule::load();
    ASSERT_TRUE (source != nullptr && withWindow != nullptr && withoutWindow != nullptr);

    const auto typeA = parameterIndex (*source, "Type A");
    const auto typeC = parameterIndex (*source, "Type C");
    const auto typeE = parameterIndex (*source, "Type E");
    ASSERT_TRUE (typeA >= 0 && typeC >= 0 && typeE >= 0);

    // Type A is on by default; the state written carries the value at once.
    source->getParameters().getUnchecked (typeC)->setValueNotifyingHost (1.0f);
    const auto state = HostedModule::stateOf (*source);

    auto window = openWindow (*withWindow);
    ASSERT_NE (window, nullptr);
    GestureCounter gestures (*withWindow);

    const auto& parameters = withWindow->getParameters();
    const auto& reference = withoutWindow->getParameters();
    ASSERT_EQ (parameters.size(), reference.size());

    const auto differingParameters = [&]
    {
        juce::StringArray names;

        for (int i = 0; i < parameters.size(); ++i)
            if (parameters.getUnchecked (i)->getValue() != reference.getUnchecked (i)->getValue())
                names.add (parameters.getUnchecked (i)->getName (100));

        return names.joinIntoString (", ");
    };

    const auto typesOn = [&parameters] (std::initializer_list<int> indices)
    {
        for (auto index : indices)
            if (parameters.getUnchecked (index)->getValue() != 1.0f)
                return false;

        return true;
    };

    for (auto* instance : { withWindow.get(), withoutWindow.get() })
        instance->setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_TRUE (runMessageLoopUntil ([&]
                                      { return typesOn ({ typeA, typeC }) && differingParameters().isEmpty(); }))
        << "differing: " << differingParameters();

    for (auto* instance : { withWindow.get(), withoutWindow.get() })
        instance->getParameters().getUnchecked (typeE)->setValueNotifyingHost (1.0f);

    EXPECT_TRUE (runMessageLoopUntil ([&]
                                      { return typesOn ({ typeA, typeC, typeE }) && differingParameters().isEmpty(); }))
        << "differing: " << differingParameters();

    EXPECT_EQ (gestures.begun, 0);

    // The same input through both: the same output, sample for sample (one machine, one build).
    constexpr int blockSize = 512;
    juce::AudioBuffer<float> blocks[2] { { 2, blockSize }, { 2, blockSize } };
    juce::MidiBuffer midi;
    juce::Random random (3);

    for (auto* instance : { withWindow.get(), withoutWindow.get() })
        instance->prepareToPlay (48000.0, blockSize);

    for (int block = 0; block < 40; ++block)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                blocks[0].setSample (channel, i, 0.5f * random.nextFloat() - 0.25f);

        blocks[1].makeCopyOf (blocks[0]);
        withWindow->processBlock (blocks[0], midi);
        withoutWindow->processBlock (blocks[1], midi);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ (blocks[0].getSample (channel, i), blocks[1].getSample (channel, i)) << "block " << block << ", channel " << channel << ", sample " << i;
    }

    for (auto* instance : { withWindow.get(), withoutWindow.get() })
        instance->releaseResources();

    window.reset();
}
