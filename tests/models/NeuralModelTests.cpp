/*
 * Checks NeuralModel, which holds three networks (network1, network2, network3) and an input size,
 * through its process overloads, processPair, reset, hasFiniteState and loadFromJson, and by
 * reading its members directly. Each test builds models from generated model text with the
 * TestNetworks helpers. Most tests compare outputs and states bit for bit against a twin model
 * stepped by hand, a model run alone, or a snapshot taken before the call. The helpers run,
 * inputCountOf, snapshot and bitsOf let one loop cover all three overloads and compare floats by
 * their bits. Within each test, weights are loaded before processing, and snapshots are taken only
 * after processing has moved the states away from zero.
 */
#include "TestNetworks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

using namespace testNetworks;

namespace
{
// Used as samples and as conditioning values to test pass-through and whether the recurrent state
// gets poisoned.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// The three block operations behind one signature; control values as the tests choose them.
enum class Operation
{
    oneInput,
    twoInputs,
    threeInputs
};

// Most tests loop over this array, so each check covers all three overloads.
const Operation allOperations[] = { Operation::oneInput, Operation::twoInputs, Operation::threeInputs };

// The two-input overload gets value as its conditioning value, and the three-input overload gets
// value and its negation. The one-input overload ignores value.
void run (NeuralModel& model, Operation operation, const float* in, float* out, int numSamples, float value = 0.3f)
{
    switch (operation)
    {
        case Operation::oneInput:
            model.process (in, out, numSamples);
            break;
        case Operation::twoInputs:
            model.process (in, value, out, numSamples);
            break;
        case Operation::threeInputs:
            model.process (in, value, -value, out, numSamples);
            break;
    }
}

// Depends on the order of the enumerators: oneInput is 0 and gives 1, twoInputs gives 2,
// threeInputs gives 3. Reordering them would change the model text sizes and the trace labels that
// use this.
int inputCountOf (Operation operation) { return (int) operation + 1; }

// Returns false at the first hidden-state or cell-state entry, up to numUnits, that is NaN or
// infinite. The weights are not checked.
template <int n>
bool stateIsFinite (const LstmNetwork<n>& network)
{
    for (int u = 0; u < numUnits; ++u)
        if (! std::isfinite (network.lstm.hiddenState[u]) || ! std::isfinite (network.lstm.cellState[u]))
            return false;

    return true;
}

// A copy of the three networks and the last conditioning value, taken before a call so a test can
// tell which parts that call left alone.
struct Snapshot
{
    LstmNetwork<1> network1;
    LstmNetwork<2> network2;
    LstmNetwork<3> network3;
    float lastConditioningValue;
};

std::unique_ptr<Snapshot> snapshot (const NeuralModel& model)
{
    return std::make_unique<Snapshot> (Snapshot { model.network1, model.network2, model.network3, model.lastConditioningValue });
}

// memcpy gives the exact bit pattern. EXPECT_EQ on floats counts -0 as equal to 0 and NaN as
// unequal to itself. Comparing bits tells the zeros apart and matches identical NaNs.
std::uint32_t bitsOf (float x)
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    return bits;
}
} // namespace

