#pragma once

#include "support/TemporaryHome.h"

#include <juce_events/juce_events.h>

namespace veltraxon::benchmarks
{
/** A home folder of its own (the processor writes its "Default" preset there) and the framework's message thread. */
struct BenchmarkEnvironment
{
    static void ensure()
    {
        // The home folder goes at exit; the framework is never torn down, as a static destructor must not shut it down.
        static const test::TemporaryHome home;
        static const auto* juceInit = new juce::ScopedJuceInitialiser_GUI();
        juce::ignoreUnused (home, juceInit);
    }
};
} // namespace veltraxon::benchmarks
