#include "StateBlobReader.h"

#include "ParameterIds.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{
// Our state nests two levels deep; the limit keeps the recursion far from the stack's end.
constexpr int maximumDepth = 64;

// Adding a property to a tree searches the tree's others, so a tree is best kept to a few hundred
// names; each tree costs the framework a few hundred bytes and, when it is released, a visit from
// every level above it. Our state uses six names (see stateNames) and one level of 24 trees.
constexpr int maximumNames = 256; // distinct tree types and property names besides the state's own
constexpr int maximumTreeLevels = 65536; // see TreeReader::countLevels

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

    // The next bytes, at most count of them (fewer at the end), skipped.
    const char* take (size_t& count) noexcept
    {
        count = std::min (count, remaining());
        const auto* start = reinterpret_cast<const char*> (bytes + position);
        position += count;
        return start;
    }

    // Up to the next zero byte (or the end), which is consumed.
    std::string_view readZeroTerminated() noexcept
    {
        const auto* start = reinterpret_cast<const char*> (bytes + position);
        const auto* zero = static_cast<const char*> (std::memchr (start, 0, remaining()));
        const auto length = zero != nullptr ? (size_t) (zero - start) : remaining();
        position += std::min (length + 1, remaining());
        return { start, length };
    }

private:
    const juce::uint8* bytes;
    size_t size;
    size_t position = 0;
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

// False when the bytes are well-formed UTF-8; otherwise true, with the bytes in repaired, each
// maximal ill-formed part replaced by U+FFFD.
bool repairUtf8 (std::string_view bytes, std::string& repaired)
{
    const auto* s = reinterpret_cast<const juce::uint8*> (bytes.data());
    size_t copiedUpTo = 0, i = 0;
    bool anyRepaired = false;

    while (i < bytes.size())
    {
        const auto length = sequenceLength (s + i, bytes.size() - i);

        if (length > 0)
        {
            i += (size_t) length;
            continue;
        }

        if (! anyRepaired)
            repaired.clear();

        anyRepaired = true;
        repaired.append (bytes.data() + copiedUpTo, i - copiedUpTo);
        repaired.append ("\xef\xbf\xbd"); // U+FFFD
        i += (size_t) -length;
        copiedUpTo = i;
    }

    if (anyRepaired)
        repaired.append (bytes.data() + copiedUpTo, bytes.size() - copiedUpTo);

    return anyRepaired;
}

bool isNaNDouble (const juce::var& value)
{
    return value.isDouble() && std::isnan ((double) value);
}

// The names a state of ours uses, which do not count towards maximumNames.
const char* const stateNames[] { "KORVALUNE", "PARAM", "id", "value", "Current_Selected_Preset", "Preset_Has_Been_Modified" };
constexpr int idName = 2;

// The processor appends a child to the state for every parameter that no child names; the first
// child naming each parameter does not count towards maximumTreeLevels.
const char* const parameterIds[] {
    ParameterIds::intrimKnob,
    ParameterIds::outtrimKnob,
    ParameterIds::drymixKnob,
    ParameterIds::driveKnob,
    ParameterIds::outPKnob,
    ParameterIds::reduxKnob,
    ParameterIds::SdriveKnob,
    ParameterIds::LFFreqKnob,
    ParameterIds::HFFreqKnob,
    ParameterIds::LFKnob,
    ParameterIds::MFKnob,
    ParameterIds::HFKnob,
    ParameterIds::smButton,
    ParameterIds::sm2Button,
    ParameterIds::powerButton,
    ParameterIds::AGButton,
    ParameterIds::typeAbutton,
    ParameterIds::typeBbutton,
    ParameterIds::typeCbutton,
    ParameterIds::typeDbutton,
    ParameterIds::typeEbutton,
    ParameterIds::typeFbutton,
    ParameterIds::typeGbutton,
    ParameterIds::typeHbutton
};

// Every name a blob uses, as an identifier made once. The framework makes an identifier by looking
// its text up in a shared pool, which inserts each new text into a sorted array.
class NameTable
{
public:
    NameTable()
    {
        for (const auto* name : stateNames)
            add (name);
    }

    // The index of the name (its bytes as read, not empty); -1 when it would be one name too many.
    int indexOf (std::string_view bytes)
    {
        if (repairUtf8 (bytes, repaired))
            bytes = repaired;

        key.assign (bytes.data(), bytes.size());

        if (const auto found = indices.find (key); found != indices.end())
            return found->second;

        if (identifiers.size() - std::size (stateNames) >= (size_t) maximumNames)
            return -1;

        return add (key);
    }

    const juce::Identifier& operator[] (int index) const noexcept { return identifiers[(size_t) index]; }