TEST (NeuralModel, StartsWithInputSizeOneAndEverythingZeroWhereverItIsMade)
{
    // Memory for one slot, every byte set to fill before the slot is made in it.
    struct SlotMemory
    {
        // Writes the fill into every byte of the slot, so any field the constructor leaves
        // unwritten keeps the fill pattern and fails a zero check.
        explicit SlotMemory (unsigned char fill) { std::memset (bytes, fill, sizeof (NeuralModel)); }
        // Frees with the aligned delete that matches the aligned new below. The loop has already
        // called the model's destructor by the time this runs.
        ~SlotMemory() { ::operator delete (bytes, std::align_val_t { alignof (NeuralModel) }); }

        // Allocated with NeuralModel's own alignment, so the placement new below lands on a
        // correctly aligned address.
        void* const bytes = ::operator new (sizeof (NeuralModel), std::align_val_t { alignof (NeuralModel) });
    };

    const struct
    {
        const char* where;
        unsigned char fill;
        // When true, the test uses the inZeroedMemory constructor. That case gives it only memory
        // already filled with zeros.
        bool zeroedConstructor;
    } cases[] = {
        { "memory written with 0xff (NaN) bytes", 0xff, false },
        { "memory written with 0x5a bytes", 0x5a, false },
        { "zeroed memory, the constructor that writes nothing", 0x00, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.where);
        SlotMemory memory (c.fill);
        auto* model = c.zeroedConstructor ? new (memory.bytes) NeuralModel (inZeroedMemory) : new (memory.bytes) NeuralModel();

        EXPECT_EQ (model->getInputSize(), 1);
        // Compared by bits, so a -0.0f or leftover fill bytes also fail.
        EXPECT_EQ (bitsOf (model->lastConditioningValue), 0u);
        EXPECT_EQ (bitsOf (model->conditioningStep), 0u);
        EXPECT_FALSE (model->conditioningRamp);
        EXPECT_TRUE (isZeroNetwork (model->network1));
        EXPECT_TRUE (isZeroNetwork (model->network2));
        EXPECT_TRUE (isZeroNetwork (model->network3));
        EXPECT_TRUE (allZero (model->inputs2));
        EXPECT_TRUE (allZero (model->inputs3));
        // The model was built with placement new, so its destructor is called by hand before
        // SlotMemory frees the bytes.
        model->~NeuralModel();
    }

    // Also checks an ordinary heap allocation.
    const auto onTheHeap = std::make_unique<NeuralModel>();
    EXPECT_EQ (onTheHeap->getInputSize(), 1);
    EXPECT_TRUE (isZeroNetwork (onTheHeap->network1));
}

TEST (NeuralModel, UnloadedSlotPassesEverySampleThrough)
{
    // Covers both zeros, a subnormal, a large finite value, both infinities and NaN. Each is
    // checked by its bits, so the subnormal must come out unchanged.
    const float samples[] = { 0.25f, -0.0f, 0.0f, 1.0e-40f, -3.0f, 1.0e30f, infinity, 0.5f, -infinity, notANumber, 0.125f };
    constexpr int numSamples = (int) std::size (samples);

    for (const auto operation : allOperations)
    {
        SCOPED_TRACE (inputCountOf (operation));
        const auto model = std::make_unique<NeuralModel>();
        float out[numSamples];
        run (*model, operation, samples, out, numSamples);

        for (int i = 0; i < numSamples; ++i)
        {
            // A NaN input is only required to come out as NaN. For -0.0f, samples[i] == 0.0f is
            // true, so the expected value becomes +0.0f. Every other sample must keep its exact
            // bits.
            if (std::isnan (samples[i]))
                EXPECT_TRUE (std::isnan (out[i]));
            else // a negative zero comes out positive
                EXPECT_EQ (bitsOf (out[i]), bitsOf (samples[i] == 0.0f ? 0.0f : samples[i])) << samples[i];
        }
    }
}

TEST (NeuralModel, EmptyOrNegativeBlocksWriteNothing)
{
    for (const auto operation : allOperations)
    {
        for (const int numSamples : { 0, -1, -512 })
        {
            SCOPED_TRACE (testing::Message() << inputCountOf (operation) << " inputs, " << numSamples << " samples");
            // The model is loaded, so it is the block length, and not pass-through, that keeps the
            // output untouched.
            auto model = loadedModel (makeModelText (inputCountOf (operation), 20));
            const float in[2] = { 0.5f, 0.5f };
            // Sentinel values that any write would change.
            float out[2] = { 7.0f, 7.0f };

            run (*model, operation, in, out, numSamples, 0.4f);
            EXPECT_EQ (out[0], 7.0f);
            EXPECT_EQ (out[1], 7.0f);

            // Only the two-input overload takes a conditioning value, so only its bookkeeping is
            // checked.
            if (operation == Operation::twoInputs)
            {
                // The value still counts as reached: the next block with it does not ramp.
                EXPECT_EQ (model->lastConditioningValue, 0.4f);
                model->process (in, 0.4f, out, 2);
                EXPECT_FALSE (model->conditioningRamp);
            }
        }
    }
}

