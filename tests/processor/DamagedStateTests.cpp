#include "AllocationProbe.h"
#include "ExpectedParameters.h"
#include "ProcessorTestHelpers.h"
#include "StateBlobReader.h"
#include "TreeStreamWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>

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

// Counts the parameter values that the processor tells its host (normalised) that are not finite.
struct HostWatch final : juce::AudioProcessorListener
{
    explicit HostWatch (juce::AudioProcessor& processorToWatch) : processor (processorToWatch) { processor.addListener (this); }
    ~HostWatch() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float value) override
    {
        if (! std::isfinite (value))
            ++nonFinite;
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    juce::AudioProcessor& processor;
    std::atomic<int> nonFinite { 0 };
};

std::map<juce::String, float> parameterValues (GuipluginAudioProcessor& processor)
{
    std::map<juce::String, float> values;

    for (const auto& p : expectedParameters)
        values[p.id] = rawValue (processor, p.id);

    return values;
}

// What was read is written back as a blob that reads back to itself: the same bytes, the same
// parameter values, and a stream that the framework's own reader reads to the same tree.
void expectStableRoundTrip (GuipluginAudioProcessor& processor)
{
    const auto written = blobOf (processor);
    const auto values = parameterValues (processor);

    EXPECT_EQ (bytesOf (treeOf (written)), written);

    readBlob (processor, written);
    EXPECT_EQ (blobOf (processor), written);
    EXPECT_EQ (parameterValues (processor), values);
}

constexpr auto notANumber = std::numeric_limits<double>::quiet_NaN();

struct DamagedState : ::testing::Test
{
    DamagedState()
    {
        setParameter (*processor, "driveKnob", 1.5f);
        setParameter (*processor, "outtrimKnob", 6.0f);
        marked = blobOf (*processor);
    }

    void restoreMarked()
    {
        readBlob (*processor, marked);
    }

    std::unique_ptr<GuipluginAudioProcessor> processor = makeProcessor();
    juce::MemoryBlock marked;
};

// The bytes with every occurrence of the marker replaced by bytes of the same length.
juce::MemoryBlock withBytesReplaced (const juce::MemoryBlock& blob, const std::string& marker, const std::string& replacement)
{
    EXPECT_EQ (marker.size(), replacement.size());
    std::string bytes (static_cast<const char*> (blob.getData()), blob.getSize());
    bool found = false;

    for (auto at = bytes.find (marker); at != std::string::npos; at = bytes.find (marker, at + 1))
        bytes.replace (at, marker.size(), replacement), found = true;

    EXPECT_TRUE (found) << marker;
    return { bytes.data(), bytes.size() };
}

// The text's stored bytes are what the framework's writer counts, so it writes them whole.
void expectWritableText (const juce::String& text)
{
    const auto* raw = text.toRawUTF8();
    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (raw, (int) std::strlen (raw))) << raw;
    EXPECT_EQ (text.getNumBytesAsUTF8(), std::strlen (raw)) << raw;
}

void expectWritableTexts (const juce::ValueTree& tree)
{
    expectWritableText (tree.getType().toString());

    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        expectWritableText (name.toString());

        if (tree[name].isString())
            expectWritableText (tree[name].toString());

        if (const auto* elements = tree[name].getArray())
            for (const auto& element : *elements)
                if (element.isString())
                    expectWritableText (element.toString());
    }

    for (const auto& child : tree)
        expectWritableTexts (child);
}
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
        expectStableRoundTrip (*processor);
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
    HostWatch host (*processor);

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
            expectStableRoundTrip (*processor);
        }
    }

    EXPECT_EQ (host.nonFinite, 0); // a flip can make a value NaN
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
        TreeStreamWriter w;

        for (int i = 0; i < depth; ++i)
            w.tree ("PARAM", 0).children (1);

        return w.bytes();
    };

    auto deepArrays = [] (int depth)
    {
        TreeStreamWriter w;
        w.tree ("KORVALUNE", 1);
        w.out.writeString ("list");

        for (int i = 0; i < depth; ++i)
            w.compressedInt (6).out.writeByte ((char) TreeStreamWriter::arrayMarker), w.compressedInt (1);

        return w.bytes();
    };

    const Case cases[] {
        { "root declares 2^31 - 1 children", TreeStreamWriter().tree ("KORVALUNE", 0).children (hugeCount).bytes() },
        { "root declares 2^31 - 1 properties", TreeStreamWriter().tree ("KORVALUNE", hugeCount).bytes() },
        { "child declares 2^31 - 1 children", TreeStreamWriter().tree ("KORVALUNE", 0).children (1).tree ("PARAM", 0).children (hugeCount).bytes() },
        { "binary value of 2 GB", TreeStreamWriter().tree ("KORVALUNE", 1).propertyHeader ("blob", hugeCount, TreeStreamWriter::binaryMarker).bytes() },
        { "array of 2^31 - 1 elements", TreeStreamWriter().tree ("KORVALUNE", 1).propertyHeader ("list", 6, TreeStreamWriter::arrayMarker).compressedInt (hugeCount).bytes() },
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
        TreeStreamWriter w;
        auto header = treeOf (marked);
        header.removeAllChildren (nullptr);
        auto headerBytes = bytesOf (header); // type, properties, then a child count of 0
        w.out.write (headerBytes.getData(), headerBytes.getSize() - 1);
        w.children (declared);
        const auto childrenStart = headerBytes.getSize() + 1; // past the two-byte count of 24
        w.out.write (static_cast<const char*> (children.getData()) + childrenStart, children.getSize() - childrenStart);

        setParameter (*processor, "driveKnob", 0.5f);
        readWatched (*processor, w.bytes());

        EXPECT_FLOAT_EQ (rawValue (*processor, "driveKnob"), 1.5f);
        EXPECT_EQ (blobOf (*processor), marked);
    }
}

