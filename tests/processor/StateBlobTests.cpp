/*
 * Tests the saved state in two groups. The first checks the exact bytes getStateInformation writes
 * for a fresh processor, and how setStateInformation handles unreadable bytes, its own blob,
 * missing children, foreign root types and children, children without a value, and values that are
 * not finite. The helpers build the expected default tree from the parameter table, so the byte
 * comparison needs no stored blob. The second group checks the preset folder path under the user's
 * documents folder, and the permission change that making a processor applies to that folder.
 */
#include "ExpectedParameters.h"
#include "ProcessorTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

namespace
{
// Both root properties are expected in this order: preset name first, then the modified flag,
// before any children.
const juce::Identifier presetName { "Current_Selected_Preset" };
const juce::Identifier presetModified { "Preset_Has_Been_Modified" };

// A child with no value property, used to check that the default is used when the value is
// missing.
juce::ValueTree paramChild (const char* id)
{
    return juce::ValueTree ("PARAM", { { "id", id } });
}

juce::ValueTree paramChild (const char* id, double value)
{
    return juce::ValueTree ("PARAM", { { "id", id }, { "value", value } });
}

// The whole default state, built from the parameter table: children in character-code order
// of their identifiers, values as the framework stores them (float widened to double).
juce::ValueTree expectedDefaultTree()
{
    // These are pointers into the table, sorted with strcmp, so the order is by byte value and
    // uppercase comes before lowercase: "SdriveKnob" sorts before "driveKnob", matching children 6
    // and 7 of the fresh blob.
    std::vector<const ExpectedParameter*> sorted;

    for (const auto& p : expectedParameters)
        sorted.push_back (&p);

    std::sort (sorted.begin(), sorted.end(), [] (auto* a, auto* b)
               { return std::strcmp (a->id, b->id) < 0; });

    // Properties are set in the order the fresh blob holds them, since a byte comparison also
    // depends on property order.
    juce::ValueTree tree ("KORVALUNE");
    tree.setProperty (presetName, "Default", nullptr);
    tree.setProperty (presetModified, false, nullptr);

    for (auto* p : sorted)
        tree.appendChild (paramChild (p->id, (double) effectiveDefault (*p)), nullptr);

    return tree;
}

// Every parameter's value in its own units.
std::map<juce::String, float> parameterValues (GuipluginAudioProcessor& processor)
{
    // Read through rawValue, so the later == comparison of two maps is exact for every parameter.
    std::map<juce::String, float> values;

    for (const auto& p : expectedParameters)
        values[p.id] = rawValue (processor, p.id);

    return values;
}

juce::ValueTree childWithId (const juce::ValueTree& tree, const char* id)
{
    return tree.getChildWithProperty ("id", id);
}
} // namespace

//==============================================================================
TEST (StateBlob, FreshProcessorWritesTheDefaultTreeExactly)
{
    auto processor = makeProcessor();
    const auto blob = blobOf (*processor);
    const auto tree = treeOf (blob);

    ASSERT_TRUE (tree.hasType ("KORVALUNE"));
    // ASSERT on the count before reading property names by index.
    ASSERT_EQ (tree.getNumProperties(), 2);
    EXPECT_EQ (tree.getPropertyName (0), presetName);
    EXPECT_EQ (tree.getPropertyName (1), presetModified);
    EXPECT_EQ (tree[presetName], juce::var ("Default"));
    EXPECT_EQ (tree[presetModified], juce::var (false));

    // Spot checks at the first, last, sixth and seventh positions confirm the byte-value order of
    // identifiers.
    ASSERT_EQ (tree.getNumChildren(), 24);
    EXPECT_EQ (tree.getChild (0)["id"], juce::var ("AGButton"));
    EXPECT_EQ (tree.getChild (6)["id"], juce::var ("SdriveKnob"));
    EXPECT_EQ (tree.getChild (7)["id"], juce::var ("driveKnob"));
    EXPECT_EQ (tree.getChild (23)["id"], juce::var ("typeHbutton"));
    // reduxKnob is stored as the float 0.01 widened to double, so it is compared with (double)
    // 0.01f rather than the double 0.01.
    EXPECT_EQ ((double) childWithId (tree, "reduxKnob")["value"], (double) 0.01f);

    // Byte for byte: no header, no check sum, nothing after the tree.
    EXPECT_EQ (blob, bytesOf (expectedDefaultTree()));
}

TEST (StateBlob, WritingIntoALargerBlockLeavesExactlyTheBlob)
{
    auto processor = makeProcessor();
    const auto blob = blobOf (*processor);

    // The destination is three times the blob's size and filled with 0xab, so leftover bytes would
    // show: it must end up exactly the blob, in both size and content.
    juce::MemoryBlock destination (blob.getSize() * 3, false);
    destination.fillWith (0xab);
    processor->getStateInformation (destination);

    EXPECT_EQ (destination, blob);
}

