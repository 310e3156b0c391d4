/*
 * Times the whole processor with Google Benchmark, and two of the chain's own filters against the
 * framework's. processorCost builds the plug-in through its factory and sets parameters by plain
 * value. It then prepares the plug-in and plays the shared programme through processBlock in fixed
 * blocks, wrapping to the start before a block would overrun. The other two cases run one block at
 * a time through either a juce::dsp object or HalfBandOversampler or KeyFilter, as the argument
 * chooses. Every figure is an inverted rate counter, which is elapsed time divided by a scaled
 * count.
 */
#include <benchmark/benchmark.h>

#include "BenchmarkEnvironment.h"
#include "ChainFilters.h"
#include "DovuvaruvAudioProcessor.h"
#include "HalfBandOversampler.h"
#include "ParameterIds.h"
#include "support/StereoSignals.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

using veltraxon::benchmarks::BenchmarkEnvironment;

namespace
{
constexpr double sampleRate = 48000.0;

/** Two seconds of programme-like stereo at the benchmark's rate. */
const veltraxon::test::StereoSignal& programme()
{
    static const auto p = veltraxon::test::makeProgramme ((int) sampleRate * 2, sampleRate);
    return p;
}

// Scans every parameter for a ranged one with this ID and converts the plain value to 0..1 before
// notifying the host, so indices and dB figures are passed as written. An unknown ID changes
// nothing.
void setParameter (juce::AudioProcessor& processor, const char* id, float value)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->paramID == id)
                ranged->setValueNotifyingHost (ranged->convertTo0to1 (value));
}

