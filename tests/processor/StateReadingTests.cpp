#include "ExpectedParameters.h"
#include "ProcessorTestHelpers.h"
#include "StateBlobReader.h"
#include "StateShapes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>

namespace
{
// Large enough for thousands of trees and properties in every shape, small enough to read in a
// few milliseconds. Timing is the benchmark's (bench/StateReadBenchmark.cpp).
constexpr size_t shapeBytes = 256 * 1024;

std::map<juce::String, float> parameterValues (GuipluginAudioProcessor& processor)
{
    std::map<juce::String, float> values;

    for (const auto& p : expectedParameters)
        values[p.id] = rawValue (processor, p.id);

    return values;
}

// What the framework makes of a tree read over the given values: each child of the root naming a
// parameter, in order, sets it to its value (or the default, without one), put in range and on
// the step unless it equals the current one; a parameter no child names keeps its value.
std::map<juce::String, float> valuesAfterReading (const juce::ValueTree& tree, std::map<juce::String, float> values)
{
    for (const auto& p : expectedParameters)
    {
        const juce::NormalisableRange<float> range (p.start, p.end, p.step);
        auto& value = values[p.id];

        for (const auto& child : tree)
        {
            if (child["id"].toString() != p.id)
                continue;

            const auto newValue = child.hasProperty ("value") ? (float) child["value"] : effectiveDefault (p);

            if (newValue != value)
                value = range.convertFrom0to1 (range.convertTo0to1 (newValue));
        }
    }

    return values;
}

struct LargeState : ::testing::Test
{
    LargeState()
    {
        setParameter (*processor, "driveKnob", 1.5f);
        setParameter (*processor, "outtrimKnob", 6.0f);
        setParameter (*processor, "typeCbutton", 1.0f);
        own = blobOf (*processor);
    }

    std::unique_ptr<GuipluginAudioProcessor> processor = makeProcessor();
    juce::MemoryBlock own;
};

// A state with extra root properties named "n0", "n1" and so on, and children of types "T0",
// "T1" and so on, nested below one child of the root.
juce::MemoryBlock withNames (const juce::ValueTree& state, int numPropertyNames, int numNestedTypes)
{
    return stateShapes::stateWith (
        state, numPropertyNames, [&] (stateShapes::Writer& w)
        {
            for (int i = 0; i < numPropertyNames; ++i)
                w.property (stateShapes::numberedName ("n", i), i); },
        1,
        [&] (stateShapes::Writer& w)
        {
            w.tree ("GROUP", 0).children (numNestedTypes);

            for (int i = 0; i < numNestedTypes; ++i)
                w.tree (stateShapes::numberedName ("T", i), 0).children (0); });
}

// A state with extra trees: children of the root, then one child of the root holding trees two
// levels below the root (which count twice).
juce::MemoryBlock withTrees (const juce::ValueTree& state, int numChildren, int numGrandchildren)
{
    return stateShapes::withChildren (state, numChildren + 1, [&] (stateShapes::Writer& w, int i)
                                      {
                                          if (i < numChildren)
                                          {
                                              w.tree ("E", 0).children (0);
                                              return;
                                          }

                                          w.tree ("GROUP", 0).children (numGrandchildren);

                                          for (int j = 0; j < numGrandchildren; ++j)
                                              w.tree ("E", 0).children (0); });
}

juce::ValueTree paramChild (const char* id, double value)
{
    return juce::ValueTree ("PARAM", { { "id", id }, { "value", value } });
}
} // namespace

//==============================================================================
// Each large shape reads to the tree that the framework's own reader makes of it, and sets the
// parameters as the framework does; what is written back reads back to itself.
TEST_F (LargeState, EverySoundShapeReadsAsTheFrameworkReadsIt)
{
    const auto state = treeOf (own);
    auto reloaded = makeProcessor();

    for (const auto& shape : stateShapes::soundShapes())
    {
        SCOPED_TRACE (shape.name);
        const auto blob = shape.make (state, shapeBytes);
        const auto framework = treeOf (blob);
        ASSERT_TRUE (framework.isValid());

        readBlob (*processor, own);
        const auto before = parameterValues (*processor);
        readBlob (*processor, blob);

        const auto written = blobOf (*processor);
        EXPECT_TRUE (written == bytesOf (framework)); // (not printed: hundreds of kilobytes)
        EXPECT_EQ (parameterValues (*processor), valuesAfterReading (framework, before));

        readBlob (*reloaded, written);
        EXPECT_TRUE (blobOf (*reloaded) == written);
        EXPECT_EQ (parameterValues (*reloaded), parameterValues (*processor));
    }
}

