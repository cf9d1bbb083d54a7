#include "GuipluginAudioProcessor.h"
#include "models/ModelLoader.h"

#include <BinaryData.h>
#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <new>
#include <numeric>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

// What a host waits for when it makes a processor: the first one in a process (which reads the
// network texts) and a later one, in ms, with the heap bytes each adds ("bytes"); the first
// writing of as much new memory as one processor holds, which every processor pays on top of its
// own work; and the reading of one network text, directly and through a whole JSON document.

namespace
{
constexpr const char* firstInstanceFlag = "--construct-first-instance";

using Clock = std::chrono::steady_clock;

size_t heapBytesInUse()
{
    const auto info = ::mallinfo2();
    return info.uordblks + info.hblkhd; // small blocks and those mapped on their own
}

struct Construction
{
    double seconds;
    size_t bytes;
};

Construction construct (std::unique_ptr<GuipluginAudioProcessor>& processor)
{
    const auto bytesBefore = heapBytesInUse();
    const auto start = Clock::now();
    processor = std::make_unique<GuipluginAudioProcessor>();
    const auto seconds = std::chrono::duration<double> (Clock::now() - start).count();
    return { seconds, heapBytesInUse() - bytesBefore };
}

// Run in a fresh process of this program: nothing has been read yet, as in a host that has just
// loaded the module. Prints the seconds and bytes of the construction.
int constructFirstInstance()
{
    juce::ScopedJuceInitialiser_GUI juce; // the parameter state runs a timer
    std::unique_ptr<GuipluginAudioProcessor> processor;
    const auto first = construct (processor);
    std::printf ("%.9f %zu\n", first.seconds, first.bytes);
    return 0;
}

void firstInstance (benchmark::State& state)
{
    const auto command = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName().quoted() + " " + firstInstanceFlag;
    size_t bytes = 0;

    for (auto _ : state)
    {
        auto* child = ::popen (command.toRawUTF8(), "r");
        double seconds = 0.0;

        if (child == nullptr || std::fscanf (child, "%lf %zu", &seconds, &bytes) != 2)
        {
            state.SkipWithError ("the child process gave no figure");
            break;
        }

        ::pclose (child);
        state.SetIterationTime (seconds);
    }

    state.counters["bytes"] = (double) bytes;
}

// Every processor made stays alive until the run ends, as in a project with many instances, and
// the allocator maps each one's memory anew (see main), so each one's memory is new to the process.
void laterInstance (benchmark::State& state)
{
    std::vector<std::unique_ptr<GuipluginAudioProcessor>> processors (1);
    construct (processors.back()); // the first reads the texts
    size_t bytes = 0;

    for (auto _ : state)
    {
        processors.emplace_back();
        const auto later = construct (processors.back());
        state.SetIterationTime (later.seconds);
        bytes = later.bytes;
    }

    state.counters["bytes"] = (double) bytes;
}

// The processor's own work without the first writing of its memory: each one is made in the
// memory of the one before, which was destroyed outside the timing.
void laterInstanceInWrittenMemory (benchmark::State& state)
{
    std::unique_ptr<GuipluginAudioProcessor> first;
    construct (first);

    auto* memory = ::operator new (sizeof (GuipluginAudioProcessor), std::align_val_t (alignof (GuipluginAudioProcessor)));
    std::memset (memory, 0, sizeof (GuipluginAudioProcessor));

    for (auto _ : state)
    {
        const auto start = Clock::now();
        auto* processor = new (memory) GuipluginAudioProcessor();
        state.SetIterationTime (std::chrono::duration<double> (Clock::now() - start).count());
        processor->~GuipluginAudioProcessor();
    }

    ::operator delete (memory, std::align_val_t (alignof (GuipluginAudioProcessor)));
}

// Memory that the process has not written before costs a page fault per page on its first write;
// on virtual machines whose host takes back the guest's free pages it costs far more.
void touchNewMemory (benchmark::State& state)
{
    constexpr auto size = sizeof (GuipluginAudioProcessor);

    for (auto _ : state)
    {
        auto* memory = ::mmap (nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);

        if (memory == MAP_FAILED)
        {
            state.SkipWithError ("no memory");
            break;
        }

        const auto start = Clock::now();
        std::memset (memory, 1, size);
        benchmark::ClobberMemory();
        state.SetIterationTime (std::chrono::duration<double> (Clock::now() - start).count());
        ::munmap (memory, size);
    }

    state.counters["bytes"] = (double) size;
}

//==============================================================================
std::string typeAText()
{
    return { BinaryData::A_96_json, (size_t) BinaryData::A_96_jsonSize };
}

void readTextDirectly (benchmark::State& state)
{
    const auto text = typeAText();

    for (auto _ : state)
        benchmark::DoNotOptimize (readModelText (text.data(), text.size()));

    state.SetBytesProcessed ((int64_t) (state.iterations() * text.size()));
}

// What the first processor reads beyond a later one's work: every loaded text, once.
void readEveryLoadedText (benchmark::State& state)
{
    std::vector<std::string> texts;

    for (const auto& entry : ModelCatalogue::getLoadOrder())
    {
        int size = 0;
        const auto* data = BinaryData::getNamedResource (entry.resourceName.toRawUTF8(), size);
        texts.emplace_back (data, (size_t) size);
    }

    size_t bytes = 0;

    for (auto _ : state)
    {
        for (const auto& text : texts)
            benchmark::DoNotOptimize (readModelText (text.data(), text.size()));

        bytes += std::accumulate (texts.begin(), texts.end(), size_t(), [] (size_t sum, const std::string& text)
                                  { return sum + text.size(); });
    }

    state.SetBytesProcessed ((int64_t) bytes);
}

void readTextThroughDocument (benchmark::State& state)
{
    const auto text = typeAText();

    for (auto _ : state)
    {
        auto weights = std::make_unique<ModelWeights>();
        readModelDocument (nlohmann::json::parse (text, nullptr, true, false), *weights);
        benchmark::DoNotOptimize (weights);
    }

    state.SetBytesProcessed ((int64_t) (state.iterations() * text.size()));
}

double fastest (const std::vector<double>& v) { return *std::min_element (v.begin(), v.end()); }

// Five runs, the fastest next to the median: on a shared machine the fastest is the one least
// disturbed by other work.
benchmark::internal::Benchmark* fiveRuns (benchmark::internal::Benchmark* b)
{
    return b->Repetitions (5)->ReportAggregatesOnly (true)->ComputeStatistics ("min", fastest);
}

// Timed by the benchmark itself, over a fixed number of processors or mappings per run.
benchmark::internal::Benchmark* timedInMs (benchmark::internal::Benchmark* b, int iterations)
{
    return fiveRuns (b->UseManualTime()->Iterations (iterations)->Unit (benchmark::kMillisecond));
}

void registerBenchmarks()
{
    timedInMs (benchmark::RegisterBenchmark ("Construction/FirstInstance", firstInstance), 5);
    timedInMs (benchmark::RegisterBenchmark ("Construction/LaterInstance", laterInstance), 16);
    timedInMs (benchmark::RegisterBenchmark ("Construction/LaterInstance/InWrittenMemory", laterInstanceInWrittenMemory), 16);
    timedInMs (benchmark::RegisterBenchmark ("Construction/TouchNewMemory", touchNewMemory), 16);
    fiveRuns (benchmark::RegisterBenchmark ("Construction/ReadEveryLoadedText", readEveryLoadedText)->Unit (benchmark::kMillisecond));
    fiveRuns (benchmark::RegisterBenchmark ("Construction/ReadText/Directly", readTextDirectly)->Unit (benchmark::kMicrosecond));
    fiveRuns (benchmark::RegisterBenchmark ("Construction/ReadText/ThroughDocument", readTextThroughDocument)->Unit (benchmark::kMicrosecond));
}
} // namespace

int main (int argc, char** argv)
{
    if (argc == 2 && std::strcmp (argv[1], firstInstanceFlag) == 0)
        return constructFirstInstance();

    // The processor makes its preset folder under the documents folder: keep it out of the
    // user's own (the child processes inherit this HOME).
    std::string home = "/tmp/korvalune-bench-XXXXXX";

    if (::mkdtemp (home.data()) == nullptr)
        return 1;

    ::setenv ("HOME", home.c_str(), 1);

    // A fixed threshold: blocks as large as a processor are always mapped on their own and
    // unmapped when freed, instead of being kept for reuse once one has been freed.
    ::mallopt (M_MMAP_THRESHOLD, 1 << 20);

    registerBenchmarks();
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    {
        juce::ScopedJuceInitialiser_GUI juce;
        benchmark::RunSpecifiedBenchmarks();
    }

    benchmark::Shutdown();
    juce::File (juce::String (home)).deleteRecursively();
    return 0;
}