    size_t size() const noexcept { return identifiers.size(); }

private:
    int add (const std::string& text)
    {
        const auto index = (int) identifiers.size();
        identifiers.emplace_back (juce::String (juce::CharPointer_UTF8 (text.data()), juce::CharPointer_UTF8 (text.data() + text.size())));
        indices.emplace (text, index);
        return index;
    }

    std::unordered_map<std::string, int> indices;
    std::vector<juce::Identifier> identifiers;
    std::string repaired, key;
};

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

        const auto type = readName();

        if (type < 0)
            return {};

        juce::ValueTree tree { names[type] };
        const auto numProperties = input.readCompressedInt();

        if (numProperties < 0)
            return countLevels (tree, depth) ? tree : juce::ValueTree();

        if (! spend (numProperties))
            return refuseTree();

        if (! readProperties (tree, numProperties, depth))
            return {};

        if (! countLevels (tree, depth))
            return {};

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
    // Each tree but the root counts once for every level it lies below the root: a child of the
    // root once, its children twice, and so on. The first child of the root naming each parameter
    // does not count, so that what the processor appends to a state it read never counts. False
    // (the stream refused) beyond maximumTreeLevels.
    bool countLevels (const juce::ValueTree& tree, int depth)
    {
        if (depth == 0 || (depth == 1 && namesAParameterFirst (tree)))
            return true;

        treeLevels += depth;

        if (treeLevels <= maximumTreeLevels)
            return true;

        refuse();
        return false;
    }

    // The framework reads the "id" as text: only a text can spell a parameter's identifier.
    bool namesAParameterFirst (const juce::ValueTree& tree)
    {
        const auto* id = tree.getPropertyPointer (names[idName]);

        if (id == nullptr || ! id->isString())
            return false;

        const auto text = id->toString();

        for (size_t i = 0; i < std::size (parameterIds); ++i)
        {
            if (! parameterNamed[i] && text == parameterIds[i])
            {
                parameterNamed[i] = true;
                return true;
            }
        }

        return false;
    }

    // A name read twice keeps its first place and takes the later value, as in the framework (but
    // the two values are not compared). False when the stream was refused.
    bool readProperties (juce::ValueTree& tree, int numProperties, int depth)
    {
        ++treeSerial;

        for (int i = 0; i < numProperties; ++i)
        {
            const auto name = readName();

            if (refused)
                return false;

            // No value follows an empty name for the framework: the next bytes are the next name.
            if (name < 0)
                continue;

            auto value = readVar (depth + 1);

            if (refused)
                return false;

            if ((size_t) name >= lastSeen.size())
                lastSeen.resize (names.size());

            auto& seen = lastSeen[(size_t) name];

            if (seen.tree == treeSerial)
            {
                properties[seen.index].second = std::move (value);
            }
            else
            {
                seen = { treeSerial, properties.size() };
                properties.emplace_back (name, std::move (value));
            }
        }

        // The tree has no parent yet, so each addition is told to no one.
        for (const auto& [name, value] : properties)
            if (! isNaNDouble (value))
                tree.setProperty (names[name], value, nullptr);

        properties.clear();
        return true;
    }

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
                auto length = payload;
                const auto* text = input.take (length);
                const auto* zero = static_cast<const char*> (std::memchr (text, 0, length));
                return textFromUtf8 (text, zero != nullptr ? (size_t) (zero - text) : length);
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
                elements.ensureStorageAllocated (numElements); // at most the bytes, as spent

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

    // The name's index in the table, or -1 for an empty name, or for one name too many (which
    // refuses the stream).
    int readName()
    {
        const auto bytes = input.readZeroTerminated();

        if (bytes.empty())
            return -1;

        const auto index = names.indexOf (bytes);

        if (index < 0)
            refuse();

        return index;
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

    // Where a name was last read: in which tree, at which place in its properties.
    struct Seen
    {
        size_t tree = 0, index = 0;
    };

    ByteCursor input;
    juce::int64 budget;
    NameTable names;
    juce::int64 treeLevels = 0;
    bool parameterNamed[std::size (parameterIds)] {};
    size_t treeSerial = 0;
    std::vector<Seen> lastSeen;
    std::vector<std::pair<int, juce::var>> properties; // of the tree being read, before its children
};
} // namespace

//==============================================================================
juce::String textFromUtf8 (const char* bytes, size_t numBytes)
{
    // The framework looks at the first byte even of an empty range, which may lie past the blob.
    if (numBytes == 0)
        return {};

    std::string repaired;
    std::string_view text (bytes, numBytes);

    if (repairUtf8 (text, repaired))
        text = repaired;

    return juce::String (juce::CharPointer_UTF8 (text.data()), juce::CharPointer_UTF8 (text.data() + text.size()));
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
