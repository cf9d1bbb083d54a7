#include "ExpectedCatalogue.h"
#include "ProcessorInspector.h"
#include "ProcessorTestHelpers.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <thread>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace
{
constexpr int signalLength = 256;

std::vector<float> testSignal()
{
    std::vector<float> signal (signalLength);
    juce::Random random (7);

    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] = 0.6f * std::sin (0.05f * (float) i) + 0.2f * (random.nextFloat() - 0.5f);

    return signal;
}

std::vector<float> run (NeuralModel& model, const std::vector<float>& input)
{
    std::vector<float> output (input.size());
    model.process (input.data(), output.data(), (int) input.size());
    return output;
}

std::unique_ptr<NeuralModel> modelFromResource (const juce::String& name)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (name.toRawUTF8(), size);
    EXPECT_NE (data, nullptr) << name;

    auto model = std::make_unique<NeuralModel>();
    model->loadFromJson (juce::MemoryBlock (data, (size_t) size));
    return model;
}

// The resource of each slot of the bank table.
std::map<int, juce::String> expectedSlots()
{
    std::map<int, juce::String> slots;

    for (const auto& entry : expectedCatalogue)
        slots[entry.slot] = juce::String (entry.network) + "_json";

    return slots;
}

template <typename T>
bool sameBytes (const T& a, const T& b)
{
    return std::memcmp (&a, &b, sizeof (T)) == 0;
}

// A network pads behind its input frame, so it is compared member by member; its layers have
// no padding.
template <int n>
bool sameNetwork (const LstmNetwork<n>& a, const LstmNetwork<n>& b)
{
    return sameBytes (a.inputFrame, b.inputFrame) && sameBytes (a.lstm, b.lstm) && sameBytes (a.dense, b.dense);
}

bool sameSlot (const NeuralModel& a, const NeuralModel& b)
{
    return a.getInputSize() == b.getInputSize()
           && sameBytes (a.lastConditioningValue, b.lastConditioningValue)
           && sameBytes (a.conditioningStep, b.conditioningStep)
           && a.conditioningRamp == b.conditioningRamp
           && sameNetwork (a.network1, b.network1)
           && sameNetwork (a.network2, b.network2)
           && sameNetwork (a.network3, b.network3)
           && sameBytes (a.inputs2, b.inputs2)
           && sameBytes (a.inputs3, b.inputs3);
}

// Each slot of a bank as loading its text straight into a new slot leaves it; unloaded slots new.
std::vector<std::unique_ptr<NeuralModel>> directlyLoadedBank()
{
    const auto slots = expectedSlots();
    std::vector<std::unique_ptr<NeuralModel>> bank;

    for (int slot = 0; slot < 100; ++slot)
        bank.push_back (slots.count (slot) != 0 ? modelFromResource (slots.at (slot)) : std::make_unique<NeuralModel>());

    return bank;
}

void expectBanksHold (GuipluginAudioProcessor& processor, const std::vector<std::unique_ptr<NeuralModel>>& bank)
{
    for (int slot = 0; slot < 100; ++slot)
    {
        EXPECT_TRUE (sameSlot (ProcessorInspector::leftModel (processor, slot), *bank[(size_t) slot])) << "left slot " << slot;
        EXPECT_TRUE (sameSlot (ProcessorInspector::rightModel (processor, slot), *bank[(size_t) slot])) << "right slot " << slot;
    }
}
} // namespace

TEST (ModelBanks, AProcessorMadeInWrittenMemoryStartsItsSlotsAsANewOne)
{
    constexpr auto size = sizeof (GuipluginAudioProcessor);
    constexpr std::align_val_t alignment { alignof (GuipluginAudioProcessor) };
    const auto bank = directlyLoadedBank();

    const struct
    {
        const char* where;
        unsigned char fill;
        bool fromTheClassAllocator; // its own new memory, written before the processor is made in it
    } cases[] = {
        { "memory written with 0xff (NaN) bytes", 0xff, false },
        { "memory written with 0x5a bytes", 0x5a, false },
        { "the processor's own new memory, written with 0xff bytes", 0xff, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.where);
        auto* memory = c.fromTheClassAllocator ? GuipluginAudioProcessor::operator new (size, alignment) : ::operator new (size, alignment);
        std::memset (memory, c.fill, size);

        auto* processor = new (memory) GuipluginAudioProcessor();
        expectBanksHold (*processor, bank);
        processor->~GuipluginAudioProcessor();

        if (c.fromTheClassAllocator)
            GuipluginAudioProcessor::operator delete (memory, alignment);
        else
            ::operator delete (memory, alignment);
    }
}

#if defined(__linux__)
// Made with new, the processor's memory comes as new pages, which hold zero bytes: a slot that
// loads nothing is never written, and only the network that a slot loads becomes resident.
TEST (ModelBanks, OnlyTheNetworksOfLoadedSlotsBecomeResident)
{
    const auto pageSize = (std::uintptr_t) sysconf (_SC_PAGESIZE);

    // The pages that lie wholly inside [begin, end) and are resident.
    const auto residentPagesWithin = [pageSize] (const void* begin, const void* end)
    {
        const auto first = ((std::uintptr_t) begin + pageSize - 1) / pageSize * pageSize;
        const auto last = (std::uintptr_t) end / pageSize * pageSize;

        if (last <= first)
            return 0;

        std::vector<unsigned char> pages ((last - first) / pageSize);
        EXPECT_EQ (::mincore ((void*) first, last - first, pages.data()), 0);
        return (int) std::count_if (pages.begin(), pages.end(), [] (unsigned char page)
                                    { return (page & 1) != 0; });
    };

    const auto slots = expectedSlots();
    auto processor = makeProcessor();

    for (int slot = 0; slot < 100; ++slot)
    {
        SCOPED_TRACE (slot);

        for (auto* model : { &ProcessorInspector::leftModel (*processor, slot), &ProcessorInspector::rightModel (*processor, slot) })
        {
            if (slots.count (slot) == 0)
                EXPECT_EQ (residentPagesWithin (model, model + 1), 0);
            else // the one-input network loaded; the other two untouched
                EXPECT_EQ (residentPagesWithin (&model->network2, model + 1), 0);
        }
    }

    // Nothing above read a slot: reading would map pages too.
    expectBanksHold (*processor, directlyLoadedBank());
}
#endif

