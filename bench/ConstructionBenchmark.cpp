#include "BenchmarkMain.h"
#include "GuipluginAudioProcessor.h"
#include "models/ModelLoader.h"

#include <BinaryData.h>
#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>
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
// network texts) and a later one, in ms, with the heap bytes ("bytes") and the resident memory
// ("resident") that each adds; the processor's own work in memory written before; the first
// writing of as much new memory as one processor holds; and the reading of one network text,
// directly and through a whole JSON document. Then the same through the built module, loaded as a
// host loads it with the framework's VST3 hosting: the module's loading, the scan (which makes and
// destroys a processor to describe the plug-in), and the instances made after a scan.

namespace
{
using Clock = std::chrono::steady_clock;

double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

size_t heapBytesInUse()
{
    const auto info = ::mallinfo2();
    return info.uordblks + info.hblkhd; // small blocks and those mapped on their own
}

// The process's resident memory: the pages it has written (or read) and still holds.
size_t residentBytes()
{
    long pages = 0, resident = 0;

    if (auto* statm = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;

        std::fclose (statm);
    }

    return (size_t) resident * (size_t) sysconf (_SC_PAGESIZE);
}

// The time something took, with the heap bytes and the resident memory it added.
struct Cost
{
    double seconds = 0.0;
    size_t bytes = 0, resident = 0;

    void report (benchmark::State& state) const
    {
        state.counters["bytes"] = (double) bytes;
        state.counters["resident"] = (double) resident;
    }
};

template <typename Function>
Cost measure (Function&& function)
{
    const auto bytesBefore = heapBytesInUse();
    const auto residentBefore = residentBytes();
    const auto start = Clock::now();
    function();
    return { secondsSince (start), heapBytesInUse() - bytesBefore, residentBytes() - residentBefore };
}

Cost construct (std::unique_ptr<GuipluginAudioProcessor>& processor)
{
    return measure ([&processor]
                    { processor = std::make_unique<GuipluginAudioProcessor>(); });
}

//==============================================================================
// Some rows run in a fresh process of this program, as in a host that has just started: the
// child is this program with a flag (and an argument), and prints its cost.
constexpr const char* firstInstanceFlag = "--construct-first-instance";
constexpr const char* moduleLoadFlag = "--load-module";
constexpr const char* firstScanFlag = "--scan-module";
constexpr const char* firstHostedInstanceFlag = "--host-first-instance"; // and the description's file

int printCost (const Cost& cost)
{
    std::printf ("%.9f %zu %zu\n", cost.seconds, cost.bytes, cost.resident);
    return 0;
}

void timeChildProcess (benchmark::State& state, const juce::String& arguments)
{
    const auto command = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName().quoted() + " " + arguments;
    Cost cost;

    for (auto _ : state)
    {
        auto* child = ::popen (command.toRawUTF8(), "r");
        const auto read = child != nullptr && std::fscanf (child, "%lf %zu %zu", &cost.seconds, &cost.bytes, &cost.resident) == 3;

        if (child != nullptr)
            ::pclose (child);

        if (! read)
        {
            state.SkipWithError ("the child process gave no figure");
            break;
        }

        state.SetIterationTime (cost.seconds);
    }

    cost.report (state);
}

//==============================================================================
int constructFirstInstance()
{
    juce::ScopedJuceInitialiser_GUI juce; // the parameter state runs a timer
    std::unique_ptr<GuipluginAudioProcessor> processor;
    return printCost (construct (processor));
}

void firstInstance (benchmark::State& state)
{
    timeChildProcess (state, firstInstanceFlag);
}

// Every processor made stays alive until the run ends, as in a project with many instances, so
// each one's memory is new to the process.
void laterInstance (benchmark::State& state)
{
    std::vector<std::unique_ptr<GuipluginAudioProcessor>> processors (1);
    construct (processors.back()); // the first reads the texts
    Cost later;

    for (auto _ : state)
    {
        processors.emplace_back();
        later = construct (processors.back());
        state.SetIterationTime (later.seconds);
    }

    later.report (state);
}

// The processor's own work without the first writing of its memory: each one is made in the
// memory of the one before, which was destroyed outside the timing. Memory that was written
// before may hold anything, so here every slot is written with its starting values.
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
        state.SetIterationTime (secondsSince (start));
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
        state.SetIterationTime (secondsSince (start));
        ::munmap (memory, size);
    }

    state.counters["bytes"] = (double) size;
}

//==============================================================================
// The module's one plug-in type, as a host's scan finds it; null when it finds anything else.
std::unique_ptr<juce::PluginDescription> scanModule (juce::VST3PluginFormat& format)
{
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, KORVALUNE_VST3_BUNDLE);
    return types.size() == 1 ? std::make_unique<juce::PluginDescription> (*types[0]) : nullptr;
}

std::unique_ptr<juce::AudioPluginInstance> createHostedInstance (juce::VST3PluginFormat& format, const juce::PluginDescription& description)
{
    juce::String error;
    return format.createInstanceFromDescription (description, 48000.0, 512, error);
}

