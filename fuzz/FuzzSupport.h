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
    message manager made (both undone at exit).
*/
void initialiseProcess();

/** Ends the run as a crash (kept by the fuzzer with the input) when the condition is false. */
void check (bool condition, const char* what);

/** Prepares the processor at 48 kHz for the largest block that playBlocks sends. Done once per
    run: a preparation primes the whole path with thousands of samples, far more work than an
    input's own blocks.
*/
void prepare (juce::AudioProcessor& processor);

/** Runs blocks of 32, 1, 0 and 75 samples of a stereo sine (the same for every input) through the
    prepared processor, checking that every output sample and every parameter value the host
    would see is finite.
*/
void playBlocks (juce::AudioProcessor& processor);

/** Ends an input: the processor back in the state that every input starts from, and the names the
    input brought into the framework's string pool freed (they would stay until the pool's timed
    collection). An input then frees all it allocated; memory still held after an input makes the
    fuzzer run that input again in search of a leak.
*/
void endInput (juce::AudioProcessor& processor, const juce::MemoryBlock& initialState);

juce::MemoryBlock stateOf (juce::AudioProcessor& processor);

/** Shuts the framework down (once); called at exit. */
void shutDownFramework();

/** The target's object for the whole run, made at the first input and reset by the target for each
    one. At exit it is deleted and the framework shut down while the static objects made since the
    set-up still exist (exit handlers run in the reverse order of their registration).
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
