#include "TestNetworks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

using namespace testNetworks;

namespace
{
template <int numInputs>
std::unique_ptr<LstmLayer<numInputs>> randomLayer (std::uint32_t seed, float scale)
{
    Noise noise (seed);
    auto layer = std::make_unique<LstmLayer<numInputs>>();

    auto fill = [&] (float* values, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            values[i] = noise.next (scale);
    };

    fill (&layer->inputWeights[0][0][0], sizeof (layer->inputWeights) / sizeof (float));
    fill (&layer->recurrentWeights[0][0], sizeof (layer->recurrentWeights) / sizeof (float));
    fill (layer->gateBias, sizeof (layer->gateBias) / sizeof (float));

    for (int gate = 0; gate < lstmShape::numGates; ++gate)
        for (int u = 0; u < numUnits; ++u)
            layer->firstInputWeights[lstmShape::gateIndex (gate, u)] = layer->inputWeights[gate][0][u];

    return layer;
}

// The control values of the blocks (one pair a block), and the second network input they give
// per sample: for two inputs the ramp from the last value, for three inputs the values held.
struct ControlSchedule
{
    static constexpr int blockSize = 64;

    float value1 (int block) const { return 0.5f * (float) std::sin (0.7 * block); }
    float value2 (int block) const { return (float) (block % 3) * 0.25f; }

    float rampedValue (int block, int i) const
    {
        const auto last = block == 0 ? 0.0f : value1 (block - 1);
        const auto v = value1 (block);
        return v == last ? v : ((float) (i + 1) * ((v - last) / (float) blockSize)) + last;
    }
};
} // namespace

// The step tests run once for each input count.
template <typename InputCount>
class LstmStep : public testing::Test
{
public:
    static constexpr int numInputs = InputCount::value;
};

using InputCounts = testing::Types<std::integral_constant<int, 1>, std::integral_constant<int, 2>, std::integral_constant<int, 3>>;
TYPED_TEST_SUITE (LstmStep, InputCounts);

TYPED_TEST (LstmStep, ZeroWeightsGiveHalfGatesAndZeroState)
{
    LstmNetwork<TestFixture::numInputs> network;
    Noise noise (1);

    for (int step = 0; step < 8; ++step)
    {
        for (auto& lane : network.inputFrame)
            lane = noise.next (2.0f);

        ASSERT_EQ (network.step(), 0.0f);

        for (int u = 0; u < numUnits; ++u)
        {
            ASSERT_EQ (network.lstm.gateValues[lstmShape::gateIndex (lstmShape::forgetGate, u)], 0.5f);
            ASSERT_EQ (network.lstm.gateValues[lstmShape::gateIndex (lstmShape::inputGate, u)], 0.5f);
            ASSERT_EQ (network.lstm.gateValues[lstmShape::gateIndex (lstmShape::outputGate, u)], 0.5f);
            ASSERT_EQ (network.lstm.gateValues[lstmShape::gateIndex (lstmShape::candidateGate, u)], 0.0f);
            ASSERT_EQ (network.lstm.cellState[u], 0.0f);
            ASSERT_EQ (network.lstm.hiddenState[u], 0.0f);
        }
    }
}

// Loads a random network through the model text and runs it through the slot's block operation
// against the double-precision reference. A gate in the wrong block, a transposed matrix or a
// hidden state updated during its own step is off by far more than the tolerance; the fast
// approximations (errors up to 1.4e-5) stay well inside it.
TYPED_TEST (LstmStep, SlotOutputMatchesDoublePrecisionReference)
{
    constexpr int n = TestFixture::numInputs;
    constexpr double tolerance = 1.0e-4;
    constexpr int numBlocks = 64; // 4096 samples
    const ControlSchedule schedule;

    const auto text = makeModelText (n, 100 + n);
    auto model = loadedModel (text);
    PlainLstm<double> reference (text);

    auto signal = testSignal (numBlocks * ControlSchedule::blockSize, 7);
    std::vector<float> output (signal.size());
    double worst = 0.0, largest = 0.0;

    for (int block = 0; block < numBlocks; ++block)
    {
        const auto offset = (size_t) (block * ControlSchedule::blockSize);
        const auto* in = signal.data() + offset;
        auto* out = output.data() + offset;

        if constexpr (n == 1)
            model->process (in, out, ControlSchedule::blockSize);
        else if constexpr (n == 2)
            model->process (in, schedule.value1 (block), out, ControlSchedule::blockSize);
        else
            model->process (in, schedule.value1 (block), schedule.value2 (block), out, ControlSchedule::blockSize);

        for (int i = 0; i < ControlSchedule::blockSize; ++i)
        {
            std::vector<double> inputs { in[i] };

            if (n == 2)
                inputs.push_back (schedule.rampedValue (block, i));
            else if (n == 3)
                inputs = { in[i], schedule.value1 (block), schedule.value2 (block) };

            const auto expected = reference.step (inputs.data()) + (double) in[i];
            worst = std::max (worst, std::abs (expected - (double) out[i]));
            largest = std::max (largest, std::abs (expected - (double) in[i]));
        }
    }

    EXPECT_LE (worst, tolerance);
    EXPECT_GT (largest, 0.05) << "the network should change its input noticeably";
}

