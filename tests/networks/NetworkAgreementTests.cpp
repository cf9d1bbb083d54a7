#include "ExpectedCatalogue.h"
#include "models/NeuralModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Type buttons A to E, then X, Y and Z for the buttons F, G and H.
const char* const typeNetworks[] = { "A_96", "B_96", "C_96", "D_96", "E_96", "X_96", "Y_96", "Z_96" };

juce::File sourceFile (const juce::String& relativePath)
{
    return juce::File (KORVALUNE_SOURCE_DIR).getChildFile (relativePath);
}

juce::MemoryBlock modelText (const juce::String& fileName)
{
    juce::MemoryBlock text;
    sourceFile ("resources/networks/" + fileName).loadFileAsData (text);
    return text;
}

// Little-endian float32 samples as the training tool writes them.
std::vector<float> samples (const juce::String& fileName)
{
    juce::MemoryBlock data;
    sourceFile ("tests/networks/data/" + fileName).loadFileAsData (data);
    std::vector<float> values (data.getSize() / sizeof (float));
    std::memcpy (values.data(), data.getData(), values.size() * sizeof (float));
    return values;
}

std::vector<juce::String> catalogue()
{
    std::vector<juce::String> names;

    for (const auto& entry : expectedCatalogue)
        names.push_back (entry.network);

    return names;
}

// The engine's tanh and sigmoid approximations (at most 1.4e-5 and 6.8e-6 from the exact
// functions) and its summation order differ from PyTorch's float32 LSTM, and the recurrence
// carries the difference on: over these 4096 samples the trained networks differ by at most about
// 1e-4. A wrong gate order or weight packing shows up as errors of 0.1 and more.
constexpr float absoluteTolerance = 1.0e-3f;
constexpr float relativeTolerance = 1.0e-3f;
} // namespace

//==============================================================================
class TypeNetworkAgreement : public ::testing::TestWithParam<const char*>
{
};

TEST_P (TypeNetworkAgreement, EngineMatchesTrainerOutput)
{
    const juce::String name (GetParam());
    const auto input = samples ("agreement_input.f32");
    const auto expected = samples (name + "_output.f32");
    ASSERT_GE (input.size(), 1000u);
    ASSERT_EQ (input.size(), expected.size());

    auto model = std::make_unique<NeuralModel>();
    model->loadFromJson (modelText (name + ".json"));
    model->reset();

    std::vector<float> output (input.size());
    model->process (input.data(), output.data(), (int) input.size());

    float worst = 0.0f;
    size_t worstIndex = 0;

    for (size_t i = 0; i < input.size(); ++i)
    {
        const auto excess = std::abs (output[i] - expected[i]) - relativeTolerance * std::abs (expected[i]);

        if (excess > worst || ! std::isfinite (output[i]))
        {
            worst = std::isfinite (output[i]) ? excess : INFINITY;
            worstIndex = i;
        }
    }

    EXPECT_LE (worst, absoluteTolerance) << "sample " << worstIndex << ": engine " << output[worstIndex]
                                         << ", trainer " << expected[worstIndex];
}

INSTANTIATE_TEST_SUITE_P (Types, TypeNetworkAgreement, ::testing::ValuesIn (typeNetworks), [] (const auto& param)
                          { return std::string (param.param); });

//==============================================================================
TEST (CompiledInNetworks, EveryTextLoadsAsOneInputNetworkThatChangesTheSignal)
{
    const float probe[] = { 0.0f, 0.5f, -0.5f, 1.0f };
    auto model = std::make_unique<NeuralModel>();

    for (const auto& name : catalogue())
    {
        SCOPED_TRACE (name.toStdString());
        const auto text = modelText (name + ".json");
        ASSERT_GT (text.getSize(), 100000u);

        model->loadFromJson (text);
        model->reset();
        EXPECT_EQ (model->getInputSize(), 1);

        float out[std::size (probe)];
        model->process (probe, out, (int) std::size (probe));

        // A trained network adds a correction; an unloaded one would hand the probe back unchanged.
        float change = 0.0f;
        for (size_t i = 0; i < std::size (probe); ++i)
        {
            ASSERT_TRUE (std::isfinite (out[i]));
            change = std::max (change, std::abs (out[i] - probe[i]));
        }

        EXPECT_GT (change, 1.0e-4f);
    }
}
