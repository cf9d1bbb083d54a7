#pragma once

#include <functional>

//==============================================================================
// Waiting on the message loop, for every test that needs it. No test waits a fixed time: each
// waits for a condition or for the messages already posted, within a generous bound.
namespace testSupport
{
/** Runs the message loop until the condition holds or the bound passes; returns the condition. */
bool runMessageLoopUntil (const std::function<bool()>& condition, int boundMilliseconds = 20000);

/** Runs the message loop until every message posted before the call has been delivered, and then
    those that their handlers posted; false if that took longer than the bound. Every source the
    loop serves in the same round is served too: the X display and a hosted plug-in's own message
    queue, while its window is open. Use it to show that nothing more happens once a reaction has
    been seen.
*/
bool deliverPostedMessages (int boundMilliseconds = 20000);

/** Runs the message loop until a timer of the given period, started now, has fired, then delivers
    what its round posted: every timer of that period or shorter that was running at the call has
    had a turn. For showing that a timer left running does nothing harmful.
*/
bool runTimersOfPeriod (int periodMilliseconds, int boundMilliseconds = 20000);
} // namespace testSupport
