/*
 * Checks that a model text (JSON with "model_data" and "state_dict") loads into the network chosen
 * by its input size, with every tensor element placed by gate, unit and input. It also checks that
 * each faulty text throws an exception of a given kind and message and leaves the loaded model as
 * it was. Helpers build a valid text with one change at a JSON pointer, and errorOf turns any
 * thrown exception into a kind and message pair so that outcomes can be compared. The last tests
 * compare readModelTextDirectly, which may decline a text, with the reading of a parsed nlohmann
 * document. For every text, both readings must give the same weights bit for bit or the same
 * error.
 */
#include "TestNetworks.h"

#include "models/ModelLoader.h"
#include "models/ModelTextReader.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <limits>
#include <regex>

using namespace testNetworks;

namespace
{
// Which row block of the text feeds each gate of the layer.
const struct
{
    lstmShape::Gate gate;
    // The index of the text's block of numUnits rows; the text orders its blocks input, forget,
    // candidate, output, so the forget gate's unit 0 reads text row 40.
    int textBlock;
} gateBlocks[] = {
    { lstmShape::inputGate, 0 },
    { lstmShape::forgetGate, 1 },
    { lstmShape::candidateGate, 2 },
    { lstmShape::outputGate, 3 },
};

// Every element tells where it stands in the text.
float ihValue (int row, int k) { return (float) (row * 4 + k + 1); }
// The value ranges never overlap: input weights run up to 639, recurrent weights from 1000 to
// 11215, biases from 20000 and dense weights from 30000. All of them are integers below 2^24, so
// each one is an exact float, and a misplaced element shows where it came from.
float hhValue (int row, int j) { return (float) (1000 + row * 64 + j); }
float biasValue (int row) { return (float) (20000 + row); }

nlohmann::ordered_json positionText (int inputSize)
{
    auto text = makeModelText (inputSize, 1);
    auto& stateDict = text["state_dict"];

    for (int r = 0; r < numRows; ++r)
    {
        for (int k = 0; k < inputSize; ++k)
            stateDict["rec.weight_ih_l0"][(size_t) r][(size_t) k] = ihValue (r, k);

        for (int j = 0; j < numUnits; ++j)
            stateDict["rec.weight_hh_l0"][(size_t) r][(size_t) j] = hhValue (r, j);

        stateDict["rec.bias_ih_l0"][(size_t) r] = biasValue (r);
        stateDict["rec.bias_hh_l0"][(size_t) r] = 0.5f;
    }

    for (int j = 0; j < numUnits; ++j)
        stateDict["lin.weight"][0][(size_t) j] = (float) (30000 + j);

    stateDict["lin.bias"][0] = 7.0f;
    return text;
}

// Picks the network member for an input count at compile time, so one expectation template serves
// all three networks.
template <int n>
const LstmNetwork<n>& networkOf (const NeuralModel& model)
{
    if constexpr (n == 1)
        return model.network1;
    else if constexpr (n == 2)
        return model.network2;
    else
        return model.network3;
}

template <int n>
void expectPlacedByPosition (const NeuralModel& model)
{
    const auto& layer = networkOf<n> (model).lstm;
    const auto& dense = networkOf<n> (model).dense;

    for (const auto& entry : gateBlocks)
    {
        SCOPED_TRACE (entry.gate);

        for (int u = 0; u < numUnits; ++u)
        {
            // For example, the output gate (text block 3) at unit 5 reads text row 125.
            const int row = 40 * entry.textBlock + u;
            const int index = lstmShape::gateIndex (entry.gate, u);

            for (int k = 0; k < n; ++k)
                ASSERT_EQ (layer.inputWeights[entry.gate][k][u], ihValue (row, k));

            // firstInputWeights is expected to hold input 0's weights again, laid out by gateIndex
            // instead of by gate and input.
            ASSERT_EQ (layer.firstInputWeights[index], ihValue (row, 0));
            ASSERT_EQ (layer.gateBias[index], biasValue (row) + 0.5f);

            for (int j = 0; j < numUnits; ++j)
                ASSERT_EQ (layer.recurrentWeights[j][index], hhValue (row, j));
        }
    }

    for (int j = 0; j < numUnits; ++j)
        ASSERT_EQ (dense.weights[j], (float) (30000 + j));

    EXPECT_EQ (dense.bias[0], 7.0f);
    // The text has one dense bias, so the second slot must stay zero.
    EXPECT_EQ (dense.bias[1], 0.0f);
    EXPECT_TRUE (allZero (layer.hiddenState));
    EXPECT_TRUE (allZero (layer.cellState));
}

// The number of the network holding weights (0: none).
int loadedNetwork (const NeuralModel& model)
{
    // isZeroNetwork marks a network that nothing was loaded into.
    const bool loaded[] = { ! isZeroNetwork (model.network1), ! isZeroNetwork (model.network2), ! isZeroNetwork (model.network3) };
    int found = 0;

    // found becomes -1 as soon as a second network is loaded and stays -1. With networks 1 and 3
    // loaded it goes 1 and then -1.
    for (int i = 0; i < 3; ++i)
        if (loaded[i])
            found = found == 0 ? i + 1 : -1;

    return found;
}

// A valid one-input text with one change, at a JSON pointer.
nlohmann::ordered_json validText() { return makeModelText (1, 2); }

// The pointer takes the form "/state_dict/lin.weight/0/3", which means row 0, element 3 of
// lin.weight. The changed text is returned dumped.
std::string withValueAt (const char* pointer, const nlohmann::ordered_json& value)
{
    auto text = validText();
    text[nlohmann::ordered_json::json_pointer (pointer)] = value;
    return text.dump();
}

std::string withLastDropped (const char* pointer, size_t count)
{
    auto text = validText();
    auto& array = text[nlohmann::ordered_json::json_pointer (pointer)];
    // Removes the last count elements; count must not exceed the array's size.
    array.erase (array.end() - (std::ptrdiff_t) count, array.end());
    return text.dump();
}

std::string withoutTensor (const char* name)
{
    auto text = validText();
    text["state_dict"].erase (name);
    return text.dump();
}

// The kind of exception a call throws, with its message (empty kind: no exception).
template <typename Call>
std::pair<std::string, std::string> errorOf (Call&& call)
{
    // The kind is the exception class plus nlohmann's numeric id, as in "out_of_range.403".
    // std::invalid_argument carries no id. Any other exception type passes through to the caller.
    try
    {
        call();
    }
    catch (const nlohmann::json::parse_error& e)
    {
        return { "parse_error." + std::to_string (e.id), e.what() };
    }
    catch (const nlohmann::json::type_error& e)
    {
        return { "type_error." + std::to_string (e.id), e.what() };
    }
    catch (const nlohmann::json::out_of_range& e)
    {
        return { "out_of_range." + std::to_string (e.id), e.what() };
    }
    catch (const std::invalid_argument& e)
    {
        return { "invalid_argument", e.what() };
    }

    // An empty pair means the call returned normally.
    return {};
}

std::pair<std::string, std::string> loadError (const std::string& text)
{
    // A fresh model each time, so no earlier load affects the outcome.
    NeuralModel model;
    return errorOf ([&]
                    { model.loadFromJson (toBlock (text)); });
}

// What reading a text gives: its weights, or its exception's kind and message.
struct Reading
{
    ModelWeights weights;
    std::pair<std::string, std::string> error;
};

// Through the loader, which reads plain texts directly.
std::unique_ptr<Reading> readByLoader (const std::string& text)
{
    auto reading = std::make_unique<Reading>();
    // weights is assigned only when readModelText returns; if it throws, weights keeps its default
    // and error holds the kind.
    reading->error = errorOf ([&]
                              { reading->weights = *readModelText (text.data(), text.size()); });
    return reading;
}

// Through a whole document, as the JSON reader builds it.
std::unique_ptr<Reading> readByDocument (const std::string& text)
{
    auto reading = std::make_unique<Reading>();
    // The parse arguments mean no callback, exceptions on and comments not ignored, so a leading
    // comment is a parse_error here too.
    reading->error = errorOf ([&]
                              { readModelDocument (nlohmann::json::parse (text, nullptr, true, false), reading->weights); });
    return reading;
}

void expectSameReading (const std::string& text)
{
    // Both readings get the same text; their errors must match exactly, kind and message alike.
    const auto loader = readByLoader (text);
    const auto document = readByDocument (text);
    EXPECT_EQ (loader->error, document->error);

    if (document->error.first.empty()) // a fault may leave the document's weights half read
    {
        EXPECT_TRUE (sameBits (loader->weights, document->weights));
    }
}

bool readsDirectly (const std::string& text)
{
    auto weights = std::make_unique<ModelWeights>();
    // True only when the direct reader accepted the text; false leaves the reading to the
    // document.
    return readModelTextDirectly (text.data(), text.size(), *weights);
}

// A valid text whose recurrent weights are written as the given numbers, row by row.
std::string withRecurrentWeightsWritten (const std::vector<std::string>& numbers)
{
    auto text = validText();
    // A placeholder string is swapped for the numbers as written. Numbers passed through the JSON
    // value would be formatted again when dumped, and the exact spelling would be lost.
    text["state_dict"]["rec.weight_hh_l0"] = "HH";

    std::string rows = "[";

    for (size_t r = 0; r < (size_t) numRows; ++r)
    {
        rows += r == 0 ? "[" : ", [";

        for (size_t j = 0; j < (size_t) numUnits; ++j)
            rows += (j == 0 ? "" : ", ") + numbers[(r * numUnits + j) % numbers.size()];

        rows += "]";
    }

    auto dumped = text.dump();
    // Replaces the four characters of "HH" with its quotes, closing the outer array.
    return dumped.replace (dumped.find ("\"HH\""), 4, rows + "]");
}
} // namespace

