// The worst block, not the average: a host's audio deadline is missed by the slowest block.
//
// Each case plays about 2.5 s of programme through a processor in host-sized blocks, with one
// kind of event on the way, and times every block (and the host's release, where that is the
// event). It runs five times; a block's cost is the least of its five times, which keeps the
// machine's own interruptions out and leaves whatever the block itself pays for. The figures
// are the median block, the largest (the first block after a preparation is exempt), their
// ratio, the largest as a share of the block's real-time budget, and whether the largest is
// within twice the median plus 50 us (what setting up a new factor may cost) and the budget.
// A change of factor is measured from the block that makes it: the blocks at the old factor
// cost what that factor costs.

#include <benchmark/benchmark.h>

#include "BenchmarkEnvironment.h"
#include "DovuvaruvAudioProcessor.h"
#include "ParameterIds.h"
#include "support/StereoSignals.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

using veltraxon::benchmarks::BenchmarkEnvironment;

namespace
{
enum class Event
{
    sideChainOn,    // SideChain switched on during playback
    factorChange,   // the factor changes while SideChain is off
    freqToStepFive, // Freq reaches step 5 while SideChain is off
    afterAFreqMove, // the second after a move of Freq while SideChain is off
    freshInstance,  // a fresh instance's first seconds, SideChain never touched
    tinyBlocks,     // host blocks of 1 to 3 samples
    release,        // the host releases the instance during playback
};

const char* const eventNames[] = { "SideChain on", "factor change", "Freq to step 5", "after a Freq move", "fresh instance", "blocks of 1 to 3", "release" };

constexpr double seconds = 2.5;
constexpr int runs = 5;

void setParameter (juce::AudioProcessor& processor, const char* id, float value)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->paramID == id)
                ranged->setValueNotifyingHost (ranged->convertTo0to1 (value));
}

/** The nanoseconds of each block of one run and the block's length in samples; the first
    block after a preparation is marked with -1 nanoseconds. A release counts as a block of
    the host's usual length.
*/
struct Timed
{
    int64_t nanoseconds;
    int length;
};

std::vector<Timed> timeOneRun (Event event, double sampleRate, int factorExponent, int blockSize, const veltraxon::test::StereoSignal& input)
{
    using Clock = std::chrono::steady_clock;

    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    setParameter (*processor, ParameterIds::threshold, 24.0f);
    setParameter (*processor, ParameterIds::ratio, 2.0f);
    // A change of factor comes to the case's factor from the other one, and is measured against the blocks after it.
    const auto otherExponent = factorExponent == 0 ? 3 : 0;
    setParameter (*processor, ParameterIds::oversampling, (float) (event == Event::factorChange ? otherExponent : factorExponent));
    setParameter (*processor, ParameterIds::sideChain, 0.0f);

    // Hosts that hand over tiny blocks prepare for their usual length.
    const auto preparedSize = blockSize;
    processor->setRateAndBufferSizeDetails (sampleRate, preparedSize);
    processor->prepareToPlay (sampleRate, preparedSize);

    const auto total = (int) (seconds * sampleRate);
    const auto eventAt = event == Event::afterAFreqMove || event == Event::factorChange ? total / 5 : total / 2;
    juce::AudioBuffer<float> buffer (2, preparedSize);
    juce::MidiBuffer midi;
    std::vector<Timed> times;
    // Growing it while timing would copy it between two blocks and leave the next one cold.
    times.reserve ((size_t) total + 1);
    bool exempt = true;
    bool eventDone = false;

    for (int position = 0, block = 0; position < total; ++block)
    {
        const auto length = event == Event::tinyBlocks ? 1 + block % 3 : blockSize;
        const auto start = (size_t) (position % ((int) input.left.size() - preparedSize));

        // A fresh instance is the whole case: the ladder glides from where it was built.
        if (! eventDone && position >= eventAt && event != Event::freshInstance && event != Event::tinyBlocks)
        {
            eventDone = true;

            switch (event)
            {
                case Event::sideChainOn:
                    setParameter (*processor, ParameterIds::sideChain, 1.0f);
                    break;
                case Event::factorChange:
                    setParameter (*processor, ParameterIds::oversampling, (float) factorExponent);
                    exempt = false;
                    times.assign (times.size(), { -1, 0 });
                    break;
                case Event::freqToStepFive:
                    setParameter (*processor, ParameterIds::freq, 5.0f);
                    break;
                case Event::afterAFreqMove:
                    setParameter (*processor, ParameterIds::freq, 3.0f);
                    break;
                case Event::release:
                {
                    const auto before = Clock::now();
                    processor->releaseResources();
                    times.push_back ({ std::chrono::duration_cast<std::chrono::nanoseconds> (Clock::now() - before).count(), blockSize });
                    break;
                }
                case Event::freshInstance:
                case Event::tinyBlocks:
                    break;
            }
        }

        buffer.setSize (2, length, false, false, true);
        buffer.copyFrom (0, 0, input.left.data() + start, length);
        buffer.copyFrom (1, 0, input.right.data() + start, length);

        const auto before = Clock::now();
        processor->processBlock (buffer, midi);
        const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds> (Clock::now() - before).count();

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        times.push_back ({ exempt ? -1 : elapsed, length });
        exempt = false;
        position += length;
    }

    processor->releaseResources();
    return times;
}

