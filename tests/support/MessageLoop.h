#pragma once

namespace testSupport
{
/** Runs the message loop until every message posted before the call has been delivered, and then
    those that their handlers posted; false if that took longer than the bound. */
bool deliverPostedMessages (int boundMilliseconds = 10000);
} // namespace testSupport