//==============================================================================
// The framework binds each parameter to the last child naming it, whatever its type.
TEST_F (DamagedState, TheChildThatTheFrameworkBindsIsTheOneMadeSound)
{
    struct Case
    {
        const char* name;
        std::function<void (juce::ValueTree&)> damage;
        float drive; // expected after the read; before it, "driveKnob" is 0.3 and the blob holds 1.5
    };

    auto driveChild = [] (juce::ValueTree& state)
    { return state.getChildWithProperty ("id", "driveKnob"); };

    const Case cases[] {
        { "a later child of another type holds NaN",
          [] (juce::ValueTree& state)
          { state.appendChild (juce::ValueTree ("NOTE", { { "id", "driveKnob" }, { "value", notANumber } }), nullptr); },
          0.05f },
        { "a later PARAM child holds NaN",
          [] (juce::ValueTree& state)
          { state.appendChild (juce::ValueTree ("PARAM", { { "id", "driveKnob" }, { "value", notANumber } }), nullptr); },
          0.05f },
        { "an earlier PARAM child holds a text that reads as NaN",
          [] (juce::ValueTree& state)
          { state.addChild (juce::ValueTree ("PARAM", { { "id", "driveKnob" }, { "value", "NaN" } }), 0, nullptr); },
          1.5f },
        { "the value is a text that reads as NaN",
          [&] (juce::ValueTree& state)
          { driveChild (state).setProperty ("value", "nan", nullptr); },
          0.05f },
        { "an earlier child of another type names the parameter",
          [] (juce::ValueTree& state)
          { state.addChild (juce::ValueTree ("NOTE", { { "id", "driveKnob" }, { "value", 0.7 } }), 0, nullptr); },
          1.5f },
        { "only a child of another type names the parameter",
          [&] (juce::ValueTree& state)
          {
              state.removeChild (driveChild (state), nullptr);
              state.appendChild (juce::ValueTree ("NOTE", { { "id", "driveKnob" }, { "value", 0.7 } }), nullptr);
          },
          0.7f },
        { "a later child of another type names the parameter without a value",
          [] (juce::ValueTree& state)
          { state.appendChild (juce::ValueTree ("NOTE", { { "id", "driveKnob" } }), nullptr); },
          0.05f },
        { "the value is a text whose exponent overflows the framework's reading",
          [&] (juce::ValueTree& state)
          { driveChild (state).setProperty ("value", "46e0444466666666", nullptr); },
          0.05f },
        { "a later child of another type holds such a text",
          [] (juce::ValueTree& state)
          { state.appendChild (juce::ValueTree ("NOTE", { { "id", "driveKnob" }, { "value", "-1e-99999999999" } }), nullptr); },
          0.05f },
        { "an earlier PARAM child holds such a text",
          [] (juce::ValueTree& state)
          { state.addChild (juce::ValueTree ("PARAM", { { "id", "driveKnob" }, { "value", "0e2147483648" } }), 0, nullptr); },
          1.5f },
        { "a child's id is an infinite double",
          [] (juce::ValueTree& state)
          { state.appendChild (juce::ValueTree ("PARAM", { { "id", std::numeric_limits<double>::infinity() }, { "value", 1.0 } }), nullptr); },
          1.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto damaged = treeOf (marked).createCopy();
        c.damage (damaged);

        restoreMarked();
        setParameter (*processor, "driveKnob", 0.3f);

        HostWatch host (*processor);
        readWatched (*processor, bytesOf (damaged));

        EXPECT_FLOAT_EQ (rawValue (*processor, "driveKnob"), c.drive);
        EXPECT_FLOAT_EQ (rawValue (*processor, "outtrimKnob"), 6.0f);
        expectParametersInRange (*processor);
        EXPECT_EQ (host.nonFinite, 0);

        // Neither a parameter nor the state changes over further save and restore cycles.
        const auto children = treeOf (blobOf (*processor)).getNumChildren();
        EXPECT_EQ (children, std::max (damaged.getNumChildren(), 24));

        for (int cycle = 0; cycle < 3; ++cycle)
            expectStableRoundTrip (*processor);

        EXPECT_EQ (treeOf (blobOf (*processor)).getNumChildren(), children);
        EXPECT_EQ (host.nonFinite, 0);
    }
}

TEST_F (DamagedState, ANonNumericParameterIsNeverCarriedIntoANewState)
{
    // A host made the parameter not-a-number (stored directly: the framework asserts on the way);
    // a blob that does not name it leaves it to its default.
    processor->getValueTreeState().getRawParameterValue ("driveKnob")->store (std::numeric_limits<float>::quiet_NaN());

    HostWatch host (*processor);
    readWatched (*processor, TreeStreamWriter().tree ("KORVALUNE", 0).children (0).bytes());

    EXPECT_FLOAT_EQ (rawValue (*processor, "driveKnob"), 0.05f);
    EXPECT_EQ (host.nonFinite, 0);
    expectStableRoundTrip (*processor);
}

//==============================================================================
// The framework gathers the exponent of a number text in an int: these are the texts on either
// side of its range. Every text told sound is also read by the framework here, so that a sanitizer
// build sees any overflow that was missed.
TEST (NumberText, ExponentsBeyondTheFrameworksIntAreTold)
{
    const struct
    {
        const char* text;
        bool overflows;
    } cases[] {
        { "1.5", false },
        { "1.5e300", false },
        { "1e2147483647", false },
        { "1e2147483648", true },
        { "1e-2147483647", false },
        { "1e-2147483648", true },
        { "  +46e0444466666666", true },
        { "-7E99999999999", true },
        { "0e99999999999", true }, // a zero is still followed by its exponent
        { "00000000000000000001e2147483647", false }, // leading zeros are not significant
        { "1234567890123456789e2147483646", false }, // 19 digits: one beyond the 18 kept
        { "1234567890123456789e2147483647", true },
        { "12345678901234567890e-2147483647", false },
        { "0.0000000000000000000000001e2147483647", false }, // the fraction's digits move no exponent
        { "e99999999999", false }, // no digits: no exponent is read
        { ".e99999999999", false },
        { "-.e99999999999", false },
        { "nan", false },
        { "inf", false },
        { "1x1e99999999999", false },
        { "1e00000000000000000001", false }, // the exponent's leading zeros are skipped
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const juce::String text (c.text);
        EXPECT_EQ (doubleReadingOverflows (text), c.overflows);

        if (! c.overflows)
            juce::ignoreUnused (text.getDoubleValue());
    }
}

//==============================================================================
TEST (Utf8Text, EachIllFormedPartBecomesOneReplacementCharacter)
{
    const std::string fffd = "\xef\xbf\xbd";

    const std::pair<std::string, std::string> cases[] {
        { "Warm", "Warm" },
        { "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb8", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb8" }, // 2, 3 and 4 bytes
        { "Warm\xc3", "Warm" + fffd }, // cut after the lead byte
        { "Warm\xe2\x82", "Warm" + fffd }, // cut after two of three: one part
        { "\xf0\x9f\x8e"
          "A",
          fffd + "A" },
        { "\x80\xbf", fffd + fffd }, // continuation bytes alone
        { "\xc0\x80", fffd + fffd }, // overlong zero
        { "\xe0\x80\xaf", fffd + fffd + fffd }, // overlong slash
        { "\xed\xa0\x80", fffd + fffd + fffd }, // surrogate
        { "\xf4\x90\x80\x80", fffd + fffd + fffd + fffd }, // above U+10FFFF
        { "\xf8\x88\x80\x80\x80", fffd + fffd + fffd + fffd + fffd }, // five-byte form
        { "\xff"
          "A\xfe",
          fffd + "A" + fffd },
    };

    for (const auto& [input, expected] : cases)
    {
        const auto text = textFromUtf8 (input.data(), input.size());
        EXPECT_EQ (std::string (text.toRawUTF8()), expected) << input;
    }
}

TEST_F (DamagedState, TextsThatAreNotUtf8AreRepairedAndTheNextSaveReadsBack)
{
    const std::string badSequences[] { "\xc3", "\xe2\x82", "\xf0\x9f\x8e", "\x80", "\xc0\x80", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xff" };

    // Each place stands before the parameters' children, so a broken stream would shift them.
    struct Place
    {
        const char* name;
        std::function<juce::ValueTree (const juce::ValueTree&, const juce::String&)> insert;
    };

    const Place places[] {
        { "preset name",
          [] (const juce::ValueTree& state, const juce::String& marker)
          {
              auto copy = state.createCopy();
              copy.setProperty ("Current_Selected_Preset", "Warm" + marker, nullptr);
              return copy;
          } },
        { "property name",
          [] (const juce::ValueTree& state, const juce::String& marker)
          {
              auto copy = state.createCopy();
              copy.setProperty (juce::Identifier ("note" + marker), "x", nullptr);
              return copy;
          } },
        { "root type",
          [] (const juce::ValueTree& state, const juce::String& marker)
          {
              juce::ValueTree copy ("KORVALUNE" + marker);
              copy.copyPropertiesAndChildrenFrom (state.createCopy(), nullptr);
              return copy;
          } },
        { "child type",
          [] (const juce::ValueTree& state, const juce::String& marker)
          {
              auto copy = state.createCopy();
              copy.addChild (juce::ValueTree ("NOTE" + marker), 0, nullptr);
              return copy;
          } },
        { "text in a list",
          [] (const juce::ValueTree& state, const juce::String& marker)
          {
              auto copy = state.createCopy();
              copy.setProperty ("list", juce::Array<juce::var> { "a" + marker, 2 }, nullptr);
              return copy;
          } },
    };

    auto reloaded = makeProcessor();

    for (const auto& place : places)
    {
        for (const auto& bad : badSequences)
        {
            SCOPED_TRACE (juce::String (place.name) + " " + juce::String::toHexString (bad.data(), (int) bad.size()));
            const std::string marker (bad.size(), '~');
            const auto damaged = withBytesReplaced (bytesOf (place.insert (treeOf (marked), marker)), marker, bad);

            restoreMarked();
            setParameter (*processor, "outtrimKnob", 0.0f);
            readWatched (*processor, damaged);

            EXPECT_FLOAT_EQ (rawValue (*processor, "outtrimKnob"), 6.0f);
            EXPECT_FLOAT_EQ (rawValue (*processor, "driveKnob"), 1.5f);
            expectWritableTexts (processor->getValueTreeState().state);
            expectStableRoundTrip (*processor);

            // The preset box draws parts of the name.
            const auto name = processor->getValueTreeState().state["Current_Selected_Preset"].toString();
            EXPECT_LE (name.substring (1).length(), name.length());

            // The session saved now restores the same settings in a new instance.
            setParameter (*reloaded, "outtrimKnob", 0.0f);
            readBlob (*reloaded, blobOf (*processor));
            EXPECT_FLOAT_EQ (rawValue (*reloaded, "outtrimKnob"), 6.0f);
            EXPECT_EQ (blobOf (*reloaded), blobOf (*processor));
        }
    }
}

//==============================================================================
TEST_F (DamagedState, PropertiesTheFrameworkCannotHandleAreRemoved)
{
    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        std::function<void (const juce::ValueTree&)> check;
    };

    auto nanId = treeOf (marked).createCopy();
    nanId.appendChild (juce::ValueTree ("PARAM", { { "id", notANumber }, { "value", 1.0 } }), nullptr);

    auto nanName = treeOf (marked).createCopy();
    nanName.setProperty ("Current_Selected_Preset", notANumber, nullptr);

    // The framework compares a property named twice with the earlier one: undefined for two empty
    // binary values, alone or inside lists.
    auto emptyBinaryTwice = [] (bool inList)
    {
        TreeStreamWriter w;
        w.tree ("KORVALUNE", 3);

        for (int i = 0; i < 2; ++i)
        {
            if (inList)
                w.propertyHeader ("data", 4, TreeStreamWriter::arrayMarker).compressedInt (1).compressedInt (1).out.writeByte ((char) TreeStreamWriter::binaryMarker);
            else
                w.propertyHeader ("data", 1, TreeStreamWriter::binaryMarker);
        }

        w.propertyHeader ("after", 1, TreeStreamWriter::binaryMarker);
        return w.children (0).bytes();
    };

    const Case cases[] {
        { "a child's id is a NaN double",
          bytesOf (nanId),
          [] (const juce::ValueTree& state)
          {
              const auto child = state.getChild (24);
              EXPECT_EQ (child.getNumProperties(), 1);
              EXPECT_EQ (child["value"], juce::var (1.0));
          } },
        { "the preset name is a NaN double",
          bytesOf (nanName),
          [] (const juce::ValueTree& state)
          { EXPECT_FALSE (state.hasProperty ("Current_Selected_Preset")); } },
        { "an empty binary value named twice",
          emptyBinaryTwice (false),
          [] (const juce::ValueTree& state)
          {
              ASSERT_EQ (state.getNumProperties(), 2);
              EXPECT_EQ (state.getPropertyName (0).toString(), "data");
              EXPECT_EQ (state["data"].getBinaryData()->getSize(), 0u);
              EXPECT_TRUE (state["after"].isBinaryData());
          } },
        { "a list holding an empty binary value named twice",
          emptyBinaryTwice (true),
          [] (const juce::ValueTree& state)
          {
              ASSERT_EQ (state.getNumProperties(), 2);
              EXPECT_EQ (state["data"].size(), 1);
              EXPECT_TRUE (state["after"].isBinaryData());
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        restoreMarked();

        HostWatch host (*processor);
        readWatched (*processor, c.bytes);

        c.check (processor->getValueTreeState().state);
        EXPECT_FLOAT_EQ (rawValue (*processor, "driveKnob"), 1.5f);
        EXPECT_EQ (host.nonFinite, 0);
        expectStableRoundTrip (*processor);
    }
}

//==============================================================================
TEST (StateBlobReader, ASoundBlobReadsToTheTreeThatWroteIt)
{
    juce::ValueTree everyKind ("KORVALUNE", { { "int", 7 }, { "int64", (juce::int64) 1 << 40 }, { "true", true }, { "false", false }, { "double", -0.125 }, { "infinity", std::numeric_limits<double>::infinity() }, { "text", juce::String::fromUTF8 ("caf\xc3\xa9 \xf0\x9f\x8e\xb8") }, { "empty text", juce::String() }, { "binary", juce::MemoryBlock ("\0\1\2", 3) }, { "empty binary", juce::MemoryBlock() }, { "list", juce::Array<juce::var> { 1, "two", juce::Array<juce::var> { 3.0, juce::MemoryBlock() } } }, { "void", juce::var() } });
    everyKind.appendChild (juce::ValueTree ("PARAM", { { "id", "driveKnob" }, { "value", 1.5 } }), nullptr);
    everyKind.appendChild (juce::ValueTree ("NOTE", {}, { juce::ValueTree ("DEEPER", { { "x", 1 } }) }), nullptr);
    everyKind.appendChild (juce::ValueTree ("EMPTY"), nullptr);

    for (const auto& tree : { everyKind, treeOf (blobOf (*makeProcessor())) })
    {
        const auto bytes = bytesOf (tree);
        const auto read = readStateBlob (bytes.getData(), bytes.getSize());
        ASSERT_TRUE (read.isValid());
        EXPECT_EQ (bytesOf (read), bytes); // (the framework's own comparison fails infinities)
    }
}

// Damage that stops the framework's reader in its assertions is read past as its release build
// reads it.
TEST_F (DamagedState, ReaderFaultsAreReadPastWithoutAssertions)
{
    auto withEmptyName = treeOf (marked).createCopy();
    withEmptyName.getChildWithProperty ("id", "driveKnob").setProperty ("~~~~~", 1.0, nullptr);

    juce::MemoryOutputStream overlong;
    overlong.writeString ("KORVALUNE");
    overlong.writeByte (0x05); // a property count of five bytes: the writer never makes one
    overlong.writeInt (3);
    overlong.writeByte (0);
    const auto overlongCount = overlong.getMemoryBlock();

    const std::pair<const char*, juce::MemoryBlock> cases[] {
        { "a property with an empty name", withBytesReplaced (bytesOf (withEmptyName), "~~~~~", std::string (5, '\0')) },
        { "a negative property count", TreeStreamWriter().tree ("KORVALUNE", -1).children (2).bytes() },
        { "a count of more than four bytes", overlongCount },
    };

    for (const auto& [name, bytes] : cases)
    {
        SCOPED_TRACE (name);
        restoreMarked();

        HostWatch host (*processor);
        readWatched (*processor, bytes);

        EXPECT_TRUE (processor->getValueTreeState().state.getType().toString().startsWith ("KORVALUNE"));
        expectParametersInRange (*processor);
        expectStableRoundTrip (*processor);
        EXPECT_EQ (host.nonFinite, 0);
    }
}
