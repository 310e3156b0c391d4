#include <benchmark/benchmark.h>

#include "DovuvaruvAudioProcessor.h"
#include "support/StereoSignals.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
constexpr double sampleRate = 48000.0;

/** A home folder of its own (the processor writes its "Default" preset there) and the framework's message thread. */
struct Environment
{
    static void ensure()
    {
        // Never torn down: the framework must not be shut down by a static destructor.
        static const auto* environment = new Environment();
        juce::ignoreUnused (environment);
    }

private:
    Environment()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltraxon-benchmark-XXXXXX").string();

        if (mkdtemp (pattern.data()) != nullptr)
        {
            home() = pattern;
            setenv ("HOME", pattern.c_str(), 1);
            std::atexit ([]
                         {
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

/** Two seconds of programme-like stereo at the benchmark's rate. */
const veltraxon::test::StereoSignal& programme()
{
    static const auto p = veltraxon::test::makeProgramme ((int) sampleRate * 2, sampleRate);
    return p;
}

void setParameter (juce::AudioProcessor& processor, const char* id, float value)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->paramID == id)
                ranged->setValueNotifyingHost (ranged->convertTo0to1 (value));
}

// args: oversampling choice (0 off, 1 2x, 2 4x, 3 8x), block size in samples
void processorCost (benchmark::State& state)
{
    Environment::ensure();

    const auto choice = (int) state.range (0);
    const auto blockSize = (int) state.range (1);

    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());

    // The engine benchmark's settings: threshold -24 dB, ratio 4, attack 1 ms, release 300 ms.
    setParameter (*processor, "knob3", 24.0f);
    setParameter (*processor, "knob4", 2.0f);
    setParameter (*processor, "knob5", 3.0f);
    setParameter (*processor, "knob6", 2.0f);
    setParameter (*processor, "os", (float) choice);

    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);

    const auto& input = programme();
    const auto length = input.left.size();

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    size_t position = 0;
    int64_t samples = 0;

    for (auto _ : state)
    {
        buffer.copyFrom (0, 0, input.left.data() + position, blockSize);
        buffer.copyFrom (1, 0, input.right.data() + position, blockSize);

        processor->processBlock (buffer, midi);

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();

        samples += blockSize;
        position += (size_t) blockSize;

        if (position + (size_t) blockSize > length)
            position = 0;
    }

    processor->releaseResources();

    state.SetItemsProcessed (samples);
    state.counters["ns_per_sample_per_channel"] = benchmark::Counter ((double) samples * 2.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["ns_per_pair"] = benchmark::Counter ((double) samples * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_factor"] = benchmark::Counter ((double) samples / sampleRate, benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK (processorCost)
    ->ArgNames ({ "os", "block" })
    ->Args ({ 0, 512 })
    ->Args ({ 1, 512 })
    ->Args ({ 2, 512 })
    ->Args ({ 3, 512 })
    ->Args ({ 0, 64 })
    ->Args ({ 1, 64 })
    ->Args ({ 2, 64 })
    ->Args ({ 3, 64 });