TEST (ModelLoader, PlacesEveryTensorElementByGateUnitAndInput)
{
    // One check for each input count, each on its own network member.
    expectPlacedByPosition<1> (*loadedModel (positionText (1)));
    expectPlacedByPosition<2> (*loadedModel (positionText (2)));
    expectPlacedByPosition<3> (*loadedModel (positionText (3)));
}

TEST (ModelLoader, BiasesAreSummedInSinglePrecision)
{
    // 2^-24 + 2^-48 becomes 2^-24 as a float, and 1 + 2^-24 rounds to 1; summed in double first,
    // the result would round up to 1 + 2^-23.
    auto text = makeModelText (1, 4);
    // Text row 40 is the forget gate's unit 0, the element checked below.
    text["state_dict"]["rec.bias_ih_l0"][40] = 1.0;
    text["state_dict"]["rec.bias_hh_l0"][40] = 0x1.000001p-24;

    EXPECT_EQ (loadedModel (text)->network1.lstm.gateBias[lstmShape::gateIndex (lstmShape::forgetGate, 0)], 1.0f);
    // Confirms that rounding the double sum would give a different float, so the first expectation
    // really tells the two orders apart.
    EXPECT_NE ((float) (1.0 + 0x1.000001p-24), 1.0f);
}

// A non-integer input size is truncated toward zero: 1.9 gives 1 and -2.7 gives -2. A boolean
// counts as 1 or 0. Only sizes 1 to 3 load a network; size 5 with one-input tensors is stored but
// loads nothing. For 2^32 + 1 the low 32 bits give 1, and for -4294967293 they give 3.
TEST (ModelLoader, InputSizeChoosesTheNetworkAndIsStoredAsRead)
{
    using limits = std::numeric_limits<std::int32_t>;

    const struct
    {
        nlohmann::ordered_json inputSize;
        int tensorsFor; // input count of the tensors in the text; 0: no "state_dict"
        std::int32_t stored;
        int loaded;
    } cases[] = {
        { 1, 1, 1, 1 },
        { 2, 2, 2, 2 },
        { 3, 3, 3, 3 },
        { 1.9, 1, 1, 1 },
        { true, 1, 1, 1 },
        { false, 0, 0, 0 },
        { 5, 1, 5, 0 },
        { 7, 0, 7, 0 },
        { -1, 0, -1, 0 },
        { -2.7, 0, -2, 0 },
        { 4294967297ull, 1, 1, 1 }, // integers keep their low 32 bits
        { -4294967293ll, 3, 3, 3 },
        { 1.0e20, 0, limits::max(), 0 }, // saturated instead of an undefined conversion
        { -1.0e20, 0, limits::min(), 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.inputSize.dump());
        // A size outside 1 to 3 loads without a "state_dict" at all, since no tensors are read for
        // it. A missing state_dict is an error only when a network is to be filled.
        auto text = c.tensorsFor == 0 ? makeHeaderOnly (c.inputSize) : makeModelText (c.tensorsFor, 3);
        text["model_data"]["input_size"] = c.inputSize;

        NeuralModel model;
        // No case here throws, including negative, huge and non-integer sizes.
        ASSERT_NO_THROW (model.loadFromJson (toBlock (text)));
        EXPECT_EQ (model.getInputSize(), c.stored);
        EXPECT_EQ (loadedNetwork (model), c.loaded);
    }
}

