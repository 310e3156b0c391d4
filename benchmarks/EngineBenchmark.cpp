#include <benchmark/benchmark.h>

#include "CompressorEngine.h"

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

/** Two seconds of programme-like stereo: tones, noise and hits whose level swells across the threshold. */
struct Programme
{
    std::vector<float> left, right, key;

    Programme()
    {
        const int numSamples = (int) sampleRate * 2;
        left.resize ((size_t) numSamples);
        right.resize ((size_t) numSamples);
        key.resize ((size_t) numSamples);

        uint32_t state = 987654321u;
        auto noise = [&state]
        {
            state = state * 1664525u + 1013904223u;
            return (float) (state >> 8) / 8388608.0f - 1.0f;
        };

        const double twoPi = 6.283185307179586;

        for (int i = 0; i < numSamples; ++i)
        {
            const double t = i / (double) sampleRate;
            const double swellDb = -36.0 + 30.0 * (0.5 + 0.5 * std::sin (twoPi * 0.9 * t));
            const double swell = std::pow (10.0, swellDb / 20.0);
            const double hit = (i % 12000) < 600 ? 4.0 * std::exp (-(i % 12000) / 120.0) : 0.0;
            const double tone = 0.6 * std::sin (twoPi * 220.0 * t) + 0.3 * std::sin (twoPi * 1375.0 * t);

            left[(size_t) i] = (float) (swell * (tone + 0.2 * noise() + hit * noise()));
            right[(size_t) i] = (float) (swell * (0.8 * tone + 0.2 * noise() + hit * noise()));
            key[(size_t) i] = (float) (swell * (0.5 * tone + hit));
        }
    }
};

const Programme& programme()
{
    static const Programme p;
    return p;
}

// args: automatic release (0/1), key detection (0/1), mono (0/1)
void engineCost (benchmark::State& state)
{
    const bool automaticRelease = state.range (0) != 0;
    const bool keyDetection = state.range (1) != 0;
    const bool mono = state.range (2) != 0;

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

        if (mono)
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
    state.counters["ns_per_pair"] = benchmark::Counter ((double) pairs * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);

#if defined(__SSE__)
    _mm_setcsr (savedMode);
#endif
}
} // namespace

BENCHMARK (engineCost)
    ->ArgNames ({ "auto_release", "key", "mono" })
    ->Args ({ 0, 0, 0 })
    ->Args ({ 1, 0, 0 })
    ->Args ({ 0, 1, 0 })
    ->Args ({ 1, 1, 0 })
    ->Args ({ 1, 0, 1 });