// Every wider step the processor has against the four-wide one, over ordinary weights and large
// ones that drive the activations into their limits, with occasional huge inputs.
TYPED_TEST (LstmStep, WiderStepsMatchFourWideBitForBit)
{
    constexpr int n = TestFixture::numInputs;

    const struct
    {
        int width;
        const char* instructionSet;
        void (LstmLayer<n>::*forward) (const float*) noexcept;
    } widths[] = {
        { 8, "AVX", &LstmLayer<n>::forwardEightWide },
        { 16, "AVX-512F", &LstmLayer<n>::forwardSixteenWide },
    };

    std::string notChecked; // widths this processor cannot run

    for (const auto& wide : widths)
    {
        if (stepWidth() < wide.width)
        {
            notChecked += std::to_string (wide.width) + "-wide (no " + wide.instructionSet + ") ";
            continue;
        }

        for (const float scale : { 0.4f, 60.0f })
        {
            SCOPED_TRACE (testing::Message() << wide.width << " wide, scale " << scale);

            auto four = randomLayer<n> (n, scale);
            auto other = std::make_unique<LstmLayer<n>> (*four);
            Noise noise (3);

            for (int step = 0; step < 2000; ++step)
            {
                alignas (16) float frame[4];

                for (auto& lane : frame)
                    lane = noise.next (step % 100 == 0 ? 1.0e6f : 1.0f);

                four->forwardFourWide (frame);
                ((*other).*wide.forward) (frame);
                ASSERT_TRUE (sameBits (*four, *other)) << "step " << step;
            }
        }
    }

    if (! notChecked.empty())
        GTEST_SKIP() << notChecked << "not checked: not available on this processor";
}

TYPED_TEST (LstmStep, UnusedFrameLanesDoNotAffectTheStep)
{
    constexpr int n = TestFixture::numInputs;

    auto clean = randomLayer<n> (10 + n, 0.5f);
    auto dirty = std::make_unique<LstmLayer<n>> (*clean);
    Noise noise (5);

    for (int step = 0; step < 50; ++step)
    {
        alignas (16) float cleanFrame[4] {};
        alignas (16) float dirtyFrame[4];

        for (int k = 0; k < 4; ++k)
            dirtyFrame[k] = cleanFrame[k] = k < n ? noise.next (1.0f) : 0.0f;

        for (int k = n; k < 4; ++k)
            dirtyFrame[k] = k % 2 == 0 ? std::numeric_limits<float>::quiet_NaN() : 1.0e30f;

        clean->forward (cleanFrame);
        dirty->forward (dirtyFrame);
        ASSERT_TRUE (sameBits (clean->hiddenState, dirty->hiddenState));
        ASSERT_TRUE (sameBits (clean->cellState, dirty->cellState));
    }
}