TEST (NeuralModel, ConditioningValueRampsOverTheBlockFromTheLastValue)
{
    // Each block's second inputs, checked by stepping a twin network with them.
    const struct
    {
        float value;
        int numSamples;
    } blocks[] = { { 0.7f, 4 }, { 0.7f, 4 }, { 0.1f, 3 }, { -0.25f, 5 }, { -0.25f, 1 }, { 0.9f, 7 } };

    const auto text = makeModelText (2, 21);
    auto model = loadedModel (text);
    auto twin = loadedModel (text);
    const auto signal = testSignal (64, 22);
    // Holds the previous block's value. It starts at 0, which matches a fresh model's
    // lastConditioningValue.
    auto last = 0.0f;
    size_t position = 0;

    for (const auto& block : blocks)
    {
        SCOPED_TRACE (testing::Message() << block.value << " over " << block.numSamples);
        float out[8];
        model->process (signal.data() + position, block.value, out, block.numSamples);
        // The ramp flag must be set exactly when the value differs from the previous block's
        // value.
        EXPECT_EQ (model->conditioningRamp, block.value != last);

        for (int i = 0; i < block.numSamples; ++i)
        {
            const auto x = signal[position + (size_t) i];
            // Example, third block: last 0.7, value 0.1, 3 samples. The step is -0.2 and the
            // inputs are about 0.5, 0.3 and 0.1, so the last sample reaches the value. When the
            // value is unchanged, every sample gets it as is.
            const auto step = (block.value - last) / (float) block.numSamples;
            const auto r = block.value != last ? ((float) (i + 1) * step) + last : block.value;

            // The twin's input frame is filled by hand and stepped once. The model's output must
            // equal that network output plus the dry sample.
            twin->network2.inputFrame[0] = x;
            twin->network2.inputFrame[1] = r;
            // Uses ASSERT because one mismatch leaves the two states out of step for every later
            // sample.
            ASSERT_EQ (bitsOf (out[i]), bitsOf (twin->network2.step() + x)) << "sample " << i;
        }

        position += (size_t) block.numSamples;
        last = block.value;
    }

    // After all 24 samples, the two networks must match in every part.
    EXPECT_TRUE (sameNetwork (model->network2, twin->network2));
    EXPECT_EQ (model->lastConditioningValue, 0.9f);
}

TEST (NeuralModel, FirstRampFromZeroReachesTheValueOnTheLastSample)
{
    const auto text = makeModelText (2, 23);
    auto model = loadedModel (text);
    auto twin = loadedModel (text);
    const float in[4] = { 0.1f, -0.2f, 0.3f, -0.4f };
    // The step is 0.7 / 4 = 0.175 per sample, counted up from a lastConditioningValue of zero.
    const float ramp[4] = { 0.175f, 0.35f, 0.525f, 0.7f };
    float out[4];

    model->process (in, 0.7f, out, 4);

    for (int i = 0; i < 4; ++i)
    {
        // Uses the model's own stored step, so this also checks that the step equals 0.7 / 4.
        const auto r = (float) (i + 1) * model->conditioningStep;
        EXPECT_FLOAT_EQ (r, ramp[i]);
        twin->network2.inputFrame[0] = in[i];
        twin->network2.inputFrame[1] = r;
        EXPECT_EQ (bitsOf (out[i]), bitsOf (twin->network2.step() + in[i]));
    }

    // After the block, the conditioning entry of inputs2 holds the target value itself.
    EXPECT_EQ (model->inputs2[1], 0.7f);
}

TEST (NeuralModel, AnyDifferenceIncludingNaNStartsARamp)
{
    const struct
    {
        float last, value;
        bool ramps;
    } cases[] = {
        { 0.0f, 0.0f, false },
        { 0.0f, -0.0f, false },
        { 0.7f, 0.7f, false },
        { 0.0f, 0.7f, true },
        { 0.7f, 0.70000005f, true },
        { 0.0f, notANumber, true },
        { notANumber, notANumber, true },
        { notANumber, 0.5f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.last << " -> " << c.value);
        const auto model = std::make_unique<NeuralModel>();
        // Set directly to stand for the value of a previous block.
        model->lastConditioningValue = c.last;
        const float in[2] = { 0.1f, 0.2f };
        float out[2];

        model->process (in, c.value, out, 2);
        EXPECT_EQ (model->conditioningRamp, c.ramps);
        EXPECT_EQ (bitsOf (model->lastConditioningValue), bitsOf (c.value));
    }
}

