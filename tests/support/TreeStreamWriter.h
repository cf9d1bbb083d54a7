#pragma once

#include <juce_data_structures/juce_data_structures.h>

//==============================================================================
/** The framework's tree stream (juce::ValueTree::writeToStream), written part by part, so that a
    test can write what the framework's writer never would: names that repeat within a tree,
    counts that lie about what follows, and property headers with raw value sizes and markers.
*/
struct TreeStreamWriter
{
    // The framework's markers of a value's kind (juce::var's stream format).
    static constexpr juce::uint8 arrayMarker = 7, binaryMarker = 8;

    // A tree's type and how many properties it says follow.
    TreeStreamWriter& tree (const juce::String& type, int numProperties)
    {
        out.writeString (type);
        out.writeCompressedInt (numProperties);
        return *this;
    }

    // A whole property: its name and its value as the framework writes it.
    TreeStreamWriter& property (const juce::String& name, const juce::var& value)
    {
        out.writeString (name);
        value.writeToStream (out);
        return *this;
    }

    // The start of a property: its name, the size its value claims (the marker included) and the
    // marker of its kind; whatever follows is up to the test.
    TreeStreamWriter& propertyHeader (const juce::String& name, int numBytes, juce::uint8 marker)
    {
        out.writeString (name);
        out.writeCompressedInt (numBytes);
        out.writeByte ((char) marker);
        return *this;
    }

    // How many children a tree says follow.
    TreeStreamWriter& children (int count)
    {
        out.writeCompressedInt (count);
        return *this;
    }

    TreeStreamWriter& compressedInt (int value)
    {
        out.writeCompressedInt (value);
        return *this;
    }

    // The whole tree: its type, properties and children.
    TreeStreamWriter& whole (const juce::ValueTree& t)
    {
        t.writeToStream (out);
        return *this;
    }

    size_t size() const { return out.getDataSize(); }

    juce::MemoryBlock bytes() const { return out.getMemoryBlock(); }

    juce::MemoryOutputStream out;
};