// Two layers with the same weights and their own states and inputs, stepped together at every
// width, against copies stepped one at a time at four wide: all bytes of both layers (state and
// scratch) after every step. Large weights and inputs reach the activations' limits.
TYPED_TEST (LstmStep, SharedStepOfTwoLayersMatchesTwoSingleStepsBitForBit)
{
    constexpr int n = TestFixture::numInputs;
    using Layer = LstmLayer<n>;

    const struct
    {
        int width;
        void (*forwardShared) (Layer&, const float*, Layer&, const float*) noexcept;
    } widths[] = {
        { 4, &Layer::forwardSharedFourWide },
        { 8, &Layer::forwardSharedEightWide },
        { 16, &Layer::forwardSharedSixteenWide },
        { stepWidth(), &Layer::forwardShared },
    };

    std::string notChecked; // widths this processor cannot run

    for (const auto& wide : widths)
    {
        if (stepWidth() < wide.width)
        {
            notChecked += std::to_string (wide.width) + "-wide ";
            continue;
        }

        for (const float scale : { 0.4f, 60.0f })
        {
            SCOPED_TRACE (testing::Message() << wide.width << " wide, scale " << scale);

            auto first = randomLayer<n> (20 + n, scale);
            auto second = std::make_unique<Layer> (*first);
            Noise noise (4);

            // Different states before the first shared step.
            for (int step = 0; step < 3; ++step)
            {
                alignas (16) float frame[4];

                for (auto& lane : frame)
                    lane = noise.next (1.0f);

                second->forwardFourWide (frame);
            }

            auto firstAlone = std::make_unique<Layer> (*first);
            auto secondAlone = std::make_unique<Layer> (*second);
            ASSERT_TRUE (first->hasSameWeights (*second));

            for (int step = 0; step < 1000; ++step)
            {
                alignas (16) float firstFrame[4], secondFrame[4];

                for (int k = 0; k < 4; ++k)
                {
                    firstFrame[k] = noise.next (step % 100 == 0 ? 1.0e6f : 1.0f);
                    secondFrame[k] = noise.next (step % 70 == 0 ? 1.0e6f : 1.0f);
                }

                firstAlone->forwardFourWide (firstFrame);
                secondAlone->forwardFourWide (secondFrame);
                wide.forwardShared (*first, firstFrame, *second, secondFrame);
                ASSERT_TRUE (sameBits (*first, *firstAlone)) << "first layer, step " << step;
                ASSERT_TRUE (sameBits (*second, *secondAlone)) << "second layer, step " << step;
            }
        }
    }

    if (! notChecked.empty())
        GTEST_SKIP() << notChecked << "not checked: not available on this processor";
}

TYPED_TEST (LstmStep, SameWeightsMeansEveryWeightAndBias)
{
    constexpr int n = TestFixture::numInputs;
    auto layer = randomLayer<n> (30 + n, 0.4f);
    layer->gateBias[lstmShape::gateIndex (1, 1)] = 0.0f;

    // State and scratch do not count.
    auto other = std::make_unique<LstmLayer<n>> (*layer);
    other->hiddenState[3] = 1.0f;
    other->cellState[39] = -1.0f;
    other->gateValues[lstmShape::gateIndex (2, 7)] = 0.25f;
    other->inputSums[0] = 2.0f;
    EXPECT_TRUE (layer->hasSameWeights (*other));

    // One bit of any weight or bias does; a negative zero differs from zero.
    const std::function<void (LstmLayer<n>&)> changes[] = {
        [] (auto& l)
        { l.recurrentWeights[39][159] = std::nextafter (l.recurrentWeights[39][159], 1.0f); },
        [] (auto& l)
        { l.recurrentWeights[0][0] = std::nextafter (l.recurrentWeights[0][0], 1.0f); },
        [] (auto& l)
        { l.inputWeights[1][n - 1][20] = -l.inputWeights[1][n - 1][20]; },
        [] (auto& l)
        { l.firstInputWeights[85] = std::nextafter (l.firstInputWeights[85], -1.0f); },
        [] (auto& l)
        { l.gateBias[48] = std::nextafter (l.gateBias[48], 1.0f); },
        [] (auto& l)
        { l.gateBias[lstmShape::gateIndex (1, 1)] = -0.0f; },
    };

    for (size_t c = 0; c < std::size (changes); ++c)
    {
        auto changed = std::make_unique<LstmLayer<n>> (*layer);
        changes[c](*changed);
        EXPECT_FALSE (layer->hasSameWeights (*changed)) << "change " << c;
    }
}

