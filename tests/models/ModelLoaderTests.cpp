#include "TestNetworks.h"

#include "models/ModelLoader.h"

#include <gtest/gtest.h>

#include <limits>
#include <regex>

using namespace testNetworks;

namespace
{
    // Which row block of the text feeds each gate of the layer.
    const struct
    {
        lstmShape::Gate gate;
        int textBlock;
    } gateBlocks[] = {
        { lstmShape::inputGate, 0 },
        { lstmShape::forgetGate, 1 },
        { lstmShape::candidateGate, 2 },
        { lstmShape::outputGate, 3 },
    };

    // Every element tells where it stands in the text.
    float ihValue (int row, int k) { return (float) (row * 4 + k + 1); }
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
                const int row = 40 * entry.textBlock + u;

                for (int k = 0; k < n; ++k)
                    ASSERT_EQ (layer.inputWeights[entry.gate][k][u], ihValue (row, k));

                ASSERT_EQ (layer.firstInputWeights[entry.gate][u], ihValue (row, 0));
                ASSERT_EQ (layer.gateBias[entry.gate][u], biasValue (row) + 0.5f);

                for (int j = 0; j < numUnits; ++j)
                    ASSERT_EQ (layer.recurrentWeights[entry.gate][j][u], hhValue (row, j));
            }
        }

        for (int j = 0; j < numUnits; ++j)
            ASSERT_EQ (dense.weights[j], (float) (30000 + j));

        EXPECT_EQ (dense.bias[0], 7.0f);
        EXPECT_EQ (dense.bias[1], 0.0f);
        EXPECT_TRUE (allZero (layer.hiddenState));
        EXPECT_TRUE (allZero (layer.cellState));
    }

    // The number of the network holding weights (0: none).
    int loadedNetwork (const NeuralModel& model)
    {
        const bool loaded[] = { ! allZero (model.network1), ! allZero (model.network2), ! allZero (model.network3) };
        int found = 0;

        for (int i = 0; i < 3; ++i)
            if (loaded[i])
                found = found == 0 ? i + 1 : -1;

        return found;
    }

    template <typename F>
    std::string edited (int inputSize, F&& edit)
    {
        auto text = makeModelText (inputSize, 2);
        edit (text);
        return text.dump();
    }

    std::string withoutTensor (const char* name)
    {
        return edited (1, [&] (auto& text) { text["state_dict"].erase (name); });
    }

    std::string withRowsDropped (const char* name, size_t count)
    {
        return edited (1, [&] (auto& text)
        {
            auto& tensor = text["state_dict"][name];
            tensor.erase (tensor.end() - (std::ptrdiff_t) count, tensor.end());
        });
    }

    // The kind of exception a load throws, with its message (empty kind: no exception).
    std::pair<std::string, std::string> loadError (const std::string& text)
    {
        NeuralModel model;

        try
        {
            model.loadFromJson (toBlock (text));
        }
        catch (const nlohmann::json::parse_error& e) { return { "parse_error." + std::to_string (e.id), e.what() }; }
        catch (const nlohmann::json::type_error& e) { return { "type_error." + std::to_string (e.id), e.what() }; }
        catch (const nlohmann::json::out_of_range& e) { return { "out_of_range." + std::to_string (e.id), e.what() }; }
        catch (const std::invalid_argument& e) { return { "invalid_argument", e.what() }; }

        return {};
    }
}

TEST (ModelLoader, PlacesEveryTensorElementByGateUnitAndInput)
{
    expectPlacedByPosition<1> (*loadedModel (positionText (1)));
    expectPlacedByPosition<2> (*loadedModel (positionText (2)));
    expectPlacedByPosition<3> (*loadedModel (positionText (3)));
}

TEST (ModelLoader, TransposeWeights)
{
    EXPECT_EQ (transposeWeights ({ { 1, 2, 3 }, { 4, 5, 6 } }), (WeightMatrix { { 1, 4 }, { 2, 5 }, { 3, 6 } }));
    EXPECT_EQ (transposeWeights ({ { 1 }, { 2, 9 } }), (WeightMatrix { { 1, 2 } })); // columns follow the first row
    EXPECT_TRUE (transposeWeights ({}).empty());
    EXPECT_THROW (transposeWeights ({ { 1, 2 }, { 3 } }), std::invalid_argument);
}

TEST (ModelLoader, BiasesAreSummedInSinglePrecision)
{
    // 2^-24 + 2^-48 becomes 2^-24 as a float, and 1 + 2^-24 rounds to 1; summed in double first,
    // the result would round up to 1 + 2^-23.
    auto text = makeModelText (1, 4);
    text["state_dict"]["rec.bias_ih_l0"][40] = 1.0;
    text["state_dict"]["rec.bias_hh_l0"][40] = 0x1.000001p-24;

    EXPECT_EQ (loadedModel (text)->network1.lstm.gateBias[lstmShape::forgetGate][0], 1.0f);
    EXPECT_NE ((float) (1.0 + 0x1.000001p-24), 1.0f);
}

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
        { 4294967297ull, 1, 1, 1 },      // integers keep their low 32 bits
        { -4294967293ll, 3, 3, 3 },
        { 1.0e20, 0, limits::max(), 0 }, // saturated instead of an undefined conversion
        { -1.0e20, 0, limits::min(), 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.inputSize.dump());
        auto text = c.tensorsFor == 0 ? makeHeaderOnly (c.inputSize) : makeModelText (c.tensorsFor, 3);
        text["model_data"]["input_size"] = c.inputSize;

        NeuralModel model;
        ASSERT_NO_THROW (model.loadFromJson (toBlock (text)));
        EXPECT_EQ (model.getInputSize(), c.stored);
        EXPECT_EQ (loadedNetwork (model), c.loaded);
    }
}