// Among them the blob that took seconds to read: 20,000 properties of different names on one child.
TEST_F (LargeState, ShapesBeyondAnyStateAreRefusedAndChangeNothing)
{
    const auto state = treeOf (own);
    const auto values = parameterValues (*processor);

    for (const auto& shape : stateShapes::refusedShapes())
    {
        for (const auto bytes : { (size_t) 4096, shapeBytes })
        {
            SCOPED_TRACE (juce::String (shape.name) + ", " + juce::String (bytes) + " bytes");
            readBlob (*processor, shape.make (state, bytes));

            EXPECT_TRUE (blobOf (*processor) == own);
            EXPECT_EQ (parameterValues (*processor), values);
        }
    }
}

// 256 names besides the state's own, and 65,536 tree levels, are read; one more is refused. A
// state read at the limits and written back with what the processor adds to it (the preset
// properties, a child for each parameter it lacks, their values) reads back whole.
TEST_F (LargeState, TheLimitsHoldForEveryStateWrittenBack)
{
    constexpr int maximumNames = 256, maximumTreeLevels = 65536;

    // No preset properties and no parameter children: the processor adds all of them.
    const juce::ValueTree bare ("KORVALUNE");

    // The state's own 24 children name each parameter first, so they do not count; a second
    // child naming one does.
    auto withParameters = treeOf (own).createCopy();
    auto withSecondNaming = withParameters.createCopy();
    withSecondNaming.appendChild (paramChild ("driveKnob", 1.0), nullptr);

    struct Case
    {
        const char* name;
        juce::MemoryBlock blob;
        bool read;
    };

    const Case cases[] {
        { "names at the limit", withNames (bare, maximumNames - 2, 1), true }, // and "GROUP"
        { "one name more", withNames (bare, maximumNames - 1, 1), false },
        { "one name more, nested", withNames (bare, maximumNames - 2, 2), false },
        { "children at the limit", withTrees (bare, maximumTreeLevels - 1, 0), true }, // and "GROUP"
        { "one child more", withTrees (bare, maximumTreeLevels, 0), false },
        { "grandchildren at the limit", withTrees (bare, 1, (maximumTreeLevels - 2) / 2), true },
        { "one grandchild more", withTrees (bare, 0, (maximumTreeLevels - 1) / 2 + 1), false },
        { "parameter children besides the limit", withTrees (withParameters, maximumTreeLevels - 1, 0), true },
        { "a second child naming a parameter", withTrees (withSecondNaming, maximumTreeLevels - 1, 0), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        readBlob (*processor, own);
        readBlob (*processor, c.blob);

        if (! c.read)
        {
            EXPECT_TRUE (blobOf (*processor) == own);
            continue;
        }

        ASSERT_FALSE (blobOf (*processor) == own);
        processor->getValueTreeState().state.setProperty ("Current_Selected_Preset", "Saved", nullptr);
        processor->getValueTreeState().state.setProperty ("Preset_Has_Been_Modified", true, nullptr);
        setParameter (*processor, "driveKnob", 0.5f);
        const auto written = blobOf (*processor);

        auto reloaded = makeProcessor();
        readBlob (*reloaded, written);
        EXPECT_TRUE (blobOf (*reloaded) == written);
        EXPECT_FLOAT_EQ (rawValue (*reloaded, "driveKnob"), 0.5f);
    }
}

//==============================================================================
// The first bytes of a blob read the same in a buffer of their own (where a sanitizer sees any read
// beyond them) and followed by other bytes.
TEST_F (LargeState, AReadStaysWithinTheBytesItIsGiven)
{
    // Every kind of value last, so that a cut can fall inside or right after each.
    auto tree = treeOf (own).createCopy();
    tree.setProperty ("text", "Warm", nullptr);
    tree.setProperty ("empty text", juce::String(), nullptr);
    tree.setProperty ("binary", juce::MemoryBlock ("\1\2\3", 3), nullptr);
    tree.setProperty ("list", juce::Array<juce::var> { 1, "two", 3.0 }, nullptr);
    tree.appendChild (juce::ValueTree ("NOTE", { { "id", "x" }, { "n", (juce::int64) 1 << 40 } }), nullptr);
    const auto blob = bytesOf (tree);

    for (size_t length = 1; length <= blob.getSize(); ++length)
    {
        SCOPED_TRACE (length);
        auto alone = std::make_unique<char[]> (length);
        std::memcpy (alone.get(), blob.getData(), length);

        juce::MemoryBlock followed (blob.getData(), length);
        followed.append ("\xff\x05\x01", 3);

        const auto fromAlone = readStateBlob (alone.get(), length);
        const auto fromFollowed = readStateBlob (followed.getData(), length);
        ASSERT_EQ (fromAlone.isValid(), fromFollowed.isValid());

        if (fromAlone.isValid())
        {
            EXPECT_TRUE (bytesOf (fromAlone) == bytesOf (fromFollowed));
        }
    }
}
