#include "StateBlobCheck.h"

#include <cmath>

namespace
{
// Our state nests two levels deep; the limit keeps the reader's recursion far from the stack's end.
constexpr int maximumDepth = 64;

// A sound stream spends at least one byte on every element it declares. A stream cut short
// may declare elements it no longer holds; a few hundred of them cost nothing to reserve.
constexpr juce::int64 countAllowance = 256;

// Type markers of the framework's var stream format.
enum VarMarker
{
    varMarkerInt = 1,
    varMarkerBoolTrue = 2,
    varMarkerBoolFalse = 3,
    varMarkerDouble = 4,
    varMarkerString = 5,
    varMarkerInt64 = 6,
    varMarkerArray = 7,
    varMarkerBinary = 8
};

class TreeStreamWalk
{
public:
    TreeStreamWalk (const void* data, size_t numBytes)
        : input (data, numBytes, false),
          budget ((juce::int64) numBytes + countAllowance)
    {
    }

    enum class Tree
    {
        invalid, // empty type name: the reader stops here
        read,
        unbounded
    };

    // Mirrors juce::ValueTree::readFromStream.
    Tree walkTree (int depth)
    {
        if (depth > maximumDepth)
            return Tree::unbounded;

        if (input.readString().isEmpty())
            return Tree::invalid;

        const auto numProperties = input.readCompressedInt();

        if (numProperties < 0)
            return Tree::read;

        if (! spend (numProperties))
            return Tree::unbounded;

        for (int i = 0; i < numProperties; ++i)
            if (input.readString().isNotEmpty() && ! walkVar (depth + 1))
                return Tree::unbounded;

        const auto numChildren = input.readCompressedInt();

        if (! spend (numChildren))
            return Tree::unbounded;

        for (int i = 0; i < numChildren; ++i)
        {
            const auto child = walkTree (depth + 1);

            if (child == Tree::unbounded)
                return child;

            if (child == Tree::invalid)
                break;
        }

        return Tree::read;
    }

private:
    // Mirrors juce::var::readFromStream; false when unbounded.
    bool walkVar (int depth)
    {
        if (depth > maximumDepth)
            return false;

        const auto numBytes = input.readCompressedInt();

        if (numBytes <= 0)
            return true;

        switch (input.readByte())
        {
            case varMarkerInt:
                input.readInt();
                break;
            case varMarkerInt64:
                input.readInt64();
                break;
            case varMarkerBoolTrue:
                break;
            case varMarkerBoolFalse:
                break;
            case varMarkerDouble:
                input.readDouble();
                break;

            case varMarkerBinary:
                // The reader allocates the declared length before it reads.
                if (! spend (numBytes - 1))
                    return false;

                input.skipNextBytes (numBytes - 1);
                break;

            case varMarkerArray:
            {
                const auto numElements = input.readCompressedInt();

                if (! spend (numElements))
                    return false;

                for (int i = 0; i < numElements; ++i)
                    if (! walkVar (depth + 1))
                        return false;

                break;
            }

            case varMarkerString:
            default:
                input.skipNextBytes (numBytes - 1);
                break;
        }

        return true;
    }

    // Negative counts make the reader stop or skip, so they cost nothing.
    bool spend (int count)
    {
        if (count <= 0)
            return true;

        budget -= count;
        return budget >= 0;
    }

    juce::MemoryInputStream input;
    juce::int64 budget;
};
} // namespace

bool stateBlobIsBounded (const void* data, size_t numBytes)
{
    return TreeStreamWalk (data, numBytes).walkTree (0) != TreeStreamWalk::Tree::unbounded;
}

void removeNonNumericParameterValues (juce::ValueTree& state)
{
    static const juce::Identifier parameterType { "PARAM" }, valueProperty { "value" };

    for (auto child : state)
        if (child.hasType (parameterType) && std::isnan ((float) child[valueProperty]))
            child.removeProperty (valueProperty, nullptr);
}
