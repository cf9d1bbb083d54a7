#include "MessageLoop.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace testSupport
{
bool deliverPostedMessages (int boundMilliseconds)
{
    auto* messageManager = juce::MessageManager::getInstance();
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + boundMilliseconds;

    // The queue is first in, first out: a marker posted now arrives after everything before it.
    for (int round = 0; round < 2; ++round)
    {
        auto arrived = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([arrived]
                                         { *arrived = true; });

        while (! *arrived)
        {
            if (juce::Time::getMillisecondCounterHiRes() > deadline)
                return false;

            messageManager->runDispatchLoopUntil (1);
        }
    }

    return true;
}
} // namespace testSupport