TEST (NeuralModel, InPlaceProcessingMatchesSeparateBuffers)
{
    for (const auto operation : allOperations)
    {
        SCOPED_TRACE (inputCountOf (operation));
        const auto text = makeModelText (inputCountOf (operation), 24);
        auto inPlace = loadedModel (text);
        auto separate = loadedModel (text);

        const auto in = testSignal (300, 25);
        // A copy of the input, processed in place.
        auto buffer = in;
        std::vector<float> out (in.size());

        // Three blocks of 100 samples, with conditioning values 0, 0.1 and 0.2, so the two- and
        // three-input runs also ramp across block edges.
        for (size_t start = 0; start < in.size(); start += 100)
        {
            run (*inPlace, operation, buffer.data() + start, buffer.data() + start, 100, (float) start * 0.001f);
            run (*separate, operation, in.data() + start, out.data() + start, 100, (float) start * 0.001f);
        }

        EXPECT_EQ (buffer, out);
        // Compared against a signal regenerated from the same arguments.
        EXPECT_EQ (in, testSignal (300, 25)) << "the input of the separate run was written";
    }
}

TEST (NeuralModel, ResetClearsTheStateOfTheNetworkItsInputSizeRuns)
{
    const struct
    {
        nlohmann::ordered_json lastText;
        int cleared; // 1: network1, 2: network2
    } cases[] = {
        { makeModelText (1, 31), 1 },
        { makeModelText (2, 32), 2 },
        { makeModelText (3, 33), 2 }, // network3 is never reset
        { makeHeaderOnly (5), 2 },
        { makeHeaderOnly (0), 2 },
    };

    // Loads sizes 1, 2 and 3, then lastText. The expected cleared network is network1 after a
    // size-one text and network2 in every other case, including the header-only texts of sizes 5
    // and 0.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.lastText["model_data"]["input_size"].dump());
        auto model = std::make_unique<NeuralModel>();

        for (const int n : { 1, 2, 3 })
            model->loadFromJson (toBlock (makeModelText (n, 30 + (std::uint32_t) n)));

        model->loadFromJson (toBlock (c.lastText));

        const auto in = testSignal (64, 34);
        std::vector<float> out (in.size());

        // Runs every overload, so all three networks hold nonzero state before the snapshot.
        for (const auto operation : allOperations)
            run (*model, operation, in.data(), out.data(), 64);

        const auto before = snapshot (*model);

        model->reset();

        // A cleared network must have zero hidden and cell states. Any other network must match
        // the snapshot in full.
        auto expectState = [] (const auto& now, const auto& then, bool cleared)
        {
            EXPECT_EQ (allZero (now.lstm.hiddenState), cleared);
            EXPECT_EQ (allZero (now.lstm.cellState), cleared);

            if (! cleared)
            {
                EXPECT_TRUE (sameNetwork (now, then));
            }
        };

        EXPECT_TRUE (model->hasFiniteState());

        // The state that reset () clears is the state that hasFiniteState () checks.
        auto& runState = c.cleared == 1 ? model->network1.lstm.cellState : model->network2.lstm.cellState;
        runState[7] = std::numeric_limits<float>::quiet_NaN();
        EXPECT_FALSE (model->hasFiniteState());
        // Network3 is never cleared. hasFiniteState still reads true after reset, which shows that
        // the check ignores network3.
        model->network3.lstm.hiddenState[3] = std::numeric_limits<float>::infinity();
        model->reset();
        EXPECT_TRUE (model->hasFiniteState());
        // Restores the snapshot value so the comparison below holds.
        model->network3.lstm.hiddenState[3] = before->network3.lstm.hiddenState[3];

        expectState (model->network1, before->network1, c.cleared == 1);
        expectState (model->network2, before->network2, c.cleared == 2);
        expectState (model->network3, before->network3, false);

        // Reset must leave the weights and the conditioning value as they were.
        EXPECT_TRUE (sameBits (model->network1.lstm.recurrentWeights, before->network1.lstm.recurrentWeights));
        EXPECT_TRUE (sameBits (model->network2.dense, before->network2.dense));
        EXPECT_EQ (model->lastConditioningValue, before->lastConditioningValue);
    }
}

