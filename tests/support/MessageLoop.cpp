#include "MessageLoop.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace testSupport
{
namespace
{
    bool runUntilDeadline (const std::function<bool()>& condition, double deadline)
    {
        while (! condition())
        {
            if (juce::Time::getMillisecondCounterHiRes() > deadline)
                return condition();

            // Short slices, so the condition is seen soon after it comes true.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }

        return true;
    }

    double deadlineAfter (int boundMilliseconds)
    {
        return juce::Time::getMillisecondCounterHiRes() + boundMilliseconds;
    }
} // namespace

bool runMessageLoopUntil (const std::function<bool()>& condition, int boundMilliseconds)
{
    return runUntilDeadline (condition, deadlineAfter (boundMilliseconds));
}

bool deliverPostedMessages (int boundMilliseconds)
{
    const auto deadline = deadlineAfter (boundMilliseconds);

    // The queue is first in, first out: a marker posted now arrives after everything before it.
    for (int round = 0; round < 2; ++round)
    {
        auto arrived = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([arrived]
                                         { *arrived = true; });

        if (! runUntilDeadline ([&arrived]
                                { return arrived->load(); },
                                deadline))
            return false;
    }

    return true;
}

bool runTimersOfPeriod (int periodMilliseconds, int boundMilliseconds)
{
    // The timer thread serves timers in the order they fall due: those running before this one,
    // with no longer a period, fall due no later.
    struct Probe final : juce::Timer
    {
        void timerCallback() override
        {
            fired = true;
            stopTimer();
        }

        bool fired = false;
    };

    const auto deadline = deadlineAfter (boundMilliseconds);
    Probe probe;
    probe.startTimer (periodMilliseconds);

    return runUntilDeadline ([&probe]
                             { return probe.fired; },
                             deadline)
           && deliverPostedMessages ((int) juce::jmax (0.0, deadline - juce::Time::getMillisecondCounterHiRes()));
}
} // namespace testSupport
