#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

//==============================================================================
/** A fixture whose tests start without a documents folder (HOME is the test process's temporary
    folder), so the preset folder and its "Default" preset are made afresh by the code under test.
*/
struct WithoutDocuments : ::testing::Test
{
    WithoutDocuments() { juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).deleteRecursively(); }
};