// The module's loading, once per process: the library opened, with its static initialisation.
int loadModule()
{
    juce::DynamicLibrary library;
    bool opened = false;
    const auto cost = measure ([&]
                               { opened = library.open (KORVALUNE_VST3_BINARY); });
    return opened ? printCost (cost) : 1;
}

// The first scan in a process: it loads the module, then makes and destroys a processor.
int scanModuleFirst()
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::VST3PluginFormat format;
    std::unique_ptr<juce::PluginDescription> description;
    const auto cost = measure ([&]
                               { description = scanModule (format); });
    return description != nullptr ? printCost (cost) : 1;
}

// As a host opens a project: the plug-in's description comes from a scan made before, in another
// process (the file named), and the first instance loads the module.
int hostFirstInstance (const char* descriptionFile)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::VST3PluginFormat format;
    juce::PluginDescription description;

    if (const auto xml = juce::parseXML (juce::File (descriptionFile)); xml == nullptr || ! description.loadFromXml (*xml))
        return 1;

    std::unique_ptr<juce::AudioPluginInstance> instance;
    const auto cost = measure ([&]
                               { instance = createHostedInstance (format, description); });
    return instance != nullptr ? printCost (cost) : 1;
}

void moduleLoad (benchmark::State& state)
{
    timeChildProcess (state, moduleLoadFlag);
}

void firstScan (benchmark::State& state)
{
    timeChildProcess (state, firstScanFlag);
}

void firstHostedInstance (benchmark::State& state)
{
    juce::VST3PluginFormat format;
    const auto description = scanModule (format);
    const juce::TemporaryFile file (".xml");

    if (description == nullptr || ! description->createXml()->writeTo (file.getFile()))
    {
        state.SkipWithError ("the module describes no single plug-in");
        return;
    }

    timeChildProcess (state, juce::String (firstHostedInstanceFlag) + " " + file.getFile().getFullPathName().quoted());
}

// Every instance made stays alive until the run ends, as in a project with many instances.
void laterHostedInstance (benchmark::State& state)
{
    juce::VST3PluginFormat format;
    const auto description = scanModule (format);

    if (description == nullptr)
    {
        state.SkipWithError ("the module describes no single plug-in");
        return;
    }

    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
    instances.push_back (createHostedInstance (format, *description)); // the first, outside the timing
    Cost later;

    for (auto _ : state)
    {
        later = measure ([&]
                         { instances.push_back (createHostedInstance (format, *description)); });
        state.SetIterationTime (later.seconds);

        if (instances.back() == nullptr)
        {
            state.SkipWithError ("no instance");
            break;
        }
    }

    later.report (state);
}

// A scan of the loaded module while no instance lives: the short-lived processor that describes
// the plug-in, and the framework's client starting and stopping its message thread around it.
void laterScan (benchmark::State& state)
{
    juce::VST3PluginFormat format;
    const auto loaded = scanModule (format);

    for (auto _ : state)
    {
        std::unique_ptr<juce::PluginDescription> description;
        state.SetIterationTime (measure ([&]
                                         { description = scanModule (format); })
                                    .seconds);

        if (description == nullptr)
        {
            state.SkipWithError ("the module describes no single plug-in");
            break;
        }
    }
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
    timedInMs (benchmark::RegisterBenchmark ("Construction/Module/Load", moduleLoad), 5);
    timedInMs (benchmark::RegisterBenchmark ("Construction/Module/FirstScan", firstScan), 5);
    timedInMs (benchmark::RegisterBenchmark ("Construction/Module/FirstInstance", firstHostedInstance), 5);
    timedInMs (benchmark::RegisterBenchmark ("Construction/Module/LaterInstance", laterHostedInstance), 16);
    timedInMs (benchmark::RegisterBenchmark ("Construction/Module/LaterScan", laterScan), 16);
    fiveRuns (benchmark::RegisterBenchmark ("Construction/ReadEveryLoadedText", readEveryLoadedText)->Unit (benchmark::kMillisecond));
    fiveRuns (benchmark::RegisterBenchmark ("Construction/ReadText/Directly", readTextDirectly)->Unit (benchmark::kMicrosecond));
    fiveRuns (benchmark::RegisterBenchmark ("Construction/ReadText/ThroughDocument", readTextThroughDocument)->Unit (benchmark::kMicrosecond));
}
} // namespace

int main (int argc, char** argv)
{
    if (argc == 2 && std::strcmp (argv[1], firstInstanceFlag) == 0)
        return constructFirstInstance();

    if (argc == 2 && std::strcmp (argv[1], moduleLoadFlag) == 0)
        return loadModule();

    if (argc == 2 && std::strcmp (argv[1], firstScanFlag) == 0)
        return scanModuleFirst();

    if (argc == 3 && std::strcmp (argv[1], firstHostedInstanceFlag) == 0)
        return hostFirstInstance (argv[2]);

    // The child processes that the benchmarks start inherit the temporary HOME.
    return runBenchmarkMain (argc, argv, []
                             {
                                 registerBenchmarks();
                                 benchmark::RunSpecifiedBenchmarks(); });
}
