#include "PrivateVarFolder.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    // Every test process runs with HOME in a fresh temporary folder and, where the system allows
    // it, with a /var of its own; both before any thread starts.
    TemporaryHome home;
    PrivateVarFolder privateVar;
    ::testing::InitGoogleTest (&argc, argv);

    int result = 0;
    {
        // Parameter-state timers and attachments need the message manager.
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    return result;
}
