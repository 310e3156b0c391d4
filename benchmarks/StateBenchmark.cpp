#include <benchmark/benchmark.h>

#include "BenchmarkEnvironment.h"
#include "DovuvaruvAudioProcessor.h"

// What the host's state calls and the value-tree state's timer pass cost; each holds the tree
// lock for about this long, which is how long any other thread may wait for it.

using veltraxon::benchmarks::BenchmarkEnvironment;

namespace
{
void stateSave (benchmark::State& state)
{
    BenchmarkEnvironment::ensure();
    DovuvaruvAudioProcessor processor;
    juce::MemoryBlock block;

    for (auto _ : state)
    {
        processor.getStateInformation (block);
        benchmark::DoNotOptimize (block.getData());
    }
}

void stateRestore (benchmark::State& state)
{
    BenchmarkEnvironment::ensure();
    DovuvaruvAudioProcessor processor;
    juce::MemoryBlock saved[2];

    processor.getStateInformation (saved[0]);
    processor.getParameters()[0]->setValueNotifyingHost (0.5f);
    processor.getStateInformation (saved[1]);

    int which = 0;

    // Alternates two states, so every restore also sets a parameter.
    for (auto _ : state)
    {
        processor.setStateInformation (saved[which].getData(), (int) saved[which].getSize());
        which ^= 1;
    }
}

void timerPass (benchmark::State& state)
{
    BenchmarkEnvironment::ensure();
    DovuvaruvAudioProcessor processor;
    auto& tree = dynamic_cast<GuardedValueTreeState&> (processor.getValueTreeState());
    auto* parameter = processor.getParameters()[0];
    float value = 0.0f;

    // One parameter changed before each pass, as while a knob turns.
    for (auto _ : state)
    {
        value = value > 0.5f ? 0.25f : 0.75f;
        parameter->setValueNotifyingHost (value);
        tree.flushPendingValues();
    }
}
} // namespace

BENCHMARK (stateSave);
BENCHMARK (stateRestore);
BENCHMARK (timerPass);