// Adding unused members, giving them other types and removing unit_type and model must not change
// the loaded network.
TEST (ModelLoader, IgnoresOtherModelDataMembers)
{
    auto text = makeModelText (1, 5);
    auto plain = loadedModel (text);

    text["model_data"]["hidden_size"] = 64;
    text["model_data"]["num_layers"] = "three";
    text["model_data"].erase ("unit_type");
    text["model_data"].erase ("model");

    EXPECT_TRUE (sameNetwork (loadedModel (text)->network1, plain->network1));
}

TEST (ModelLoader, MemberOrderSpacingAndNumberFormDoNotChangeTheWeights)
{
    const auto text = makeModelText (2, 6);

    // Sorted members, indented, every fraction written with an exponent ("0.25" as "0.25E+0").
    const auto sorted = nlohmann::json::parse (text.dump()).dump (4);
    // The lookahead skips fractions already followed by a digit or an exponent: "1.5e-3" is left
    // as it is, because a shorter match would end before a digit.
    const auto rewritten = std::regex_replace (sorted, std::regex ("(-?[0-9]+\\.[0-9]+)(?![0-9eE])"), "$1E+0");
    // Makes sure at least one number was rewritten, so the comparison tests something.
    ASSERT_NE (rewritten.find ("E+0"), std::string::npos);

    NeuralModel model;
    model.loadFromJson (toBlock (rewritten));
    EXPECT_TRUE (sameNetwork (model.network2, loadedModel (text)->network2));
}

