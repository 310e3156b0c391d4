#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE__)
    #include <xmmintrin.h>
#endif

namespace veltraxon::test
{
/** The engine leaves flush-to-zero on, as the processor's block scope expects;
    a test restores the thread's mode afterwards so that no other test inherits it.
*/
class ScopedFloatingPointMode
{
public:
    ScopedFloatingPointMode()
    {
#if defined(__SSE__)
        saved = _mm_getcsr();
#endif
    }

    ~ScopedFloatingPointMode()
    {
#if defined(__SSE__)
        _mm_setcsr (saved);
#endif
    }

    static unsigned int denormalBits()
    {
#if defined(__SSE__)
        return _mm_getcsr() & 0x8040u;
#else
        return 0;
#endif
    }

    static void clearDenormalBits()
    {
#if defined(__SSE__)
        _mm_setcsr (_mm_getcsr() & ~0x8040u);
#endif
    }

private:
    unsigned int saved = 0;
};

/** A repeatable mix of tones, swells, bursts of noise, silences and an offset, in stereo, with a key. */
struct VariedSignal
{
    std::vector<float> left, right, key;
};

inline VariedSignal makeVariedSignal (int numSamples, float sampleRate, uint32_t seed = 12345u)
{
    VariedSignal signal;
    signal.left.resize ((size_t) numSamples);
    signal.right.resize ((size_t) numSamples);
    signal.key.resize ((size_t) numSamples);

    uint32_t state = seed;
    auto noise = [&state]
    {
        state = state * 1664525u + 1013904223u;
        return (float) (state >> 8) / 8388608.0f - 1.0f;
    };

    const double twoPi = 6.283185307179586;

    for (int i = 0; i < numSamples; ++i)
    {
        const double t = i / (double) sampleRate;
        const int section = (int) (t * 4.0) % 8; // a new character every 250 ms

        // A swell that sweeps the level across the thresholds the tests use.
        const double swell = std::pow (10.0, (-50.0 + 45.0 * (0.5 + 0.5 * std::sin (twoPi * 0.7 * t))) / 20.0);
        double l = 0.0, r = 0.0;

        switch (section)
        {
            case 0: l = std::sin (twoPi * 110.0 * t); r = std::sin (twoPi * 165.0 * t + 0.3); break;
            case 1: l = noise(); r = noise(); break;
            case 2: l = r = (i % 2205 < 40) ? noise() * 4.0 : 0.0; break; // drum-like hits
            case 3: l = r = 0.0; break;                                    // silence
            case 4: l = 0.3 + 0.2 * std::sin (twoPi * 3000.0 * t); r = -0.25; break; // offsets
            case 5: l = std::sin (twoPi * 40.0 * t) * 3.0; r = noise() * 1.0e-6; break;
            case 6: l = std::sin (twoPi * 2500.0 * t) * (i % 300 < 150 ? 1.0 : 0.01); r = l * 0.5; break;
            default: l = noise() * 1.0e-30; r = 1.0e-38; break; // denormal territory
        }

        signal.left[(size_t) i] = (float) (l * swell);
        signal.right[(size_t) i] = (float) (r * swell);
        signal.key[(size_t) i] = (float) (std::sin (twoPi * 60.0 * t) * swell * (1.0 + 0.5 * noise()));
    }

    return signal;
}
} // namespace veltraxon::test
