// The window through the built bundle, as a host opens, sizes and closes it on its desktop (an X
// display; CTest runs this under xvfb-run).

#include "DesktopCapture.h"
#include "HostedModule.h"
#include "SettingsFileGuard.h"
#include "WithoutDocuments.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
bool runMessageLoopUntil (const std::function<bool()>& condition, int boundMilliseconds = 20000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) boundMilliseconds;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return condition();

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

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
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        for (int i = 0; i < 3; ++i)
        {
            const auto size = sizes[(size_t) (round * 3 + i) % std::size (sizes)];
            window->setSize (size.width, size.height);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

            // The plug-in's limits, reached through the host's size check.
            EXPECT_GE (window->getWidth(), 308);
            EXPECT_LE (window->getWidth(), 926);
            EXPECT_GE (window->getHeight(), 399);
            EXPECT_LE (window->getHeight(), 1200);
        }

        // The framework's hosting window answers a resize of the embedded window with a call
        // back to itself that it does not cancel when it is deleted: let those run before
        // closing (a fault of the test's host, not of the plug-in).
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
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
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    // Drive, Lo-Fi, High Shelf Freq, Type C.
    const std::pair<int, float> changes[] { { 3, 0.7f }, { 5, 0.25f }, { 8, 0.4f }, { 18, 1.0f } };

    for (const auto& [index, value] : changes)
        first->getParameters()[index]->setValueNotifyingHost (value);

    // Let the window follow (the type buttons switch type A off), then save on the host's thread.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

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

    second->setStateInformation (saved.getData(), (int) saved.getSize());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

    EXPECT_EQ (HostedModule::stateOf (*second), saved);

    for (const auto& [index, value] : changes)
        EXPECT_NEAR (second->getParameters()[index]->getValue(), value, 1.0e-4) << index;

    window.reset();
    secondWindow.reset();
}