TEST (NeuralModel, FiniteStateCheckSeesEveryNonFiniteValueAndOnlyThose)
{
    constexpr auto inf = std::numeric_limits<float>::infinity();
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto largest = std::numeric_limits<float>::max();
    constexpr auto tiniest = std::numeric_limits<float>::denorm_min();

    const struct
    {
        float value;
        // Includes a negative NaN, the largest float and the smallest subnormal. The finite values
        // must not trip the check.
        bool finite;
    } cases[] { { inf, false }, { -inf, false }, { nan, false }, { -nan, false }, { largest, true }, { -largest, true }, { tiniest, true }, { -0.0f, true } };

    // A fresh model has input size 1, so only network1's states are written.
    auto model = std::make_unique<NeuralModel>();

    for (const auto& c : cases)
    {
        for (auto* values : { model->network1.lstm.hiddenState, model->network1.lstm.cellState })
        {
            // Tests the first, an inner and the last index. Each value is written and then set
            // back to zero, so only one bad value is present at a time.
            for (const int index : { 0, 17, lstmShape::numUnits - 1 })
            {
                values[index] = c.value;
                EXPECT_EQ (model->hasFiniteState(), c.finite) << c.value << " at " << index;
                values[index] = 0.0f;
            }
        }
    }
}

TEST (NeuralModel, LoadingLeavesStatesAndTheOtherNetworks)
{
    auto model = loadedModel (makeModelText (1, 40));
    // After the size-two text, getInputSize is 2.
    model->loadFromJson (toBlock (makeModelText (2, 41)));

    const auto in = testSignal (64, 42);
    std::vector<float> out (in.size());
    // Runs both overloads, so network1 and network2 hold state before the snapshot.
    model->process (in.data(), out.data(), 64);
    model->process (in.data(), 0.6f, out.data(), 64);

    const auto before = snapshot (*model);

    // Other weights for the same input size.
    const auto other = makeModelText (2, 43);
    model->loadFromJson (toBlock (other));

    EXPECT_TRUE (sameNetwork (model->network1, before->network1));
    EXPECT_TRUE (sameBits (model->network2.lstm.hiddenState, before->network2.lstm.hiddenState));
    EXPECT_TRUE (sameBits (model->network2.lstm.cellState, before->network2.lstm.cellState));
    // The new weights must match those of a model freshly loaded from the same text.
    EXPECT_TRUE (sameBits (model->network2.lstm.recurrentWeights, loadedModel (other)->network2.lstm.recurrentWeights));
    // The value set by the two-input block above survives the load.
    EXPECT_EQ (model->lastConditioningValue, 0.6f);
    EXPECT_EQ (model->getInputSize(), 2);
}

// A NaN or infinite sample, or inputs and weights large enough to overflow the approximations,
// must not leave NaN in the recurrent state: the following samples come out finite.
TEST (NeuralModel, NonFiniteOrHugeInputsDoNotPoisonTheState)
{
    for (const auto operation : allOperations)
    {
        // At a weight scale of 500, the activations become large enough to overflow the
        // approximations.
        for (const float scale : { 0.4f, 500.0f })
        {
            SCOPED_TRACE (testing::Message() << inputCountOf (operation) << " inputs, weight scale " << scale);
            auto model = loadedModel (makeModelText (inputCountOf (operation), 50, scale));

            auto signal = testSignal (256, 51);
            signal[10] = notANumber;
            signal[11] = infinity;
            signal[12] = -infinity;
            signal[13] = 3.0e38f;
            // Processes the first 128 samples in place, including the bad samples at 10 to 13. The
            // two-input overload gets NaN conditioning, the three-input one gets 1e30 and -1e30,
            // and the one-input one ignores the value.
            run (*model, operation, signal.data(), signal.data(), 128, operation == Operation::twoInputs ? notANumber : 1.0e30f);

            EXPECT_TRUE (stateIsFinite (model->network1));
            EXPECT_TRUE (stateIsFinite (model->network2));
            EXPECT_TRUE (stateIsFinite (model->network3));

            // The clean second half, with conditioning 0.5, must give finite output on every
            // sample.
            run (*model, operation, signal.data() + 128, signal.data() + 128, 128, 0.5f);

            for (size_t i = 128; i < signal.size(); ++i)
                ASSERT_TRUE (std::isfinite (signal[i])) << i;
        }
    }
}

