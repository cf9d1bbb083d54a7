#include "ModelTextReader.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

namespace
{
using namespace modelTensors;

// Leaves the reader when the text is not of the plain form.
struct NotPlain
{
};

[[noreturn]] void notPlain() { throw NotPlain(); }

// Values that the reading skips may nest arrays and objects this deep; deeper ones are left to
// the document.
constexpr int maxSkippedDepth = 64;

// A tensor as the text gives it: its numbers row by row. One-dimensional: one row.
struct TensorValues
{
    bool found = false;
    size_t numRows = 0, numColumns = 0;
    std::vector<float> values;

    float at (size_t row, size_t column) const noexcept { return values[row * numColumns + column]; }
};

// A number as written: the JSON grammar's integer, fraction and exponent.
struct NumberToken
{
    const char* begin;
    const char* end;
    bool isInteger; // neither fraction nor exponent
    bool isNegative;
};

// Converts a parsed value as the JSON reader does: a negative integer through a signed 64-bit
// integer, another integer through an unsigned one, anything else through double precision
// (correctly rounded, as the reader's strtod). Integers that do not fit, and values that do not
// fit a double, the reader treats in its own ways, so they are left to it.
template <typename Result>
Result convert (const NumberToken& token)
{
    Result value {};
    const auto [end, error] = std::from_chars (token.begin, token.end, value);

    if (error != std::errc() || end != token.end)
        notPlain();

    return value;
}

float toFloat (const NumberToken& token)
{
    if (token.isInteger)
        return token.isNegative ? (float) convert<std::int64_t> (token) : (float) convert<std::uint64_t> (token);

    const auto value = convert<double> (token);

    if (! std::isfinite (value))
        notPlain();

    return (float) value;
}

//==============================================================================
class Reader
{
public:
    Reader (const char* text, size_t size) noexcept : position (text), end (text + size) {}

    void readDocument()
    {
        skipSpace();
        readObject ([this] (std::string_view key)
                    { readRootMember (key); });
        skipSpace();

        if (position != end)
            notPlain();
    }

    // After readDocument: checks the shapes and fills weights, or leaves them alone.
    void moveInto (ModelWeights& weights) const
    {
        if (! inputSizeFound)
            notPlain();

        if (! ModelWeights::namesANetwork (inputSize))
        {
            weights.inputSize = inputSize;
            return;
        }

        const auto n = (size_t) inputSize;
        requireShape (inputWeights, ModelWeights::numRows, n);
        requireShape (recurrentWeights, ModelWeights::numRows, lstmShape::numUnits);
        requireShape (inputBias, 1, ModelWeights::numRows);
        requireShape (recurrentBias, 1, ModelWeights::numRows);
        requireShape (denseWeights, 1, lstmShape::numUnits);
        requireShape (denseBias, 1, 1);

        weights.inputSize = inputSize;
        const auto& ih = tensors[inputWeights];
        const auto& hh = tensors[recurrentWeights];

        for (size_t r = 0; r < (size_t) ModelWeights::numRows; ++r)
        {
            for (size_t k = 0; k < n; ++k)
                weights.inputWeights[r][k] = ih.at (r, k);

            for (size_t j = 0; j < (size_t) lstmShape::numUnits; ++j)
                weights.recurrentWeights[r][j] = hh.at (r, j);

            weights.gateBias[r] = tensors[inputBias].at (0, r) + tensors[recurrentBias].at (0, r);
        }

        for (size_t j = 0; j < (size_t) lstmShape::numUnits; ++j)
            weights.denseWeights[j] = tensors[denseWeights].at (0, j);

        weights.denseBias = tensors[denseBias].at (0, 0);
    }

private:
    const char* position;
    const char* const end;

    bool modelDataFound = false, inputSizeFound = false, stateDictFound = false;
    std::int32_t inputSize = 0;
    TensorValues tensors[numTensors];

    //==============================================================================
    static bool isSpace (char c) noexcept { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
    static bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }

    void skipSpace() noexcept
    {
        while (position != end && isSpace (*position))
            ++position;
    }

    bool next (char c) const noexcept { return position != end && *position == c; }

    void expect (char c)
    {
        if (! next (c))
            notPlain();

        ++position;
    }

    void requireShape (Tensor tensor, size_t numRows, size_t numColumns) const
    {
        const auto& t = tensors[tensor];

        if (! stateDictFound || ! t.found || t.numRows < numRows || t.numColumns < numColumns)
            notPlain();
    }

    // Printable ASCII up to the closing quote; escapes, control characters and anything beyond
    // ASCII are left to the document.
    std::string_view readString()
    {
        expect ('"');
        const auto* begin = position;

        for (; position != end; ++position)
        {
            const auto c = (unsigned char) *position;

            if (c == '"')
                return { begin, (size_t) (position++ - begin) };

            if (c < 0x20 || c >= 0x7f || c == '\\')
                notPlain();
        }

        notPlain();
    }

    void skipDigits()
    {
        if (position == end || ! isDigit (*position))
            notPlain();

        while (position != end && isDigit (*position))
            ++position;
    }

