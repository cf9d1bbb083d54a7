// The window on a real desktop (an X display; CTest runs this under xvfb-run).

#include "ControlSnapshots.h"
#include "DesktopCapture.h"
#include "EditorInspector.h"
#include "MessageLoop.h"
#include "ProcessorTestHelpers.h"
#include "SettingsFileGuard.h"
#include "WithoutDocuments.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

namespace
{
using testSupport::deliverPostedMessages;
using testSupport::runMessageLoopUntil;
using Editor = GuipluginAudioProcessorEditor;

// The share of pixels whose channels all lie within the tolerance of the reference's.
double shareAlike (const juce::Image& image, const juce::Image& reference, int tolerance)
{
    if (image.getBounds() != reference.getBounds())
        return 0.0;

    int alike = 0;

    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto a = image.getPixelAt (x, y);
            const auto b = reference.getPixelAt (x, y);

            if (std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance && std::abs (a.getBlue() - b.getBlue()) <= tolerance)
                ++alike;
        }
    }

    return (double) alike / (double) (image.getWidth() * image.getHeight());
}

struct EditorOnScreenTest : WithoutDocuments
{
    std::unique_ptr<GuipluginAudioProcessor> processor = makeProcessor();
    SettingsFileGuard settingsGuard; // once the processor is made; it outlives every window
};
} // namespace

//==============================================================================
TEST_F (EditorOnScreenTest, TheWindowShowsTheEditorAtTwoScales)
{
    ASSERT_TRUE (DesktopCapture::displayAvailable()) << "no X display: run under xvfb-run";

    const auto background = juce::ImageCache::getFromMemory (BinaryData::Korvalune_BG_png, BinaryData::Korvalune_BG_pngSize);

    for (auto [ratio, width, height] : { std::tuple { 1.0, 926, 1200 }, std::tuple { 0.5, 463, 600 } })
    {
        SCOPED_TRACE (width);
        ASSERT_TRUE (SettingsFileGuard::storeSizeRatio (juce::String (ratio)));

        std::unique_ptr<Editor> editor (dynamic_cast<Editor*> (processor->createEditor()));
        ASSERT_EQ (editor->getBounds(), juce::Rectangle<int> (width, height));

        editor->addToDesktop (0);
        editor->setVisible (true);

        // What the editor paints, as its own snapshot: the screen must come to show the same.
        const auto expected = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f).convertedToFormat (juce::Image::RGB);
        juce::Image shown;

        EXPECT_TRUE (runMessageLoopUntil ([&]
                                          {
                                              shown = DesktopCapture::captureWindow (*editor);
                                              return shown.isValid() && shareAlike (shown, expected, 8) > 0.99; },
                                          20000))
            << "the screen never showed the window's picture";

        ASSERT_TRUE (shown.isValid());
        EXPECT_EQ (shown.getBounds(), juce::Rectangle<int> (width, height));
        EXPECT_GT (DesktopCapture::distinctColours (shown), 200); // not blank

        // Where no control lies (left of the type buttons, below the power switch), the
        // background shows, scaled to the window.
        juce::Image scaledBackground (juce::Image::RGB, width, height, true);
        {
            juce::Graphics g (scaledBackground);
            g.drawImage (background, 0, 0, width, height, 0, 0, 926, 1200);
        }

        const auto scale = (float) width / 926.0f;
        const auto area = juce::Rectangle<float> (10.0f, 120.0f, 85.0f, 500.0f) * scale;
        const auto strip = area.toNearestInt();
        EXPECT_GT (shareAlike (shown.getClippedImage (strip).createCopy(), scaledBackground.getClippedImage (strip).createCopy(), 8), 0.99);

        editor->removeFromDesktop();
    }
}

TEST_F (EditorOnScreenTest, OpeningAndClosingOnTheDesktopRepeatedly)
{
    ASSERT_TRUE (DesktopCapture::displayAvailable()) << "no X display: run under xvfb-run";

    for (int i = 0; i < 10; ++i)
    {
        std::unique_ptr<Editor> editor (dynamic_cast<Editor*> (processor->createEditor()));
        editor->addToDesktop (juce::ComponentPeer::windowIsResizable);
        editor->setVisible (true);
        EXPECT_TRUE (deliverPostedMessages());

        // As the window's corner or a host would ask, the limits included.
        for (auto size : { juce::Point<int> (308, 400), juce::Point<int> (926, 1200), juce::Point<int> (517, 671), juce::Point<int> (2000, 100) })
        {
            editor->setBoundsConstrained (editor->getBounds().withSize (size.x, size.y));
            EXPECT_TRUE (deliverPostedMessages());
            EXPECT_GE (editor->getWidth(), 308);
            EXPECT_LE (editor->getWidth(), 926);
        }
    }
}

// A host may close the window while the preset menu is open (the VST3 client closes menus first;
// other hosts do not). The menu is drawn with the preset look, declared after the box that would
// close the menu and so destroyed before it: the window closes the menu first, which hands the look
// back while it lives. A look destroyed under the menu would vanish without a word, and the
// framework asserts on it in builds with its assertions on (jassert in the look's destructor).
TEST_F (EditorOnScreenTest, ClosingWithThePresetMenuOpenClosesTheMenuFirst)
{
    ASSERT_TRUE (DesktopCapture::displayAvailable()) << "no X display: run under xvfb-run";

    std::unique_ptr<Editor> editor (dynamic_cast<Editor*> (processor->createEditor()));
    editor->addToDesktop (0);
    editor->setVisible (true);

    auto& box = EditorInspector::presetBox (*editor);
    box.showPopup();

    juce::Component* menu = nullptr;
    ASSERT_TRUE (runMessageLoopUntil ([&]
                                      {
                                          menu = juce::ModalComponentManager::getInstance()->getModalComponent (0);
                                          return menu != nullptr && menu->isShowing(); }));
    ASSERT_EQ (&menu->getLookAndFeel(), &EditorInspector::presetLook (*editor));

    // Inherits the menu's look and hears it change.
    struct LookWatcher final : juce::Component
    {
        void lookAndFeelChanged() override { ++changes; }
        int changes = 0;
    };

    LookWatcher watcher;
    menu->addChildComponent (watcher);
    watcher.changes = 0;

    editor.reset();

    EXPECT_GT (watcher.changes, 0) << "the preset look was destroyed while the menu still used it";
    EXPECT_TRUE (runMessageLoopUntil ([]
                                      { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }));
}
