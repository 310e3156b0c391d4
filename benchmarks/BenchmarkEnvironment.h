#pragma once

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace veltraxon::benchmarks
{
/** A home folder of its own (the processor writes its "Default" preset there) and the framework's message thread. */
struct BenchmarkEnvironment
{
    static void ensure()
    {
        // Never torn down: the framework must not be shut down by a static destructor.
        static const auto* environment = new BenchmarkEnvironment();
        juce::ignoreUnused (environment);
    }

private:
    BenchmarkEnvironment()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltraxon-benchmark-XXXXXX").string();

        if (mkdtemp (pattern.data()) != nullptr)
        {
            home() = pattern;
            setenv ("HOME", pattern.c_str(), 1);
            std::atexit ([] {
                std::error_code ignored;
                std::filesystem::remove_all (home(), ignored);
            });
        }

        juceInit = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }

    static std::string& home()
    {
        static std::string path;
        return path;
    }

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceInit;
};
} // namespace veltraxon::benchmarks