TEST (ModelLoader, IgnoresTheExcessOfLargerTensors)
{
    const auto text = makeModelText (2, 7);
    auto larger = text;

    // Every matrix gets one more column and one more row, and every vector one more element;
    // loading uses only the leading part of each.
    for (auto& [name, tensor] : larger["state_dict"].items())
    {
        // A first element that is an array marks a matrix; otherwise the tensor is a vector.
        if (tensor[0].is_array())
        {
            for (auto& row : tensor)
                row.push_back (99.0f);

            tensor.push_back (tensor[0]);
        }
        else
        {
            tensor.push_back (99.0f);
        }
    }

    EXPECT_TRUE (sameNetwork (loadedModel (larger)->network2, loadedModel (text)->network2));
}

TEST (ModelLoader, ReportsEachFaultWithItsKindAndTheNameInvolved)
{
    const auto valid = validText().dump();

    // The cases cover parse failures, a wrong input size, missing or wrongly typed members and
    // tensors smaller than their shape.
    const struct
    {
        std::string text;
        std::string kind;
        std::string message; // part of the message
    } cases[] = {
        // Not one JSON value
        { "", "parse_error.101", "" },
        { valid + " {}", "parse_error.101", "" },
        { "/* a comment */ " + valid, "parse_error.101", "" },

        // The input size
        { R"({"model_data": {"input_size": "1"}})", "type_error.302", "type must be number, but is string" },
        { R"({"model_data": {"input_size": null}})", "type_error.302", "type must be number, but is null" },
        { R"([1, 2])", "parse_error.109", "array index 'model_data' is not a number" },
        { R"(5)", "out_of_range.404", "unresolved reference token 'model_data'" },
        { R"({"model_data": 3})", "out_of_range.404", "unresolved reference token 'input_size'" },
        { R"({})", "out_of_range.403", "key 'model_data' not found" },
        { R"({"model_data": {"size": 1}})", "out_of_range.403", "key 'input_size' not found" },

        // Members and types
        { R"({"model_data": {"input_size": 1}})", "out_of_range.403", "key 'state_dict' not found" },
        { withoutTensor ("rec.weight_ih_l0"), "out_of_range.403", "key 'rec.weight_ih_l0' not found" },
        { withoutTensor ("rec.weight_hh_l0"), "out_of_range.403", "key 'rec.weight_hh_l0' not found" },
        { withoutTensor ("rec.bias_ih_l0"), "out_of_range.403", "key 'rec.bias_ih_l0' not found" },
        { withoutTensor ("rec.bias_hh_l0"), "out_of_range.403", "key 'rec.bias_hh_l0' not found" },
        { withoutTensor ("lin.weight"), "out_of_range.403", "key 'lin.weight' not found" },
        { withoutTensor ("lin.bias"), "out_of_range.403", "key 'lin.bias' not found" },
        { R"({"model_data": {"input_size": 1}, "state_dict": []})", "type_error.304", "cannot use at() with array" },
        { withValueAt ("/state_dict/rec.bias_ih_l0", 3), "type_error.302", "type must be array, but is number" },
        { withValueAt ("/state_dict/rec.weight_hh_l0/5", "x"), "type_error.302", "type must be array, but is string" },
        { withValueAt ("/state_dict/lin.weight/0/3", "x"), "type_error.302", "type must be number, but is string" },

        // Tensors smaller than their shape
        { withLastDropped ("/state_dict/rec.weight_ih_l0", 1), "invalid_argument", "'rec.weight_ih_l0' is smaller than its shape 160 x 1" },
        { withValueAt ("/state_dict/rec.weight_ih_l0", nlohmann::ordered_json::array()), "invalid_argument", "'rec.weight_ih_l0' is smaller than its shape 160 x 1" },
        { withValueAt ("/model_data/input_size", 2), "invalid_argument", "'rec.weight_ih_l0' is smaller than its shape 160 x 2" },
        { withLastDropped ("/state_dict/rec.weight_hh_l0/7", 1), "invalid_argument", "'rec.weight_hh_l0' is smaller than its shape 160 x 40" },
        { withLastDropped ("/state_dict/rec.bias_ih_l0", 1), "invalid_argument", "'rec.bias_ih_l0' is smaller than its shape 160" },
        { withLastDropped ("/state_dict/rec.bias_hh_l0", 30), "invalid_argument", "'rec.bias_hh_l0' is smaller than its shape 160" },
        { withLastDropped ("/state_dict/lin.weight", 1), "invalid_argument", "'lin.weight' is smaller than its shape 1 x 40" },
        { withLastDropped ("/state_dict/lin.weight/0", 1), "invalid_argument", "'lin.weight' is smaller than its shape 1 x 40" },
        { withLastDropped ("/state_dict/lin.bias", 1), "invalid_argument", "'lin.bias' is smaller than its shape 1" },
    };

    // message.find of an empty part returns 0, so the parse_error cases check only their kind.
    for (const auto& c : cases)
    {
        const auto [kind, message] = loadError (c.text);
        EXPECT_EQ (kind, c.kind) << c.text.substr (0, 120);
        EXPECT_NE (message.find (c.message), std::string::npos) << message;
    }
}

