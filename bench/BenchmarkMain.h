#pragma once

#include "TemporaryHome.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

//==============================================================================
/** The main of a benchmark program, around what is its own: HOME in a fresh temporary folder (the
    processor makes its preset folder under the documents folder: keep it out of the user's own;
    child processes inherit it), the library's arguments read, and the framework initialised (the
    parameter state runs a timer) while run registers and runs the benchmarks and lets go of what
    it kept for them. Returns main's exit code.
*/
template <typename Run>
int runBenchmarkMain (int argc, char** argv, Run&& run)
{
    TemporaryHome home;

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    {
        juce::ScopedJuceInitialiser_GUI juce;
        run();
    }

    benchmark::Shutdown();
    return 0;
}