TEST (StateBlob, UnreadableBytesChangeNothing)
{
    auto processor = makeProcessor();
    setParameter (*processor, "driveKnob", 1.5f);
    const auto before = blobOf (*processor);

    // Four calls that carry no readable tree: null data, zero length, the five-byte array
    // emptyTypeName, and a negative length. After them, both the blob and driveKnob must be
    // unchanged.
    const char emptyTypeName[] { 0, 2, 1, 'x', 0 };
    processor->setStateInformation (nullptr, 0);
    processor->setStateInformation (before.getData(), 0);
    processor->setStateInformation (emptyTypeName, (int) sizeof (emptyTypeName));
    processor->setStateInformation (before.getData(), -1);

    EXPECT_EQ (blobOf (*processor), before);
    EXPECT_FLOAT_EQ (rawValue (*processor, "driveKnob"), 1.5f);
}

TEST (StateBlob, ReadingItsOwnBlobChangesNoParameter)
{
    auto processor = makeProcessor();
    setParameter (*processor, "LFKnob", -3.5f);
    setParameter (*processor, "typeCbutton", 1.0f);
    const auto values = parameterValues (*processor);
    const auto blob = blobOf (*processor);

    // Counts every value-change notification sent while the processor's own blob is read; the test
    // expects none.
    struct ChangeCounter final : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { ++changes; }
        void parameterGestureChanged (int, bool) override {}
        int changes = 0;
    } counter;

    // The listener is a local, so it is added to every parameter only around the read and removed
    // before it goes out of scope.
    for (auto* parameter : processor->getParameters())
        parameter->addListener (&counter);

    readBlob (*processor, blob);

    for (auto* parameter : processor->getParameters())
        parameter->removeListener (&counter);

    EXPECT_EQ (counter.changes, 0);
    EXPECT_EQ (parameterValues (*processor), values);
    EXPECT_EQ (blobOf (*processor), blob);
}

// A parameter the blob lacks keeps its value; its child comes after the blob's own children.
TEST (StateBlob, AParameterTheBlobLacksKeepsItsValueAndIsAppendedLast)
{
    auto processor = makeProcessor();
    auto tree = treeOf (blobOf (*processor));
    // Two children are removed and driveKnob is changed to 1.5, which shows that the rest of the
    // tree is still applied when children are missing.
    tree.removeChild (childWithId (tree, "reduxKnob"), nullptr);
    tree.removeChild (childWithId (tree, "AGButton"), nullptr);
    childWithId (tree, "driveKnob").setProperty ("value", 1.5, nullptr);

    // Redux is tried at 0.5 and at its default 0.01. The first would show a reset to the default;
    // the second checks that the missing child is still written back when the value is the
    // default.
    for (const auto reduxBefore : { 0.5f, 0.01f })
    {
        SCOPED_TRACE (reduxBefore);
        setParameter (*processor, "reduxKnob", reduxBefore);
        setParameter (*processor, "AGButton", 0.0f);
        readBlob (*processor, bytesOf (tree));

        EXPECT_FLOAT_EQ (rawValue (*processor, "reduxKnob"), reduxBefore);
        EXPECT_FLOAT_EQ (rawValue (*processor, "AGButton"), 0.0f);
        EXPECT_FLOAT_EQ (rawValue (*processor, "driveKnob"), 1.5f);

        const auto written = treeOf (blobOf (*processor));
        ASSERT_EQ (written.getNumChildren(), 24);

        // With two children removed the read tree has 22, and the written tree keeps them in the
        // read tree's order.
        for (int i = 0; i < 22; ++i)
            EXPECT_EQ (written.getChild (i)["id"], tree.getChild (i)["id"]) << i;

        // Both missing parameters come after the read tree's children, AGButton first, and
        // reduxKnob carries the value it held before the read.
        EXPECT_EQ (written.getChild (22)["id"], juce::var ("AGButton"));
        EXPECT_EQ (written.getChild (23)["id"], juce::var ("reduxKnob"));
        EXPECT_FLOAT_EQ ((float) (double) written.getChild (23)["value"], reduxBefore);
    }
}

TEST (StateBlob, AnyRootTypeAndForeignContentAreKept)
{
    auto processor = makeProcessor();
    auto tree = treeOf (blobOf (*processor)).createCopy();

    // The foreign root has another type, an extra property, no modified flag, a non-PARAM child
    // and a PARAM child with an unknown identifier. The written blob must be equivalent to it, so
    // the processor keeps what it does not know instead of rebuilding the default layout.
    juce::ValueTree other ("SOMETHING_ELSE");
    other.copyPropertiesFrom (tree, nullptr);
    other.setProperty ("Extra", 42, nullptr);
    other.removeProperty (presetModified, nullptr);

    for (const auto& child : tree)
        other.appendChild (child.createCopy(), nullptr);

    other.appendChild (juce::ValueTree ("NOTE", { { "text", "kept" } }), nullptr);
    other.appendChild (paramChild ("noSuchKnob", 3.0), nullptr);

    readBlob (*processor, bytesOf (other));

    const auto written = treeOf (blobOf (*processor));
    EXPECT_TRUE (written.hasType ("SOMETHING_ELSE"));
    EXPECT_TRUE (written.isEquivalentTo (other));
    // A flag that the read tree lacks is not added back.
    EXPECT_FALSE (written.hasProperty (presetModified));
}