TEST (ModelLoader, AFaultyTextLeavesTheSlotAsItWas)
{
    // A three-input text without its second bias, and a two-input text whose dense row lost its
    // last element.
    auto withoutRecurrentBias = makeModelText (3, 9);
    withoutRecurrentBias["state_dict"].erase ("rec.bias_hh_l0");
    auto shortDenseWeights = makeModelText (2, 10);
    shortDenseWeights["state_dict"]["lin.weight"][0].erase (39);

    const std::string faults[] = {
        withoutRecurrentBias.dump(), // fails after the input and recurrent weights were read
        shortDenseWeights.dump(),
        validText().dump() + " x",
        withValueAt ("/state_dict/lin.bias/0", "x"),
    };

    // twin is loaded from the same text and serves as the model's unchanged copy.
    const auto loaded = makeModelText (1, 11);
    const auto twin = loadedModel (loaded);

    for (const auto& fault : faults)
    {
        SCOPED_TRACE (fault.substr (0, 80));
        auto model = loadedModel (loaded);
        // Running eight samples gives the model a non-zero state before the failing load, so a
        // reset on failure would show.
        model->process (std::vector<float> (8, 0.5f).data(), std::vector<float> (8).data(), 8);
        // twin is reset first because it ran in the previous iteration; after running the same
        // eight samples it holds what the model should still hold.
        twin->reset();
        twin->process (std::vector<float> (8, 0.5f).data(), std::vector<float> (8).data(), 8);

        // The faults target networks 2 and 3, yet after each throw the input size stays 1 and
        // those two networks stay empty.
        EXPECT_ANY_THROW (model->loadFromJson (toBlock (fault)));
        EXPECT_EQ (model->getInputSize(), 1);
        EXPECT_TRUE (sameNetwork (model->network1, twin->network1)); // weights and state
        EXPECT_TRUE (isZeroNetwork (model->network2));
        EXPECT_TRUE (isZeroNetwork (model->network3));
    }
}