TEST (ModelLoader, IgnoresOtherModelDataMembers)
{
    auto text = makeModelText (1, 5);
    auto plain = loadedModel (text);

    text["model_data"]["hidden_size"] = 64;
    text["model_data"]["num_layers"] = "three";
    text["model_data"].erase ("unit_type");
    text["model_data"].erase ("model");

    EXPECT_TRUE (sameBits (loadedModel (text)->network1, plain->network1));
}

TEST (ModelLoader, MemberOrderSpacingAndNumberFormDoNotChangeTheWeights)
{
    const auto text = makeModelText (2, 6);

    // Sorted members, indented, every fraction written with an exponent ("0.25" as "0.25E+0").
    const auto sorted = nlohmann::json::parse (text.dump()).dump (4);
    const auto rewritten = std::regex_replace (sorted, std::regex ("(-?[0-9]+\\.[0-9]+)(?![0-9eE])"), "$1E+0");
    ASSERT_NE (rewritten.find ("E+0"), std::string::npos);

    NeuralModel model;
    model.loadFromJson (toBlock (rewritten));
    EXPECT_TRUE (sameBits (model.network2, loadedModel (text)->network2));
}

TEST (ModelLoader, IgnoresTheExcessOfLargerTensors)
{
    const auto text = makeModelText (2, 7);
    auto larger = text;

    for (auto& [name, tensor] : larger["state_dict"].items())
    {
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

    EXPECT_TRUE (sameBits (loadedModel (larger)->network2, loadedModel (text)->network2));
}

TEST (ModelLoader, ReportsEachFaultWithItsKindAndTheNameInvolved)
{
    const auto valid = makeModelText (1, 8).dump();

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
        { edited (1, [] (auto& t) { t["state_dict"]["rec.bias_ih_l0"] = 3; }), "type_error.302", "type must be array, but is number" },
        { edited (1, [] (auto& t) { t["state_dict"]["rec.weight_hh_l0"][5] = "x"; }), "type_error.302", "type must be array, but is string" },
        { edited (1, [] (auto& t) { t["state_dict"]["lin.weight"][0][3] = "x"; }), "type_error.302", "type must be number, but is string" },

        // Tensors smaller than their shape
        { withRowsDropped ("rec.weight_ih_l0", 1), "invalid_argument", "'rec.weight_ih_l0' is smaller than its shape 160 x 1" },
        { edited (1, [] (auto& t) { t["state_dict"]["rec.weight_ih_l0"] = nlohmann::ordered_json::array(); }), "invalid_argument", "'rec.weight_ih_l0'" },
        { edited (1, [] (auto& t) { t["model_data"]["input_size"] = 2; }), "invalid_argument", "'rec.weight_ih_l0' is smaller than its shape 160 x 2" },
        { edited (1, [] (auto& t) { t["state_dict"]["rec.weight_hh_l0"][7].erase (0); }), "invalid_argument", "'rec.weight_hh_l0' is smaller than its shape 160 x 40" },
        { withRowsDropped ("rec.bias_ih_l0", 1), "invalid_argument", "'rec.bias_ih_l0' is smaller than its shape 160" },
        { withRowsDropped ("rec.bias_hh_l0", 30), "invalid_argument", "'rec.bias_hh_l0' is smaller than its shape 160" },
        { withRowsDropped ("lin.weight", 1), "invalid_argument", "'lin.weight' is smaller than its shape 1 x 40" },
        { edited (1, [] (auto& t) { t["state_dict"]["lin.weight"][0].erase (39); }), "invalid_argument", "'lin.weight' is smaller than its shape 1 x 40" },
        { withRowsDropped ("lin.bias", 1), "invalid_argument", "'lin.bias' is smaller than its shape 1" },
    };

    for (const auto& c : cases)
    {
        const auto [kind, message] = loadError (c.text);
        EXPECT_EQ (kind, c.kind) << c.text.substr (0, 120);
        EXPECT_NE (message.find (c.message), std::string::npos) << message;
    }
}

TEST (ModelLoader, KeepsWhatWasPlacedBeforeAFault)
{
    auto text = makeModelText (3, 9);
    text["state_dict"].erase ("rec.bias_hh_l0");

    NeuralModel model;
    EXPECT_THROW (model.loadFromJson (toBlock (text)), nlohmann::json::out_of_range);
    EXPECT_EQ (model.getInputSize(), 3);
    EXPECT_FALSE (allZero (model.network3.lstm.recurrentWeights));
    EXPECT_TRUE (allZero (model.network3.lstm.gateBias));
    EXPECT_TRUE (allZero (model.network3.dense));
}
