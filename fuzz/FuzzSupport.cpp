#include "FuzzSupport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace fuzzSupport
{
namespace
{
    juce::File temporaryHome;
    juce::ScopedJuceInitialiser_GUI* framework = nullptr;

    constexpr double sampleRate = 48000.0;
    constexpr int blockSizes[] { 32, 1, 0, 75 };
    constexpr int largestBlock = 75;
} // namespace

void initialiseProcess()
{
    // Nothing a target does (presets, settings) may reach the real user's folders. A run that ends
    // at a crash leaves its folder for a look; one that ends normally removes it.
    const char* base = std::getenv ("TMPDIR");
    std::string pattern = std::string (base != nullptr && *base != 0 ? base : "/tmp") + "/korvalune-fuzz-XXXXXX";

    if (::mkdtemp (pattern.data()) == nullptr)
    {
        std::perror ("mkdtemp");
        std::abort();
    }

    ::setenv ("HOME", pattern.c_str(), 1);
    ::unsetenv ("XDG_CONFIG_HOME");
    ::unsetenv ("XDG_DOCUMENTS_DIR");
    temporaryHome = juce::File (juce::String (pattern));
    std::atexit ([]
                 { temporaryHome.deleteRecursively(); });

    // The parameter state's timers need the message manager. The target's object shuts it down at
    // exit; this handler is for a process that never makes one (the parent of several fuzzing
    // processes), where the framework would assert on what is left behind.
    framework = new juce::ScopedJuceInitialiser_GUI();
    std::atexit (shutDownFramework);
}

void shutDownFramework()
{
    delete framework;
    framework = nullptr;
}

void check (bool condition, const char* what)
{
    if (condition)
        return;

    std::fprintf (stderr, "Check failed: %s\n", what);
    std::abort();
}

void prepare (juce::AudioProcessor& processor)
{
    processor.setRateAndBufferSizeDetails (sampleRate, largestBlock);
    processor.prepareToPlay (sampleRate, largestBlock);
}

void playBlocks (juce::AudioProcessor& processor)
{
    juce::AudioBuffer<float> buffer (2, largestBlock);
    juce::MidiBuffer midi;
    int position = 0;

    for (const auto numSamples : blockSizes)
    {
        buffer.setSize (2, numSamples, false, false, true);

        for (int i = 0; i < numSamples; ++i, ++position)
        {
            const auto sample = 0.25f * std::sin (0.0575f * (float) position);
            buffer.setSample (0, i, sample);
            buffer.setSample (1, i, -sample);
        }

        processor.processBlock (buffer, midi);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < numSamples; ++i)
                check (std::isfinite (buffer.getSample (channel, i)), "every output sample is finite");
    }

    for (auto* parameter : processor.getParameters())
        check (std::isfinite (parameter->getValue()), "every parameter value the host sees is finite");
}

void endInput (juce::AudioProcessor& processor, const juce::MemoryBlock& initialState)
{
    processor.setStateInformation (initialState.getData(), (int) initialState.getSize());
    juce::StringPool::getGlobalPool().garbageCollect();
}

juce::MemoryBlock stateOf (juce::AudioProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}
} // namespace fuzzSupport

// Every target's set-up, before the first input.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzSupport::initialiseProcess();
    return 0;
}
