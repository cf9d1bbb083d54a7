#include "BenchmarkMain.h"
#include "GuipluginAudioProcessor.h"
#include "StateShapes.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

// A processor's state read from large blobs of one shape each (tests/support/StateShapes.h), at
// 1 MB and 10 MB, in ms per operation (the fastest of five runs of three). Three stages of a
// restore, each timed on its own from the state it meets in a host:
// - Read: setStateInformation of the large blob, over the processor's own state;
// - WriteBack: the next getStateInformation, of what was read;
// - ReadOver: setStateInformation of the processor's own state over what was read, which releases it.
// A refused shape (see the reader) changes nothing: its Read is the time to refuse it, and its
// other stages are those of the processor's own state.

namespace
{
struct Blobs
{
    juce::MemoryBlock own; // the processor's state with a few knobs moved
    std::vector<std::pair<const char*, juce::MemoryBlock>> shapes[2]; // 1 MB, 10 MB
};

constexpr size_t sizes[] { 1 << 20, 10 << 20 };

std::unique_ptr<GuipluginAudioProcessor> processor;
std::unique_ptr<Blobs> blobs;

juce::MemoryBlock stateOf (juce::AudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

void read (const juce::MemoryBlock& blob)
{
    processor->setStateInformation (blob.getData(), (int) blob.getSize());
}

void makeBlobs()
{
    processor = std::make_unique<GuipluginAudioProcessor>();

    for (const auto& [id, value] : { std::pair { "driveKnob", 1.5f }, { "outtrimKnob", 6.0f }, { "typeCbutton", 1.0f } })
    {
        auto* parameter = processor->getValueTreeState().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    blobs = std::make_unique<Blobs>();
    blobs->own = stateOf (*processor);
    const auto state = juce::ValueTree::readFromData (blobs->own.getData(), blobs->own.getSize());

    for (int size = 0; size < 2; ++size)
        for (const auto& list : { stateShapes::soundShapes(), stateShapes::refusedShapes() })
            for (const auto& shape : list)
                blobs->shapes[size].push_back ({ shape.name, shape.make (state, sizes[size]) });
}

enum Stage
{
    readStage,
    writeBackStage,
    readOverStage
};

void restoreStage (benchmark::State& state, Stage stage)
{
    const auto& [name, blob] = blobs->shapes[state.range (1) == 1 ? 0 : 1][(size_t) state.range (0)];
    state.SetLabel (name);

    for (auto _ : state)
    {
        state.PauseTiming();
        read (blobs->own);

        if (stage != readStage)
            read (blob);

        // Names the framework pooled for an earlier iteration would be found again, not added.
        juce::StringPool::getGlobalPool().garbageCollect();
        state.ResumeTiming();

        if (stage == readStage)
            read (blob);
        else if (stage == writeBackStage)
            benchmark::DoNotOptimize (stateOf (*processor));
        else
            read (blobs->own);
    }

    state.counters["blob_MB"] = (double) blob.getSize() / (1 << 20);
}

void rows (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "shape", "MB" });

    for (int megabytes : { 1, 10 })
        for (int shape = 0; shape < (int) blobs->shapes[0].size(); ++shape)
            b->Args ({ shape, megabytes });
}

void registerStage (const char* name, Stage stage)
{
    benchmark::RegisterBenchmark (name, restoreStage, stage)
        ->Apply (rows)
        ->Unit (benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations (3) // each with its own setting up, untimed: a restore or two of a large state
        ->Repetitions (5)
        ->ReportAggregatesOnly (true)
        ->ComputeStatistics ("min", [] (const std::vector<double>& v)
                             { return *std::min_element (v.begin(), v.end()); });
}
} // namespace

int main (int argc, char** argv)
{
    return runBenchmarkMain (argc, argv, []
                             {
                                 makeBlobs();
                                 registerStage ("State/Read", readStage);
                                 registerStage ("State/WriteBack", writeBackStage);
                                 registerStage ("State/ReadOver", readOverStage);
                                 benchmark::RunSpecifiedBenchmarks();
                                 processor.reset();
                                 blobs.reset(); });
}
