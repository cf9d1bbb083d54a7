#include "StateBlobReader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

namespace
{
// Our state nests two levels deep; the limit keeps the recursion far from the stack's end.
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

// The framework's memory stream reads, with the same results at the end of the bytes (short
// reads give 0), but without its assertions on damaged data.
class ByteCursor
{
public:
    ByteCursor (const void* data, size_t numBytes) noexcept
        : bytes (static_cast<const juce::uint8*> (data)), size (numBytes)
    {
    }

    size_t remaining() const noexcept { return size - position; }

    juce::uint8 readByte() noexcept { return position < size ? bytes[position++] : 0; }

    size_t read (void* destination, size_t count) noexcept
    {
        count = std::min (count, remaining());

        if (count > 0)
            std::memcpy (destination, bytes + position, count);

        position += count;
        return count;
    }

    void skip (size_t count) noexcept { position += std::min (count, remaining()); }

    int readInt() noexcept
    {
        char b[4];
        return read (b, 4) == 4 ? (int) juce::ByteOrder::littleEndianInt (b) : 0;
    }

    juce::int64 readInt64() noexcept
    {
        char b[8];
        return read (b, 8) == 8 ? (juce::int64) juce::ByteOrder::littleEndianInt64 (b) : 0;
    }

    double readDouble() noexcept
    {
        const auto bits = (juce::uint64) readInt64();
        double value;
        std::memcpy (&value, &bits, sizeof (value));
        return value;
    }

    // A size byte (bit 7: negative, low bits: 1 to 4 little-endian bytes follow), 0 for zero.
    int readCompressedInt() noexcept
    {
        const auto sizeByte = readByte();
        const auto numBytes = (size_t) (sizeByte & 0x7f);

        if (sizeByte == 0 || numBytes > 4)
            return 0;

        char b[4] {};

        if (read (b, numBytes) != numBytes)
            return 0;

        const auto magnitude = juce::ByteOrder::littleEndianInt (b);

        // Negated in unsigned arithmetic: the framework's -INT_MIN wraps to INT_MIN.
        return (int) ((sizeByte & 0x80) != 0 ? 0u - magnitude : magnitude);
    }

    // Up to the next zero byte (or the end); the zero is consumed.
    std::string readZeroTerminated()
    {
        std::string text;

        while (const auto c = readByte())
            text.push_back ((char) c);

        return text;
    }

private:
    const juce::uint8* bytes;
    size_t size;
    size_t position = 0;
};

bool isNaNDouble (const juce::var& value)
{
    return value.isDouble() && std::isnan ((double) value);
}

class TreeReader
{
public:
    TreeReader (const void* data, size_t numBytes)
        : input (data, numBytes),
          budget ((juce::int64) numBytes + countAllowance)
    {
    }

    // Mirrors juce::ValueTree::readFromStream. An invalid tree when the type name is empty
    // (the reader stops there) or the stream was refused.
    juce::ValueTree readTree (int depth)
    {
        if (depth > maximumDepth)
            return refuseTree();

        const auto type = readText();

        if (type.isEmpty())
            return {};

        juce::ValueTree tree { juce::Identifier (type) };
        const auto numProperties = input.readCompressedInt();

        if (numProperties < 0)
            return tree;

        if (! spend (numProperties))
            return refuseTree();

        juce::NamedValueSet properties;

        for (int i = 0; i < numProperties; ++i)
        {
            const auto name = readText();

            // No value follows an empty name for the framework: the next bytes are the next name.
            if (name.isEmpty())
                continue;

            auto value = readVar (depth + 1);

            if (refused)
                return {};

            const juce::Identifier id (name);

            if (auto* existing = properties.getVarPointer (id))
                *existing = std::move (value);
            else
                properties.set (id, std::move (value));
        }

        for (const auto& property : properties)
            if (! isNaNDouble (property.value))
                tree.setProperty (property.name, property.value, nullptr);

        const auto numChildren = input.readCompressedInt();

        if (! spend (numChildren))
            return refuseTree();

        for (int i = 0; i < numChildren; ++i)
        {
            auto child = readTree (depth + 1);

            if (refused)
                return {};

            if (! child.isValid())
                break;

            tree.appendChild (child, nullptr);
        }

        return tree;
    }

    bool refused = false;

private:
    // Mirrors juce::var::readFromStream.
    juce::var readVar (int depth)
    {
        if (depth > maximumDepth)
            return refuse();

        const auto numBytes = input.readCompressedInt();

        if (numBytes <= 0)
            return {};

        const auto payload = (size_t) numBytes - 1;

        switch (input.readByte())
        {
            case varMarkerInt:
                return input.readInt();
            case varMarkerInt64:
                return input.readInt64();
            case varMarkerBoolTrue:
                return true;
            case varMarkerBoolFalse:
                return false;
            case varMarkerDouble:
                return input.readDouble();

            case varMarkerString:
            {
                // The framework keeps the text up to its first zero byte.
                std::string text (std::min (payload, input.remaining()), '\0');
                input.read (text.data(), text.size());
                return textFromUtf8 (text.data(), std::strlen (text.c_str()));
            }

            case varMarkerBinary:
            {
                // The framework allocates the declared length before it reads.
                if (! spend (numBytes - 1))
                    return refuse();

                juce::MemoryBlock block (payload);

                if (payload > 0)
                    block.setSize (input.read (block.getData(), payload));

                return block;
            }

            case varMarkerArray:
            {
                const auto numElements = input.readCompressedInt();

                if (! spend (numElements))
                    return refuse();

                juce::Array<juce::var> elements;

                for (int i = numElements; --i >= 0;)
                {
                    elements.add (readVar (depth + 1));

                    if (refused)
                        return {};
                }

                return elements;
            }

            default:
                input.skip (payload);
                return {};
        }
    }