// Two slots run as a pair give, bit for bit, what they give one after the other: outputs, states
// and conditioning values, over blocks of changing sizes (none at all included) with changing,
// repeated and not-a-number conditioning values. Slots with the same weights step together;
// others, and one slot given twice, fall back to the blocks one after the other.
TEST (NeuralModel, PairOfSlotsGivesTheBitsOfOneBlockAfterTheOther)
{
    enum class Slots
    {
        sameWeights,
        otherWeights,
        oneSlotTwice
    };

    // The blocks total 1163 samples, which fits in the 1200-sample signals. They include a
    // zero-length block and sizes on both sides of 128.
    const int blockSizes[] { 64, 1, 0, 200, 3, 128, 128, 17, 599, 2, 16, 5 };

    for (const auto operation : { Operation::oneInput, Operation::twoInputs })
    {
        for (const auto slots : { Slots::sameWeights, Slots::otherWeights, Slots::oneSlotTwice })
        {
            SCOPED_TRACE (testing::Message() << inputCountOf (operation) << " inputs, slots " << (int) slots);
            const auto n = inputCountOf (operation);
            const auto text = makeModelText (n, 60);
            // Only otherWeights uses a different seed. The other cases give both slots the same
            // text.
            const auto otherText = slots == Slots::otherWeights ? makeModelText (n, 61) : text;

            auto first = loadedModel (text);
            // For oneSlotTwice there is no second model. secondSlot then refers to *first and
            // secondAloneSlot to *firstAlone, so the reference runs the right block after the left
            // one through the same model.
            auto second = slots == Slots::oneSlotTwice ? nullptr : loadedModel (otherText);
            auto firstAlone = loadedModel (text);
            auto secondAlone = slots == Slots::oneSlotTwice ? nullptr : loadedModel (otherText);

            auto& secondSlot = second != nullptr ? *second : *first;
            auto& secondAloneSlot = secondAlone != nullptr ? *secondAlone : *firstAlone;

            auto left = testSignal (1200, 62);
            auto right = testSignal (1200, 63);
            std::vector<float> leftAlone (left.size()), rightAlone (right.size());
            int start = 0;

            for (int b = 0; b < (int) std::size (blockSizes); ++b)
            {
                const auto size = blockSizes[b];
                // Integer division b / 2 repeats each left value for two blocks (0, 0, 0.1, 0.1,
                // 0.2), except block 5, which is NaN. The right value changes every block.
                const auto leftValue = b == 5 ? notANumber : 0.1f * (float) (b / 2);
                const auto rightValue = -0.2f * (float) b;

                if (operation == Operation::oneInput)
                {
                    firstAlone->process (left.data() + start, leftAlone.data() + start, size);
                    secondAloneSlot.process (right.data() + start, rightAlone.data() + start, size);
                    // The pair writes over left and right in place, while the models run alone
                    // write into separate vectors.
                    NeuralModel::processPair (*first, left.data() + start, left.data() + start, secondSlot, right.data() + start, right.data() + start, size);
                }
                else
                {
                    firstAlone->process (left.data() + start, leftValue, leftAlone.data() + start, size);
                    secondAloneSlot.process (right.data() + start, rightValue, rightAlone.data() + start, size);
                    NeuralModel::processPair (*first, left.data() + start, leftValue, left.data() + start, secondSlot, right.data() + start, rightValue, right.data() + start, size);
                }

                for (int i = start; i < start + size; ++i)
                {
                    ASSERT_EQ (bitsOf (left[(size_t) i]), bitsOf (leftAlone[(size_t) i])) << "first slot, sample " << i;
                    ASSERT_EQ (bitsOf (right[(size_t) i]), bitsOf (rightAlone[(size_t) i])) << "second slot, sample " << i;
                }

                // For oneSlotTwice, both pairs point at the same two models, so the same
                // comparison runs twice.
                for (const auto& [slot, alone] : { std::make_pair (first.get(), firstAlone.get()), std::make_pair (&secondSlot, &secondAloneSlot) })
                {
                    ASSERT_TRUE (sameNetwork (slot->network1, alone->network1)) << "block " << b;
                    ASSERT_TRUE (sameNetwork (slot->network2, alone->network2)) << "block " << b;
                    ASSERT_TRUE (sameBits (slot->inputs2, alone->inputs2)) << "block " << b;
                    // The conditioning bookkeeping must match exactly, including a NaN kept from
                    // block 5.
                    ASSERT_EQ (bitsOf (slot->lastConditioningValue), bitsOf (alone->lastConditioningValue)) << "block " << b;
                    ASSERT_EQ (bitsOf (slot->conditioningStep), bitsOf (alone->conditioningStep)) << "block " << b;
                    ASSERT_EQ (slot->conditioningRamp, alone->conditioningRamp) << "block " << b;
                }

                start += size;
            }
        }
    }
}