TEST (ModelBanks, EveryLoadedSlotRunsItsTextInBothBanks)
{
    const auto slots = expectedSlots();

    auto processor = makeProcessor();
    const auto input = testSignal();

    for (const auto& [slot, name] : slots)
    {
        SCOPED_TRACE (name + " in slot " + juce::String (slot));
        const auto expected = run (*modelFromResource (name), input);

        EXPECT_EQ (run (ProcessorInspector::leftModel (*processor, slot), input), expected);
        EXPECT_EQ (run (ProcessorInspector::rightModel (*processor, slot), input), expected);
        EXPECT_NE (expected, input); // a loaded network changes the signal
    }
}

TEST (ModelBanks, EverySlotHoldsWhatLoadingItsTextDirectlyGives)
{
    const auto bank = directlyLoadedBank();

    // The first processor of this process may read the texts; the second finds them read.
    for (int instance = 0; instance < 2; ++instance)
    {
        SCOPED_TRACE (instance);
        expectBanksHold (*makeProcessor(), bank);
    }
}

TEST (ModelBanks, ProcessorsMadeOnSeveralThreadsAtOnceHoldTheSameSlots)
{
    // Under CTest every test runs in a process of its own, so these threads also race to be the
    // first to need the texts.
    constexpr int numThreads = 6;
    std::vector<std::unique_ptr<GuipluginAudioProcessor>> processors (numThreads);
    std::atomic<int> notStarted { numThreads };
    std::vector<std::thread> threads;

    for (auto& processor : processors)
    {
        threads.emplace_back ([&processor, &notStarted]
                              {
                                  --notStarted;

                                  while (notStarted.load() > 0)
                                      std::this_thread::yield();

                                  processor = makeProcessor(); });
    }

    for (auto& thread : threads)
        thread.join();

    const auto bank = directlyLoadedBank();

    for (auto& processor : processors)
    {
        ASSERT_NE (processor, nullptr);
        expectBanksHold (*processor, bank);
    }
}

TEST (ModelBanks, SlotsOutsideTheCatalogueKeepTheirStartingState)
{
    auto processor = makeProcessor();
    const auto slots = expectedSlots();
    const auto input = testSignal();

    for (int slot = 0; slot < 100; ++slot)
    {
        if (slots.count (slot) != 0)
            continue;

        SCOPED_TRACE (slot);

        for (auto* model : { &ProcessorInspector::leftModel (*processor, slot), &ProcessorInspector::rightModel (*processor, slot) })
        {
            EXPECT_EQ (model->getInputSize(), 1);
            EXPECT_EQ (run (*model, input), input); // no weights: the input comes back unchanged
        }
    }
}

TEST (ModelBanks, LeftAndRightSlotsShareWeightsButNotState)
{
    auto processor = makeProcessor();
    const auto input = testSignal();
    const auto fresh = run (*modelFromResource ("A_96_json"), input);

    auto& left = ProcessorInspector::leftModel (*processor, 41);
    auto& right = ProcessorInspector::rightModel (*processor, 41);

    const auto leftFirstBlock = run (left, input);
    const auto leftSecondBlock = run (left, input); // carries the first block's state
    EXPECT_EQ (leftFirstBlock, fresh);
    EXPECT_NE (leftSecondBlock, fresh);

    // Running channel 0 twice left channel 1's slot at its starting state.
    EXPECT_EQ (run (right, input), fresh);
}

TEST (ModelBanks, SelectModelPointsBothChannelsAtOneSlot)
{
    auto processor = makeProcessor();
    auto& p = *processor;

    EXPECT_FALSE (ProcessorInspector::modelActive (p));
    EXPECT_EQ (ProcessorInspector::currentLeftModel (p), nullptr);

    p.selectModel (46, true);
    EXPECT_EQ (ProcessorInspector::currentLeftModel (p), &ProcessorInspector::leftModel (p, 46));
    EXPECT_EQ (ProcessorInspector::currentRightModel (p), &ProcessorInspector::rightModel (p, 46));
    EXPECT_EQ (ProcessorInspector::targetLeftModel (p), &ProcessorInspector::leftModel (p, 46));
    EXPECT_EQ (ProcessorInspector::targetRightModel (p), &ProcessorInspector::rightModel (p, 46));
    EXPECT_EQ (ProcessorInspector::modelSwitchCountdown (p), 0);
    EXPECT_FALSE (ProcessorInspector::modelConditioned (p));
    EXPECT_TRUE (ProcessorInspector::modelActive (p));

    // Not immediately: only the targets move, and a 12-block switch is due.
    p.selectModel (42, false);
    EXPECT_EQ (ProcessorInspector::currentLeftModel (p), &ProcessorInspector::leftModel (p, 46));
    EXPECT_EQ (ProcessorInspector::targetLeftModel (p), &ProcessorInspector::leftModel (p, 42));
    EXPECT_EQ (ProcessorInspector::targetRightModel (p), &ProcessorInspector::rightModel (p, 42));
    EXPECT_EQ (ProcessorInspector::modelSwitchCountdown (p), 12);
    EXPECT_TRUE (ProcessorInspector::modelActive (p));
}
