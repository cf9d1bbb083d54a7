#include "AllocationProbe.h"
#include "ExpectedParameters.h"
#include "ProcessorTestHelpers.h"

#include <gtest/gtest.h>

namespace
{
// A blob read may allocate a few times its own size (strings, properties, one child pointer
// per declared child) plus fixed costs of the parameter state; never gigabytes.
size_t allocationBound (size_t blobSize)
{
    return 256 * 1024 + 64 * blobSize;
}

// Reads the bytes into the processor, watching the heap while it does.
void readWatched (GuipluginAudioProcessor& processor, const void* data, size_t size)
{
    AllocationProbe probe;
    processor.setStateInformation (data, (int) size);

    if (AllocationProbe::isAvailable())
    {
        EXPECT_LE (probe.largestRequest(), allocationBound (size));
        EXPECT_LE (probe.totalRequested(), allocationBound (size));
    }
}

void readWatched (GuipluginAudioProcessor& processor, const juce::MemoryBlock& blob)
{
    readWatched (processor, blob.getData(), blob.getSize());
}

// Whatever was read, every parameter holds a value within its range.
void expectParametersInRange (GuipluginAudioProcessor& processor)
{
    for (const auto& p : expectedParameters)
    {
        const auto value = rawValue (processor, p.id);
        EXPECT_TRUE (value >= p.start && value <= p.end) << p.id << " = " << value;
    }
}

struct DamagedState : ::testing::Test
{
    DamagedState()
    {
        setAsHost (*processor, "driveKnob", 1.5f);
        setAsHost (*processor, "outtrimKnob", 6.0f);
        marked = blobOf (*processor);
    }

    void restoreMarked()
    {
        readBlob (*processor, marked);
    }

    std::unique_ptr<GuipluginAudioProcessor> processor = makeProcessor();
    juce::MemoryBlock marked;
};

// Streams in the framework's tree format, written by hand so that counts can lie.
struct StreamWriter
{
    StreamWriter& tree (const char* type, int numProperties)
    {
        out.writeString (type);
        out.writeCompressedInt (numProperties);
        return *this;
    }

    StreamWriter& children (int count)
    {
        out.writeCompressedInt (count);
        return *this;
    }

    StreamWriter& property (const char* name, int numBytes, juce::uint8 marker)
    {
        out.writeString (name);
        out.writeCompressedInt (numBytes);
        out.writeByte ((char) marker);
        return *this;
    }

    StreamWriter& compressedInt (int value)
    {
        out.writeCompressedInt (value);
        return *this;
    }

    juce::MemoryBlock bytes() const { return out.getMemoryBlock(); }

    juce::MemoryOutputStream out;
};

constexpr juce::uint8 varMarkerArray = 7, varMarkerBinary = 8;
constexpr int hugeCount = 0x7fffffff;
} // namespace

//==============================================================================
TEST_F (DamagedState, TheProbeSeesLargeRequests)
{
    if (! AllocationProbe::isAvailable())
        GTEST_SKIP() << "the sanitizer owns the allocator";

    AllocationProbe probe;
    std::vector<char> canary (8 * 1024 * 1024);
    EXPECT_GE (probe.largestRequest(), canary.size());
}

TEST_F (DamagedState, TruncatedBlobsReadAsFarAsTheyGo)
{
    for (size_t length = 1; length < marked.getSize(); ++length)
    {
        SCOPED_TRACE (length);
        restoreMarked();
        readWatched (*processor, marked.getData(), length);

        // A non-empty type name always reads, so the cut tree replaces the state; the parameters
        // it lacks keep their values and are listed again (after any half-read child).
        const auto written = treeOf (blobOf (*processor));
        ASSERT_TRUE (written.isValid());
        EXPECT_TRUE (juce::String ("KORVALUNE").startsWith (written.getType().toString()));
        EXPECT_GE (written.getNumChildren(), 24);

        for (const auto& p : expectedParameters)
            EXPECT_TRUE (written.getChildWithProperty ("id", p.id).isValid()) << p.id;

        expectParametersInRange (*processor);
    }

    // Cut right after the tenth child: the first ten come from the blob, the others are appended.
    auto firstTen = treeOf (marked).createCopy();

    while (firstTen.getNumChildren() > 10)
        firstTen.removeChild (10, nullptr);

    restoreMarked();
    readWatched (*processor, marked.getData(), bytesOf (firstTen).getSize());

    const auto written = treeOf (blobOf (*processor));
    ASSERT_EQ (written.getNumChildren(), 24);

    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE (written.getChild (i).isEquivalentTo (firstTen.getChild (i))) << i;

    EXPECT_EQ (written.getChild (10)["id"], juce::var ("outPKnob")); // first of the appended ones
    EXPECT_FLOAT_EQ (rawValue (*processor, "driveKnob"), 1.5f); // within the first ten
    EXPECT_FLOAT_EQ (rawValue (*processor, "outtrimKnob"), 6.0f); // cut off: keeps its value
}