// A pair remembers whether its two slots hold the same weights until either loads again: after
// each load below, one block of the pair against the two slots' own blocks, bit for bit. A pair
// still stepping together after the second slot took other weights would give the second slot the
// first one's outputs.
TEST (NeuralModel, PairComparesItsWeightsAgainAfterEitherSlotLoads)
{
    for (const auto operation : { Operation::oneInput, Operation::twoInputs })
    {
        SCOPED_TRACE (testing::Message() << inputCountOf (operation) << " inputs");
        const auto n = inputCountOf (operation);
        const auto text = makeModelText (n, 70);
        const auto otherText = makeModelText (n, 71);

        auto first = loadedModel (text);
        auto second = loadedModel (text);
        auto firstAlone = loadedModel (text);
        auto secondAlone = loadedModel (text);

        const struct
        {
            NeuralModel* slot;
            NeuralModel* alone;
            const nlohmann::ordered_json* text;
        } loads[] = {
            { nullptr, nullptr, nullptr }, // the same weights
            { second.get(), secondAlone.get(), &otherText },
            { first.get(), firstAlone.get(), &otherText }, // the same again
            { first.get(), firstAlone.get(), &text },
            { second.get(), secondAlone.get(), &text },
        };

        // One 64-sample block per entry in loads, 320 samples in all.
        auto left = testSignal (64 * (int) std::size (loads), 72);
        auto right = testSignal (64 * (int) std::size (loads), 73);
        std::vector<float> leftAlone (left.size()), rightAlone (right.size());

        for (int b = 0; b < (int) std::size (loads); ++b)
        {
            SCOPED_TRACE (testing::Message() << "after load " << b);

            // The first entry loads nothing, so the first block runs with the same weights in both
            // slots.
            if (loads[b].slot != nullptr)
            {
                // Each slot and its model run alone load the same text, so the reference keeps the
                // weights the pair should see.
                loads[b].slot->loadFromJson (toBlock (*loads[b].text));
                loads[b].alone->loadFromJson (toBlock (*loads[b].text));
            }

            auto* l = left.data() + 64 * b;
            auto* r = right.data() + 64 * b;
            auto* lAlone = leftAlone.data() + 64 * b;
            auto* rAlone = rightAlone.data() + 64 * b;

            if (operation == Operation::oneInput)
            {
                firstAlone->process (l, lAlone, 64);
                secondAlone->process (r, rAlone, 64);
                // The pair processes in place, while the models run alone write into separate
                // buffers.
                NeuralModel::processPair (*first, l, l, *second, r, r, 64);
            }
            else
            {
                // Fixed conditioning values, so blocks after the first do not ramp and only the
                // weights differ from block to block.
                firstAlone->process (l, 0.3f, lAlone, 64);
                secondAlone->process (r, -0.4f, rAlone, 64);
                NeuralModel::processPair (*first, l, 0.3f, l, *second, r, -0.4f, r, 64);
            }

            for (int i = 0; i < 64; ++i)
            {
                ASSERT_EQ (bitsOf (l[i]), bitsOf (lAlone[i])) << "first slot, sample " << i;
                ASSERT_EQ (bitsOf (r[i]), bitsOf (rAlone[i])) << "second slot, sample " << i;
            }
        }
    }
}