//==============================================================================
TEST (ModelLoader, ReadsEveryCompiledInTextDirectlyAsTheDocumentDoes)
{
    // The network texts shipped under the source tree's resources/networks folder, searched
    // without subfolders.
    const auto folder = juce::File (KORVALUNE_SOURCE_DIR).getChildFile ("resources/networks");
    const auto files = folder.findChildFiles (juce::File::findFiles, false, "*.json");
    // Without files the loop would pass without checking anything.
    ASSERT_FALSE (files.isEmpty());

    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName());
        const auto text = file.loadFileAsString().toStdString();

        auto direct = std::make_unique<ModelWeights>();
        // Every shipped text must take the direct path, and must give the same bits as the
        // document's reading.
        ASSERT_TRUE (readModelTextDirectly (text.data(), text.size(), *direct));
        EXPECT_TRUE (sameBits (*direct, readByDocument (text)->weights));
    }
}

TEST (ModelLoader, DirectReadingConvertsEveryNumberAsTheDocumentDoes)
{
    // Doubles over a wide range of magnitudes, each written with a random number of digits,
    // in both exponent forms, and integers up to the 64-bit limits.
    std::mt19937_64 random (12);
    std::vector<std::string> numbers;

    // One number for each recurrent element, so that none repeats.
    while (numbers.size() < (size_t) (numRows * numUnits))
    {
        char written[64];
        const auto choice = random() % 4;

        if (choice == 3)
        {
            // A random 64-bit integer shifted right by 0 to 63 bits, so values of every width
            // appear.
            std::snprintf (written, sizeof (written), "%" PRId64, (std::int64_t) random() >> (random() % 64));
        }
        else
        {
            // Fifty-three random bits form a fraction below 1, which is then scaled by 2^-160 up
            // to 2^139.
            const auto magnitude = std::ldexp ((double) (random() >> 11) * 0x1.0p-53, (int) (random() % 300) - 160);
            const auto value = (random() & 1) ? -magnitude : magnitude;
            // A precision of 0 to 17 digits, in %g, %e or %E form.
            const auto digits = (int) (random() % 18);
            std::snprintf (written, sizeof (written), choice == 0 ? "%.*g" : (choice == 1 ? "%.*e" : "%.*E"), digits, value);
        }

        numbers.push_back (written);
    }

    const auto text = withRecurrentWeightsWritten (numbers);
    // The direct reader must accept every one of these spellings, not leave them to the document.
    EXPECT_TRUE (readsDirectly (text));
    expectSameReading (text);

    // Signed zeros, the ends of float's range and beyond, double-precision subnormals (which a
    // reading may leave to the document), integers that a float cannot hold.
    const char* const edges[] { "0", "-0", "0.0", "-0.0", "0e0", "-0E-0", "1E-45", "1e-46", "7e-46", "1.17549435e-38", "3.4028235e38", "3.4028236e38", "1e39", "-1e39", "1e-320", "4.9e-324", "1e-400", "9223372036854775807", "-9223372036854775808", "18446744073709551615", "16777217", "-16777217", "123456789012345678" };

    for (const auto* edge : edges)
    {
        SCOPED_TRACE (edge);
        // Each edge value fills the even columns and 0.25 the odd ones.
        expectSameReading (withRecurrentWeightsWritten ({ edge, "0.25" }));
    }
}