TEST_F (DamagedState, BitFlippedBlobsNeverBreakTheState)
{
    for (size_t byte = 0; byte < marked.getSize(); ++byte)
    {
        for (int bit = 0; bit < 8; ++bit)
        {
            SCOPED_TRACE (juce::String (byte) + ":" + juce::String (bit));
            auto flipped = marked;
            static_cast<juce::uint8*> (flipped.getData())[byte] ^= (juce::uint8) (1 << bit);

            restoreMarked();
            readWatched (*processor, flipped);

            expectParametersInRange (*processor);
            EXPECT_TRUE (treeOf (blobOf (*processor)).isValid());
        }
    }
}

TEST_F (DamagedState, CountsBeyondWhatTheBytesHoldAreRefused)
{
    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
    };

    auto deepTrees = [] (int depth)
    {
        StreamWriter w;

        for (int i = 0; i < depth; ++i)
            w.tree ("PARAM", 0).children (1);

        return w.bytes();
    };

    auto deepArrays = [] (int depth)
    {
        StreamWriter w;
        w.tree ("KORVALUNE", 1);
        w.out.writeString ("list");

        for (int i = 0; i < depth; ++i)
            w.compressedInt (6).out.writeByte ((char) varMarkerArray), w.compressedInt (1);

        return w.bytes();
    };

    const Case cases[] {
        { "root declares 2^31 - 1 children", StreamWriter().tree ("KORVALUNE", 0).children (hugeCount).bytes() },
        { "root declares 2^31 - 1 properties", StreamWriter().tree ("KORVALUNE", hugeCount).bytes() },
        { "child declares 2^31 - 1 children", StreamWriter().tree ("KORVALUNE", 0).children (1).tree ("PARAM", 0).children (hugeCount).bytes() },
        { "binary value of 2 GB", StreamWriter().tree ("KORVALUNE", 1).property ("blob", hugeCount, varMarkerBinary).bytes() },
        { "array of 2^31 - 1 elements", StreamWriter().tree ("KORVALUNE", 1).property ("list", 6, varMarkerArray).compressedInt (hugeCount).bytes() },
        { "trees nested 100000 deep", deepTrees (100000) },
        { "arrays nested 100000 deep", deepArrays (100000) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        restoreMarked();
        readWatched (*processor, c.bytes);
        EXPECT_EQ (blobOf (*processor), marked);
    }
}

TEST_F (DamagedState, CountsThatTheBytesCouldHoldStillRead)
{
    // The marked blob with its child count raised: the reader stops at the end of the bytes and
    // keeps the 24 children it found.
    auto tree = treeOf (marked);
    const auto children = bytesOf (tree);

    for (int declared : { 25, 30, 280 })
    {
        SCOPED_TRACE (declared);
        StreamWriter w;
        auto header = treeOf (marked);
        header.removeAllChildren (nullptr);
        auto headerBytes = bytesOf (header); // type, properties, then a child count of 0
        w.out.write (headerBytes.getData(), headerBytes.getSize() - 1);
        w.children (declared);
        const auto childrenStart = headerBytes.getSize() + 1; // past the two-byte count of 24
        w.out.write (static_cast<const char*> (children.getData()) + childrenStart, children.getSize() - childrenStart);

        setAsHost (*processor, "driveKnob", 0.5f);
        readWatched (*processor, w.bytes());

        EXPECT_FLOAT_EQ (rawValue (*processor, "driveKnob"), 1.5f);
        EXPECT_EQ (blobOf (*processor), marked);
    }
}