// The one-input block (overlapping neighbouring steps where the processor runs sixteen wide)
// against the sample loop on a copy, and the block of a pair of networks with the same LSTM
// weights against one block of each after the other: every output and every byte of the networks
// after blocks of many lengths, in place and not, with weights and inputs that reach the
// activations' limits. The pair's second network has a dense layer and a state of its own.
TEST (LstmNetwork, OneInputBlockMatchesTheSampleLoopBitForBit)
{
    for (const float scale : { 0.4f, 60.0f })
    {
        SCOPED_TRACE (testing::Message() << "scale " << scale);

        auto block = std::make_unique<LstmNetwork<1>>();
        block->lstm = *randomLayer<1> (40, scale);
        Noise noise (41);

        for (auto& w : block->dense.weights)
            w = noise.next (1.0f);

        block->dense.bias[0] = noise.next (1.0f);
        auto loop = std::make_unique<LstmNetwork<1>> (*block);

        auto first = std::make_unique<LstmNetwork<1>> (*block);
        auto second = std::make_unique<LstmNetwork<1>> (*block);

        for (auto& w : second->dense.weights)
            w = noise.next (1.0f);

        for (int u = 0; u < numUnits; ++u)
        {
            second->lstm.hiddenState[u] = noise.next (1.0f);
            second->lstm.cellState[u] = noise.next (2.0f);
        }

        auto firstAlone = std::make_unique<LstmNetwork<1>> (*first);
        auto secondAlone = std::make_unique<LstmNetwork<1>> (*second);

        std::vector<float> in (600), blockOut (600), loopOut (600);
        std::vector<float> in2 (600), firstOut (600), secondOut (600), firstAloneOut (600), secondAloneOut (600);

        for (const int length : { 1, 2, 3, 0, 16, 17, 64, 512, 1, 599, 5, 4, 33, 100, 0, 255 })
        {
            SCOPED_TRACE (testing::Message() << "block of " << length);

            for (int i = 0; i < length; ++i)
            {
                in[(size_t) i] = noise.next (i % 97 == 0 ? 1.0e6f : 1.0f);
                in2[(size_t) i] = noise.next (i % 89 == 5 ? 1.0e6f : 1.0f);
            }

            const bool inPlace = length % 2 == 1;
            blockOut = in;
            block->process (inPlace ? blockOut.data() : in.data(), blockOut.data(), length);

            for (int i = 0; i < length; ++i)
            {
                std::fill (std::begin (loop->inputFrame), std::end (loop->inputFrame), in[(size_t) i]);
                loopOut[(size_t) i] = loop->step() + in[(size_t) i];
            }

            ASSERT_EQ (std::memcmp (blockOut.data(), loopOut.data(), sizeof (float) * (size_t) length), 0);
            ASSERT_TRUE (sameNetwork (*block, *loop));

            firstOut = in;
            secondOut = in2;
            LstmNetwork<1>::processShared (*first, inPlace ? firstOut.data() : in.data(), firstOut.data(), *second, inPlace ? secondOut.data() : in2.data(), secondOut.data(), length);
            firstAlone->process (in.data(), firstAloneOut.data(), length);
            secondAlone->process (in2.data(), secondAloneOut.data(), length);

            ASSERT_EQ (std::memcmp (firstOut.data(), firstAloneOut.data(), sizeof (float) * (size_t) length), 0);
            ASSERT_EQ (std::memcmp (secondOut.data(), secondAloneOut.data(), sizeof (float) * (size_t) length), 0);
            ASSERT_TRUE (sameNetwork (*first, *firstAlone));
            ASSERT_TRUE (sameNetwork (*second, *secondAlone));
        }
    }
}

TEST (DenseLayer, SumsFourLanesThenReducesInItsOrder)
{
    DenseLayer dense;
    alignas (16) float hidden[numUnits];
    Noise noise (11);

    for (int trial = 0; trial < 100; ++trial)
    {
        for (int j = 0; j < numUnits; ++j)
        {
            hidden[j] = noise.next (1.0f);
            dense.weights[j] = noise.next (1000.0f);
        }

        dense.bias[0] = noise.next (1.0f);

        float lane[4] = {};

        for (int m = 0; m < numUnits / 4; ++m)
            for (int l = 0; l < 4; ++l)
                lane[l] = lane[l] + (hidden[4 * m + l] * dense.weights[4 * m + l]);

        const float expected = ((lane[1] + lane[3]) + (lane[0] + lane[2])) + dense.bias[0];
        ASSERT_EQ (dense.forward (hidden), expected);
    }

    // Lane sums 1e8, 1, -1e8, 1: only this reduction order keeps the two ones.
    std::fill (std::begin (dense.weights), std::end (dense.weights), 0.0f);
    std::fill (std::begin (hidden), std::end (hidden), 1.0f);
    dense.weights[0] = 1.0e8f;
    dense.weights[1] = 1.0f;
    dense.weights[2] = -1.0e8f;
    dense.weights[3] = 1.0f;
    dense.bias[0] = 0.5f;
    EXPECT_EQ (dense.forward (hidden), 2.5f);
}

// The input is any caller's array of floats: at every offset from a 16-byte boundary the same
// bits as from an aligned copy.
TEST (DenseLayer, ReadsItsInputAtAnyAlignment)
{
    DenseLayer dense;
    alignas (16) float aligned[numUnits];
    alignas (16) float shifted[numUnits + 3];
    Noise noise (12);

    for (int j = 0; j < numUnits; ++j)
    {
        aligned[j] = noise.next (1.0f);
        dense.weights[j] = noise.next (1.0f);
    }

    dense.bias[0] = noise.next (1.0f);
    const auto expected = dense.forward (aligned);

    for (int offset = 1; offset < 4; ++offset)
    {
        std::copy (std::begin (aligned), std::end (aligned), shifted + offset);
        EXPECT_TRUE (sameBits (dense.forward (shifted + offset), expected)) << "offset " << offset << " floats";
    }
}