// args: oversampling choice (0 off, 1 2x, 2 4x, 3 8x), block size in samples, SideChain (0 off, 1 on)
void processorCost (benchmark::State& state)
{
    // Needed before the processor exists: it supplies the message thread and the home folder that
    // the processor writes its preset to.
    BenchmarkEnvironment::ensure();

    const auto choice = (int) state.range (0);
    const auto blockSize = (int) state.range (1);
    const auto sideChain = state.range (2) != 0;

    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());

    // The engine benchmark's settings: threshold -24 dB, ratio 4, attack 1 ms, release 300 ms.
    setParameter (*processor, ParameterIds::threshold, 24.0f);
    setParameter (*processor, ParameterIds::ratio, 2.0f);
    setParameter (*processor, ParameterIds::attack, 3.0f);
    setParameter (*processor, ParameterIds::release, 2.0f);
    setParameter (*processor, ParameterIds::oversampling, (float) choice);
    setParameter (*processor, ParameterIds::sideChain, sideChain ? 1.0f : 0.0f);

    // Both calls get the block size that every iteration then uses, so no processed block exceeds
    // the prepared size.
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);

    const auto& input = programme();
    const auto length = input.left.size();

    // Allocated once, so the timed loop only copies and processes; the MIDI buffer stays empty.
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    size_t position = 0;
    int64_t samples = 0;

    for (auto _ : state)
    {
        buffer.copyFrom (0, 0, input.left.data() + position, blockSize);
        buffer.copyFrom (1, 0, input.right.data() + position, blockSize);

        processor->processBlock (buffer, midi);

        // Keeps the output observable so the processing cannot be optimised away.
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();

        samples += blockSize;
        position += (size_t) blockSize;

        // Wraps before a block would read past the end. With 96000 samples and 512-sample blocks,
        // the block starting at 95744 would end at 96256, so playback restarts at 0 and the last
        // 256 samples are never played.
        if (position + (size_t) blockSize > length)
            position = 0;
    }

    processor->releaseResources();

    state.SetItemsProcessed (samples);
    // Elapsed seconds divided by samples times 2e-9 gives nanoseconds per sample per channel. For
    // example, 96000 samples in 1.92 ms give 1.92e-3 / 1.92e-4 = 10.
    state.counters["ns_per_sample_per_channel"] = benchmark::Counter ((double) samples * 2.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["ns_per_pair"] = benchmark::Counter ((double) samples * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Seconds of audio per second of processing: 96000 samples (2 s at 48 kHz) processed in 20 ms
    // give 100.
    state.counters["realtime_factor"] = benchmark::Counter ((double) samples / sampleRate, benchmark::Counter::kIsRate);
}

// Why the chain carries its own filters: the same work through the framework's objects and
// through the chain's copies, per base-rate sample. args: 0 framework, 1 ours stage by stage
// for each sample, 2 ours with all stages of a direction fused
void oversampling8xUpAndDownCost (benchmark::State& state)
{
    constexpr int blockSize = 512;
    const auto& input = programme();
    const auto ours = state.range (0) != 0;
    const auto fusedStages = state.range (0) == 2;

    // The block and its dry copy: four channels up and straight down again.
    juce::dsp::Oversampling<float> framework (4, 3, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    // Set up with four channels and three 2x stages (8x), using half-band polyphase IIR filters at
    // maximum quality without integer latency, and prepared here for 512-sample blocks.
    framework.initProcessing (blockSize);
    HalfBandOversampler<FourLanes> fused;
    // Exponent 3 turns each FourLanes sample into eight. That is why up holds blockSize * 8 values
    // and sample i's outputs start at up + 8 * i.
    fused.setFactorExponent (3);
    std::vector<FourLanes> lanes (blockSize), up ((size_t) blockSize * 8);
    juce::AudioBuffer<float> buffer (4, blockSize);

    for (auto _ : state)
    {
        // Every iteration reloads the programme's first 512 samples, left into channels 0 and 2
        // and right into 1 and 3, so each pass processes the same input.
        for (int c = 0; c < 4; ++c)
            buffer.copyFrom (c, 0, (c % 2 == 0 ? input.left : input.right).data(), blockSize);

        if (ours)
        {
            // Packing the four channels into FourLanes sits inside the timing, a cost the
            // framework path does not pay.
            for (int i = 0; i < blockSize; ++i)
                lanes[(size_t) i] = FourLanes::of (buffer.getSample (0, i), buffer.getSample (1, i), buffer.getSample (2, i), buffer.getSample (3, i));

            if (fusedStages)
            {
                fused.upBlock (lanes.data(), up.data(), blockSize);
                fused.downBlock (up.data(), lanes.data(), blockSize);
            }
            else
            {
                for (int i = 0; i < blockSize; ++i)
                    fused.up (lanes[(size_t) i], up.data() + 8 * i);

                for (int i = 0; i < blockSize; ++i)
                    lanes[(size_t) i] = fused.down (up.data() + 8 * i);
            }

            // Runs once per block on both of our paths, so its cost is included.
            fused.snapToZero();
            benchmark::DoNotOptimize (lanes.data());
        }
        else
        {
            juce::dsp::AudioBlock<float> block (buffer);
            framework.processSamplesUp (block);
            framework.processSamplesDown (block);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
    }

    // Counts base-rate samples, not channels: 20n means 20 ns for one sample of all four channels
    // going up to 8x and back down.
    state.counters["ns_per_base_sample"] = benchmark::Counter ((double) state.iterations() * blockSize * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// args: 0 framework, 1 ours
void keyLadderCost (benchmark::State& state)
{
    constexpr int blockSize = 512;
    const auto& input = programme();
    const auto ours = state.range (0) != 0;
    const juce::dsp::ProcessSpec spec { sampleRate, blockSize, 1 };

    juce::dsp::LadderFilter<float> framework;
    framework.prepare (spec);
    framework.setMode (juce::dsp::LadderFilterMode::HPF24);
    framework.setCutoffFrequencyHz (30.0f);
    framework.setResonance (0.1f);
    KeyFilter key;
    key.prepare (spec);
    key.setCutoffFrequencyHz (30.0f);
    key.setResonance (0.1f);
    juce::AudioBuffer<float> buffer (1, blockSize);

    for (auto _ : state)
    {
        buffer.copyFrom (0, 0, input.left.data(), blockSize);

        if (ours)
        {
            // Reads and writes the same channel in place, as the framework's replacing context
            // does.
            key.process (buffer.getReadPointer (0), buffer.getWritePointer (0), blockSize);
        }
        else
        {
            juce::dsp::AudioBlock<float> block (buffer);
            framework.process (juce::dsp::ProcessContextReplacing<float> (block));
        }

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.counters["ns_per_sample"] = benchmark::Counter ((double) state.iterations() * blockSize * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

// The table the chain is held to: 512-sample blocks, SideChain off at every factor, and on
// without oversampling; then short blocks.
BENCHMARK (processorCost)
    ->ArgNames ({ ParameterIds::oversampling, "block", "sideChain" })
    ->Args ({ 0, 512, 0 })
    ->Args ({ 1, 512, 0 })
    ->Args ({ 2, 512, 0 })
    ->Args ({ 3, 512, 0 })
    ->Args ({ 0, 512, 1 })
    ->Args ({ 3, 512, 1 })
    ->Args ({ 0, 64, 0 })
    ->Args ({ 1, 64, 0 })
    ->Args ({ 2, 64, 0 })
    ->Args ({ 3, 64, 0 });

BENCHMARK (oversampling8xUpAndDownCost)->ArgName ("ours")->Arg (0)->Arg (1)->Arg (2);
BENCHMARK (keyLadderCost)->ArgName ("ours")->Arg (0)->Arg (1);
