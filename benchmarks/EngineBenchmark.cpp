#include <benchmark/benchmark.h>

#include "CompressorEngine.h"
#include "support/StereoSignals.h"

#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE__)
    #include <xmmintrin.h>
#endif

namespace
{
constexpr float sampleRate = 48000.0f;
constexpr int blockSize = 512;

/** Two seconds of programme-like stereo at the benchmark's rate. */
const veltraxon::test::StereoSignal& programme()
{
    static const auto p = veltraxon::test::makeProgramme ((int) sampleRate * 2, sampleRate);
    return p;
}

// args: automatic release (0/1), key detection (0/1), mono (0/1), block API (0: a call per sample)
void engineCost (benchmark::State& state)
{
    const bool automaticRelease = state.range (0) != 0;
    const bool keyDetection = state.range (1) != 0;
    const bool mono = state.range (2) != 0;
    const bool wholeBlocks = state.range (3) != 0;

#if defined(__SSE__)
    const auto savedMode = _mm_getcsr();
    _mm_setcsr (savedMode | 0x8040u); // as the processor's block scope does
#endif

    const auto& input = programme();
    const size_t length = input.left.size();

    CompressorEngine engine;
    engine.setSampleRate (sampleRate);
    engine.setThreshold (-24.0f);
    engine.setRatioIndex (1);
    engine.setAttackIndex (2);
    engine.setReleaseIndex (automaticRelease ? 5 : 1);
    engine.setOutputGainDb (1.0f);
    engine.setPrefilter (0);

    float left[blockSize], right[blockSize];
    size_t position = 0;
    int64_t pairs = 0;

    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            left[i] = input.left[position + (size_t) i];
            right[i] = input.right[position + (size_t) i];
        }

        const float* key = input.key.data() + position;

        if (wholeBlocks)
        {
            engine.setSidechainDetect (keyDetection);

            if (mono)
                engine.processMonoBlock (left, key, blockSize);
            else
                engine.processStereoBlock (left, right, key, blockSize);
        }
        else if (mono)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                engine.setSidechainDetect (keyDetection);
                engine.processMono (left + i, keyDetection ? key[i] : 0.0f);
            }
        }
        else
        {
            for (int i = 0; i < blockSize; ++i)
            {
                engine.setSidechainDetect (keyDetection);
                engine.processStereo (left + i, right + i, keyDetection ? key[i] : 0.0f);
            }
        }

        benchmark::DoNotOptimize (left);
        benchmark::DoNotOptimize (right);
        benchmark::ClobberMemory();

        pairs += blockSize;
        position += blockSize;
        if (position + blockSize > length)
            position = 0;
    }

    state.SetItemsProcessed (pairs);
    // Seconds per stereo pair (a mono sample in the mono case), printed with an SI prefix: "47.2n" is 47.2 ns.
    state.counters["per_pair"] = benchmark::Counter ((double) pairs, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);

#if defined(__SSE__)
    _mm_setcsr (savedMode);
#endif
}

// The C math calls that the automatic-release path makes for one pair, on independent values
// so that nothing waits for anything: the floor that the engine's own arithmetic sits on.
void mathCallsAlone (benchmark::State& state)
{
    const auto& input = programme();
    const size_t length = input.left.size();
    size_t position = 0;
    int64_t pairs = 0;
    float sum = 0.0f;

    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const float x = std::fabs (input.left[position + (size_t) i]) + 1.0e-3f;
            const float crestFactor = 20.0f * log10f (sqrtf (x / 0.01f));
            const float level = 20.0f * log10f (sqrtf (x));
            const float coefficient = 1.0f - expf (-4.605f / ((x * 1000.0f * 0.001f) * sampleRate));
            const float gain = powf (10.0f, -x / 20.0f);
            sum += crestFactor + level + coefficient + gain;
        }

        benchmark::DoNotOptimize (sum);
        pairs += blockSize;
        position += blockSize;
        if (position + blockSize > length)
            position = 0;
    }

    state.counters["per_pair"] = benchmark::Counter ((double) pairs, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The same calls in the order in which the automatic release needs them within one pair:
// crest factor, release target, release coefficient, gain. Each pair's chain still stands on
// its own, so consecutive pairs may overlap as far as the processor allows.
void mathCallsChained (benchmark::State& state)
{
    const auto& input = programme();
    const size_t length = input.left.size();
    size_t position = 0;
    int64_t pairs = 0;
    float out[blockSize];

    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const float x = std::fabs (input.left[position + (size_t) i]) + 1.0e-3f;
            const float level = 20.0f * log10f (sqrtf (x));
            const float crestFactor = 20.0f * log10f (sqrtf (x / 0.01f));
            const float releaseMs = 100.0f + 2300.0f / (crestFactor + 1.0f);
            const float coefficient = 1.0f - expf (-4.605f / ((releaseMs * 0.001f) * sampleRate));
            const float reduction = (level + 40.0f) * coefficient;
            out[i] = powf (10.0f, -reduction / 20.0f);
        }

        benchmark::DoNotOptimize (out);
        benchmark::ClobberMemory();
        pairs += blockSize;
        position += blockSize;
        if (position + blockSize > length)
            position = 0;
    }

    state.counters["per_pair"] = benchmark::Counter ((double) pairs, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK (mathCallsAlone);
BENCHMARK (mathCallsChained);

BENCHMARK (engineCost)
    ->ArgNames ({ "auto_release", "key", "mono", "block" })
    ->Args ({ 0, 0, 0, 0 })
    ->Args ({ 1, 0, 0, 0 })
    ->Args ({ 0, 1, 0, 0 })
    ->Args ({ 1, 1, 0, 0 })
    ->Args ({ 1, 0, 1, 0 })
    ->Args ({ 0, 0, 0, 1 })
    ->Args ({ 1, 0, 0, 1 })
    ->Args ({ 0, 1, 0, 1 })
    ->Args ({ 1, 1, 0, 1 })
    ->Args ({ 0, 0, 1, 1 })
    ->Args ({ 1, 0, 1, 1 });