TEST (StateBlob, AChildWithoutValueSetsTheDefault)
{
    auto processor = makeProcessor();
    // driveKnob is first set away from its default, so reading 0.05 afterwards shows that the
    // child without a value gave the default.
    setParameter (*processor, "driveKnob", 1.0f);

    juce::ValueTree tree ("KORVALUNE");
    tree.appendChild (paramChild ("driveKnob"), nullptr);
    readBlob (*processor, bytesOf (tree));

    EXPECT_FLOAT_EQ (rawValue (*processor, "driveKnob"), 0.05f);
}

// A damaged blob or preset file may hold values that are not numbers: the parameter takes its
// default instead of carrying NaN into the audio path; infinities are held in range.
TEST (StateBlob, ValuesThatAreNotNumbersGiveTheDefault)
{
    struct Case
    {
        const char* id;
        juce::var value;
        float expected;
    };

    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto infinity = std::numeric_limits<double>::infinity();

    // A NaN of either sign, the string "nan" and a non-numeric string each give the default. Plus
    // infinity is held at HFFreqKnob's 16000 end and minus infinity at intrimKnob's -12 start.
    // LFKnob's expected value comes from the table entry at index 9.
    const Case cases[] {
        { "driveKnob", nan, 0.05f },
        { "outPKnob", -nan, 1.0f },
        { "typeAbutton", nan, 1.0f },
        { "LFKnob", "nan", effectiveDefault (expectedParameters[9]) },
        { "HFFreqKnob", infinity, 16000.0f },
        { "intrimKnob", -infinity, -12.0f },
        { "drymixKnob", "not a number", 0.0f },
    };

    auto processor = makeProcessor();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        // Setting 0.5 first means a read that left the value untouched would fail the check.
        setParameter (*processor, c.id, 0.5f);

        juce::ValueTree tree ("KORVALUNE");
        tree.appendChild (juce::ValueTree ("PARAM", { { "id", c.id }, { "value", c.value } }), nullptr);
        readBlob (*processor, bytesOf (tree));

        // An exact comparison, so a default or range end that is only near the expected value
        // fails.
        EXPECT_EQ (rawValue (*processor, c.id), c.expected);
    }
}

//==============================================================================
TEST (PresetFolder, IsUnderTheDocumentsFolder)
{
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    // ASSERT stops the test early if the documents folder is not inside the home folder.
    ASSERT_TRUE (documents.isAChildOf (juce::File::getSpecialLocation (juce::File::userHomeDirectory)));

    // The expected path is documents/Quillmarch/Presets/KORVALUNE.
    EXPECT_EQ (GuipluginAudioProcessor::getPresetFolder(),
               documents.getChildFile ("Quillmarch").getChildFile ("Presets").getChildFile ("KORVALUNE"));
}

TEST (PresetFolder, ConstructionGivesTheOwnerWriteAccessToTheDocumentsFolderOnly)
{
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    const auto inside = documents.getChildFile ("Inside");
    const auto file = documents.getChildFile ("note.txt");
    // A subfolder and a file inside documents are made read-only before each construction; their
    // modes must survive, which shows that only the documents folder itself is changed.
    ASSERT_TRUE (inside.createDirectory());
    ASSERT_TRUE (file.replaceWithText ("x"));

    const auto modeOf = [] (const juce::File& f)
    {
        // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
        // file-type bits; a failed stat gives -1.
        struct stat info;
        return ::stat (f.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 07777) : -1;
    };

    const auto setMode = [] (const juce::File& f, int mode)
    { ::chmod (f.getFullPathName().toRawUTF8(), (mode_t) mode); };

    struct Case
    {
        int before, after;
    };

    // Owner write is added; group and other permissions stay as they were.
    for (const auto c : { Case { 0555, 0755 }, Case { 0500, 0700 }, Case { 0700, 0700 }, Case { 0775, 0775 } })
    {
        setMode (documents, c.before);
        setMode (inside, 0555);
        setMode (file, 0444);

        // Construction alone must apply the change. The processor is destroyed at the end of each
        // pass, so every case starts from a new construction.
        auto processor = makeProcessor();

        EXPECT_EQ (modeOf (documents), c.after) << std::oct << c.before;
        EXPECT_EQ (modeOf (inside), 0555);
        EXPECT_EQ (modeOf (file), 0444);
    }
}
