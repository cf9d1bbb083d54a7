#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// What the fuzz targets share: a process set up like a test (HOME in a fresh temporary folder,
// the framework initialised), a fatal check, and the checks on blocks of audio.
namespace fuzzSupport
{
/** Once per process, before the first input: HOME in a fresh temporary folder, the framework's
    message manager made.
*/
void initialiseProcess();

/** Ends the run as a crash (kept by the fuzzer with the input) when the condition is false. */
void check (bool condition, const char* what);

/** Prepares the processor at 48 kHz and runs blocks of 32, 1, 0 and 75 samples of a stereo sine,
    checking that every output sample and every parameter value the host would see is finite.
*/
void processBlocks (juce::AudioProcessor& processor);

juce::MemoryBlock stateOf (juce::AudioProcessor& processor);

/** Shuts the framework down; called at exit, after the target's object is gone. */
void shutDownFramework();

/** The target's object for the whole run, made at the first input and reset by the target for each
    one. At exit it is deleted and the framework shut down before any static object goes.
*/
template <typename Target>
Target& targetForTheRun()
{
    static Target* target = nullptr;

    if (target == nullptr)
    {
        target = new Target();
        std::atexit ([]
                     {
                         delete target;
                         target = nullptr;
                         shutDownFramework(); });
    }

    return *target;
}
} // namespace fuzzSupport