    NumberToken readNumberToken()
    {
        NumberToken token { position, nullptr, true, next ('-') };

        if (token.isNegative)
            ++position;

        if (next ('0'))
            ++position; // no leading zeros
        else
            skipDigits();

        if (next ('.'))
        {
            ++position;
            token.isInteger = false;
            skipDigits();
        }

        if (next ('e') || next ('E'))
        {
            ++position;
            token.isInteger = false;

            if (next ('+') || next ('-'))
                ++position;

            skipDigits();
        }

        token.end = position;
        return token;
    }

    // open, elements separated by commas, close; each element read by readElement.
    template <typename ReadElement>
    void readSequence (char open, char close, ReadElement&& readElement)
    {
        expect (open);
        skipSpace();

        if (next (close))
        {
            ++position;
            return;
        }

        for (;;)
        {
            skipSpace();
            readElement();
            skipSpace();

            if (! next (','))
                break;

            ++position;
        }

        expect (close);
    }

    // Each member's value read by readMember (key).
    template <typename ReadMember>
    void readObject (ReadMember&& readMember)
    {
        readSequence ('{', '}', [this, &readMember]
                      { readMember (readKey()); });
    }

    std::string_view readKey()
    {
        const auto key = readString();
        skipSpace();
        expect (':');
        skipSpace();
        return key;
    }

    template <typename ReadElement>
    void readArray (ReadElement&& readElement)
    {
        readSequence ('[', ']', readElement);
    }

    void readOnce (bool& found)
    {
        if (found)
            notPlain(); // the document keeps the last of several: leave that to it

        found = true;
    }

    void skipLiteral (std::string_view literal)
    {
        if ((size_t) (end - position) < literal.size() || std::string_view (position, literal.size()) != literal)
            notPlain();

        position += literal.size();
    }

    void skipValue (int depth)
    {
        if (depth > maxSkippedDepth || position == end)
            notPlain();

        switch (*position)
        {
            case '{':
                readObject ([this, depth] (std::string_view)
                            { skipValue (depth + 1); });
                break;
            case '[':
                readArray ([this, depth]
                           { skipValue (depth + 1); });
                break;
            case '"':
                readString();
                break;
            case 't':
                skipLiteral ("true");
                break;
            case 'f':
                skipLiteral ("false");
                break;
            case 'n':
                skipLiteral ("null");
                break;
            default:
                readNumber(); // whether the reader would take it
                break;
        }
    }

    //==============================================================================
    void readRootMember (std::string_view key)
    {
        if (key == "model_data")
            readModelData();
        else if (key == "state_dict")
            readStateDict();
        else
            skipValue (0);
    }

    void readModelData()
    {
        readOnce (modelDataFound);
        readObject ([this] (std::string_view key)
                    { readModelDataMember (key); });
    }

    void readModelDataMember (std::string_view key)
    {
        if (key != "input_size")
        {
            skipValue (1);
            return;
        }

        readOnce (inputSizeFound);
        const auto token = readNumberOnly();

        if (! token.isInteger)
            notPlain();

        // The low 32 bits, a negative value's in two's complement.
        const auto bits = token.isNegative ? (std::uint64_t) convert<std::int64_t> (token)
                                           : convert<std::uint64_t> (token);
        inputSize = (std::int32_t) (std::uint32_t) bits;
    }

    void readStateDict()
    {
        readOnce (stateDictFound);
        readObject ([this] (std::string_view key)
                    { readStateDictMember (key); });
    }

    void readStateDictMember (std::string_view key)
    {
        for (int t = 0; t < numTensors; ++t)
        {
            if (key == names[t])
            {
                readTensor (tensors[t], dimensions[t]);
                return;
            }
        }

        skipValue (1);
    }

    void readTensor (TensorValues& tensor, int numDimensions)
    {
        readOnce (tensor.found);

        if (numDimensions == 1)
        {
            tensor.numRows = 1;
            readNumbers (tensor.values);
            tensor.numColumns = tensor.values.size();
            return;
        }

        tensor.values.reserve ((size_t) ModelWeights::numRows * lstmShape::numUnits);
        readArray ([this, &tensor]
                   { readRow (tensor); });
    }

    // Rows of different lengths are left to the document.
    void readRow (TensorValues& tensor)
    {
        const auto rowStart = tensor.values.size();
        readNumbers (tensor.values);
        const auto rowLength = tensor.values.size() - rowStart;

        if (tensor.numRows++ == 0)
            tensor.numColumns = rowLength;
        else if (rowLength != tensor.numColumns)
            notPlain();
    }

    // An array of numbers, appended to values.
    void readNumbers (std::vector<float>& values)
    {
        readArray ([this, &values]
                   { values.push_back (readNumber()); });
    }

    // Booleans and other types are left to the document.
    NumberToken readNumberOnly()
    {
        if (! (next ('-') || (position != end && isDigit (*position))))
            notPlain();

        return readNumberToken();
    }

    float readNumber() { return toFloat (readNumberOnly()); }
};
} // namespace

//==============================================================================
bool readModelTextDirectly (const char* text, size_t size, ModelWeights& weights)
{
    try
    {
        Reader reader (text, size);
        reader.readDocument();
        reader.moveInto (weights);
        return true;
    }
    catch (const NotPlain&)
    {
        return false;
    }
}