// args: event, rate in Hz, factor exponent (0 or 3), block size in samples
void worstBlock (benchmark::State& state)
{
    BenchmarkEnvironment::ensure();

    const auto event = (Event) state.range (0);
    const auto sampleRate = (double) state.range (1);
    const auto exponent = (int) state.range (2);
    const auto blockSize = (int) state.range (3);
    const auto input = veltraxon::test::makeProgramme ((int) (sampleRate * 0.5), sampleRate);

    std::vector<Timed> least;

    for (auto _ : state)
    {
        least.clear();

        for (int run = 0; run < runs; ++run)
        {
            const auto times = timeOneRun (event, sampleRate, exponent, blockSize, input);
            least.resize (times.size(), { std::numeric_limits<int64_t>::max(), 0 });

            for (size_t i = 0; i < times.size(); ++i)
                least[i] = { std::min (least[i].nanoseconds, times[i].nanoseconds), times[i].length };
        }
    }

    least.erase (std::remove_if (least.begin(), least.end(), [] (const Timed& t) { return t.nanoseconds < 0; }), least.end());

    std::vector<int64_t> sorted;
    double largest = 0.0, largestShare = 0.0;

    for (const auto& t : least)
    {
        sorted.push_back (t.nanoseconds);
        largest = std::max (largest, (double) t.nanoseconds * 1.0e-3);
        largestShare = std::max (largestShare, (double) t.nanoseconds * 1.0e-9 / ((double) t.length / sampleRate));
    }

    std::nth_element (sorted.begin(), sorted.begin() + (long) sorted.size() / 2, sorted.end());
    const auto median = (double) sorted[sorted.size() / 2] * 1.0e-3;

    state.SetLabel (eventNames[(int) event]);
    state.counters["median_us"] = median;
    state.counters["largest_us"] = largest;
    state.counters["ratio"] = largest / median;
    state.counters["largest_pct_of_budget"] = 100.0 * largestShare;
    state.counters["within_target"] = largest <= 2.0 * median + 50.0 && largestShare <= 1.0 ? 1.0 : 0.0;
}

void everyCase (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "event", "rate", ParameterIds::oversampling, "block" });

    for (int event = 0; event <= (int) Event::release; ++event)
        for (const int64_t rate : { 48000, 192000 })
            for (const int64_t exponent : { 0, 3 })
                for (const int64_t block : { 64, 512 })
                    b->Args ({ event, rate, exponent, block });
}
} // namespace

BENCHMARK (worstBlock)->Apply (everyCase)->Iterations (1)->Unit (benchmark::kMicrosecond);
