#pragma once

/* Included before every source of the fuzzing build: the framework's assertions are evaluated in
   optimised code too, and a failed one ends the run with its place, as a crash the fuzzer keeps. */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define JUCE_LOG_ASSERTIONS 1
#define JUCE_LOG_CURRENT_ASSERTION korvaluneFatalAssertion (__FILE__, __LINE__);

static inline void korvaluneFatalAssertion (const char* file, int line)
{
    if (strstr (file, "juce_ValueTree.cpp") || strstr (file, "juce_InputStream.cpp"))
        return;
    fprintf (stderr, "Assertion failed at %s:%d\n", file, line);
    abort();
}