    juce::String readText()
    {
        const auto bytes = input.readZeroTerminated();
        return textFromUtf8 (bytes.data(), bytes.size());
    }

    // Negative counts make the reader stop or skip, so they cost nothing.
    bool spend (int count) noexcept
    {
        if (count <= 0)
            return true;

        budget -= count;
        return budget >= 0;
    }

    juce::var refuse() noexcept
    {
        refused = true;
        return {};
    }

    juce::ValueTree refuseTree() noexcept
    {
        refused = true;
        return {};
    }

    ByteCursor input;
    juce::int64 budget;
};

// Length of the well-formed UTF-8 sequence at the start of the bytes, or, negated, the length of
// its maximal ill-formed part (at least 1). The ranges of the second byte rule out overlong forms,
// surrogates and code points above U+10FFFF.
int sequenceLength (const juce::uint8* s, size_t available) noexcept
{
    const auto lead = s[0];

    if (lead < 0x80)
        return 1;

    int length = 0;
    juce::uint8 low = 0x80, high = 0xbf;

    if (lead >= 0xc2 && lead <= 0xdf)
        length = 2;
    else if (lead == 0xe0)
        length = 3, low = 0xa0;
    else if (lead == 0xed)
        length = 3, high = 0x9f;
    else if (lead >= 0xe1 && lead <= 0xef)
        length = 3;
    else if (lead == 0xf0)
        length = 4, low = 0x90;
    else if (lead == 0xf4)
        length = 4, high = 0x8f;
    else if (lead >= 0xf1 && lead <= 0xf3)
        length = 4;
    else
        return -1;

    for (int i = 1; i < length; ++i)
    {
        if ((size_t) i >= available || s[i] < low || s[i] > high)
            return -i;

        low = 0x80, high = 0xbf;
    }

    return length;
}
} // namespace

//==============================================================================
juce::String textFromUtf8 (const char* bytes, size_t numBytes)
{
    const auto* s = reinterpret_cast<const juce::uint8*> (bytes);
    std::string repaired;
    size_t copiedUpTo = 0, i = 0;

    while (i < numBytes)
    {
        const auto length = sequenceLength (s + i, numBytes - i);

        if (length > 0)
        {
            i += (size_t) length;
            continue;
        }

        repaired.append (bytes + copiedUpTo, i - copiedUpTo);
        repaired.append ("\xef\xbf\xbd"); // U+FFFD
        i += (size_t) -length;
        copiedUpTo = i;
    }

    if (copiedUpTo == 0)
        return juce::String (juce::CharPointer_UTF8 (bytes), juce::CharPointer_UTF8 (bytes + numBytes));

    repaired.append (bytes + copiedUpTo, numBytes - copiedUpTo);
    return juce::String (juce::CharPointer_UTF8 (repaired.data()), juce::CharPointer_UTF8 (repaired.data() + repaired.size()));
}

juce::ValueTree readStateBlob (const void* data, size_t numBytes)
{
    TreeReader reader (data, numBytes);
    auto tree = reader.readTree (0);
    return reader.refused ? juce::ValueTree() : tree;
}

// Follows juce::CharacterFunctions::readDoubleValue up to its int arithmetic, here in 64 bits.
bool doubleReadingOverflows (const juce::String& text) noexcept
{
    constexpr int maxSignificantDigits = 17 + 1;
    auto s = text.getCharPointer().findEndOfWhitespace();

    if (*s == '-' || *s == '+')
        ++s;

    juce::int64 numSigFigs = 0, extraExponent = 0;
    bool decimalPointFound = false, leadingZeros = false;

    for (;;)
    {
        if (s.isDigit())
        {
            const auto digit = (int) s.getAndAdvance() - '0';

            if (numSigFigs >= maxSignificantDigits)
            {
                if (! decimalPointFound)
                    ++extraExponent;

                continue;
            }

            if (! decimalPointFound && numSigFigs == 0 && digit == 0)
            {
                leadingZeros = true;
                continue;
            }

            ++numSigFigs;
        }
        else if (! decimalPointFound && *s == '.')
        {
            ++s;
            decimalPointFound = true;
        }
        else
        {
            break; // "nan" and "inf" among others: no digits, no exponent
        }
    }

    if ((! leadingZeros && numSigFigs == 0) || (*s != 'e' && *s != 'E'))
        return false;

    ++s;
    const auto negative = *s == '-';

    if (*s == '-' || *s == '+')
        ++s;

    juce::int64 exponent = 0;

    while (s.isDigit())
    {
        const auto digit = (int) s.getAndAdvance() - '0';

        if (digit != 0 || exponent != 0)
            exponent = exponent * 10 + digit;

        if (exponent > INT_MAX)
            return true;
    }

    const auto total = extraExponent + (negative ? -exponent : exponent);
    return total > INT_MAX || total < INT_MIN;
}