TEST (ModelLoader, DirectReadingLeavesToTheDocumentWhatItDoesNotReadItself)
{
    const auto valid = validText().dump();
    auto replaced = [&valid] (const std::string& from, const std::string& to)
    {
        auto text = valid;
        // Replaces only the first occurrence of from in the valid text.
        return text.replace (text.find (from), from.size(), to);
    };

    auto reordered = validText();
    // Moves state_dict to the front, puts input_size after the other model_data members and
    // inserts a nested "extra" member. The direct reader must still accept the text in this order.
    auto stateDict = reordered["state_dict"];
    reordered.erase ("state_dict");
    reordered["model_data"].erase ("input_size");
    reordered["extra"] = { { "nested", { 1, { { "a", nullptr } }, "s", true, false, -2.5e-3 } } };
    reordered["model_data"]["input_size"] = 1;
    auto stateFirst = nlohmann::ordered_json { { "state_dict", stateDict } };
    // update appends reordered's members after state_dict, keeping their order.
    stateFirst.update (reordered);

    auto larger = validText();

    // One extra column in every recurrent row: an excess of equal width that the direct reader
    // still handles.
    for (auto& row : larger["state_dict"]["rec.weight_hh_l0"])
        row.push_back (1.5f);

    auto unevenExcess = larger;
    // An extra row of a single element, an uneven excess that the direct reader leaves to the
    // document.
    unevenExcess["state_dict"]["rec.weight_hh_l0"].push_back ({ 1.0f });

    const struct
    {
        std::string text;
        bool direct; // read directly, or left to the document
    } cases[] = {
        // Plain forms
        { valid, true },
        { nlohmann::json::parse (valid).dump (2), true },
        { " \t\r\n" + valid + "\n", true },
        { stateFirst.dump(), true },
        { larger.dump(), true },
        { replaced ("\"input_size\":1", "\"input_size\":7"), true },
        { replaced ("\"input_size\":1", "\"input_size\":-4294967295"), true },
        { R"({"model_data": {"input_size": 0}, "state_dict": "anything"})", false },

        // Left to the document: it decides, and may accept
        { unevenExcess.dump(), false },
        { replaced ("\"input_size\":1", "\"input_size\":1.0"), false },
        { replaced ("\"input_size\":1", "\"input_size\":true"), false },
        { replaced ("\"input_size\":1", "\"input_size\":2, \"input_size\":1"), false },
        { replaced ("\"model_data\":{", "\"model_data\":{\"input_size\":3}, \"model_data\":{"), false },
        { replaced ("\"lin.bias\":[", "\"lin.bias\":[1], \"lin.bias\":["), false },
        { replaced ("\"rec.weight_ih_l0\"", "\"rec.weight_\\u0069h_l0\""), false },
        { replaced ("\"SimpleRNN\"", "\"Simple\\nRNN\""), false },
        { replaced ("\"SimpleRNN\"", "\"Simple\xc3\xa9RNN\""), false },
        { replaced ("\"lin.bias\":[", "\"lin.bias\":[true, "), false },
        { replaced ("\"lin.bias\":[", "\"lin.bias\":[99999999999999999999, "), false },
        { replaced ("\"lin.bias\":[", "\"lin.bias\":[1e400, "), false },
        { "\xef\xbb\xbf" + valid, false },
        { std::string (200, '[') + std::string (200, ']'), false },
        { replaced ("\"skip\":1", "\"skip\":" + std::string (100, '[') + std::string (100, ']')), false },

        // Faults: always the document's
        { valid.substr (0, valid.size() - 1), false },
        { valid + "x", false },
        { valid + std::string (1, '\0'), false },
        { replaced ("\"lin.bias\":[", "\"lin.bias\":[01, "), false },
        { replaced ("\"lin.bias\":[", "\"lin.bias\":[1., "), false },
        { replaced ("\"lin.bias\":[", "\"lin.bias\":[+1, "), false },
        { replaced ("\"lin.bias\":[", "\"lin.bias\":[.5, "), false },
        { replaced ("\"lin.bias\":[", "\"lin.bias\":[1e, "), false },
        { replaced ("\"lin.bias\":[", "\"lin.bias\":[,"), false },
        { replaced ("]}}", ",]}}"), false },
        { replaced ("\"skip\":1", "\"skip\":tru"), false },
        { replaced ("\"SimpleRNN\"", "\"Simple\\qRNN\""), false },
        { withoutTensor ("lin.weight"), false },
        { withLastDropped ("/state_dict/rec.weight_hh_l0/7", 1), false },
        { withValueAt ("/state_dict/rec.bias_ih_l0", 3), false },
        { withValueAt ("/model_data/input_size", 3), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text.substr (0, 100));

        // Whichever path the text takes, the reading below must match the document's, error
        // included.
        EXPECT_EQ (readsDirectly (c.text), c.direct);

        expectSameReading (c.text);
    }
}

TEST (ModelLoader, DirectReadingLeavesTheWeightsAloneWhenItDeclines)
{
    // A declined text leaves the weights alone, so the document's reading starts clean.
    auto weights = std::make_unique<ModelWeights>();
    // Sentinel values that a declined reading must not touch.
    weights->inputSize = 9;
    weights->denseBias = 3.0f;

    // The trailing bracket is found only after the whole valid text.
    const auto text = validText().dump() + "]";
    EXPECT_FALSE (readModelTextDirectly (text.data(), text.size(), *weights));
    EXPECT_EQ (weights->inputSize, 9);
    EXPECT_EQ (weights->denseBias, 3.0f);
    // The recurrent weights stay zero, so nothing was written before the reader declined.
    EXPECT_TRUE (allZero (weights->recurrentWeights));
}
