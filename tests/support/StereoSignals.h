#pragma once

// Test signals as plain sample vectors, for the engine (which has no JUCE) and the benchmarks.

#include "support/Noise.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace veltraxon::test
{
/** A stereo signal with a key (detector) channel of the same length. */
struct StereoSignal
{
    std::vector<float> left, right, key;
};

/** A repeatable mix of tones, swells, bursts of noise, silences and an offset, in stereo, with a key. */
inline StereoSignal makeVariedSignal (int numSamples, float sampleRate, uint32_t seed = 12345u)
{
    StereoSignal signal;
    signal.left.resize ((size_t) numSamples);
    signal.right.resize ((size_t) numSamples);
    signal.key.resize ((size_t) numSamples);

    LcgNoise noise (seed);
    const double twoPi = 6.283185307179586;

    for (int i = 0; i < numSamples; ++i)
    {
        const double t = i / (double) sampleRate;
        const int section = (int) (t * 4.0) % 8; // a new character every 250 ms

        // A swell that sweeps the level across the thresholds the tests use.
        const double swell = std::pow (10.0, (-50.0 + 45.0 * (0.5 + 0.5 * std::sin (twoPi * 0.7 * t))) / 20.0);
        double l = 0.0, r = 0.0;

        // One row per section reads as a table.
        // clang-format off
        switch (section)
        {
            case 0: l = std::sin (twoPi * 110.0 * t); r = std::sin (twoPi * 165.0 * t + 0.3); break;
            case 1: l = noise.nextBipolar(); r = noise.nextBipolar(); break;
            case 2: l = r = (i % 2205 < 40) ? noise.nextBipolar() * 4.0 : 0.0; break; // drum-like hits
            case 3: l = r = 0.0; break;                                                  // silence
            case 4: l = 0.3 + 0.2 * std::sin (twoPi * 3000.0 * t); r = -0.25; break;   // offsets
            case 5: l = std::sin (twoPi * 40.0 * t) * 3.0; r = noise.nextBipolar() * 1.0e-6; break;
            case 6: l = std::sin (twoPi * 2500.0 * t) * (i % 300 < 150 ? 1.0 : 0.01); r = l * 0.5; break;
            default: l = noise.nextBipolar() * 1.0e-30; r = 1.0e-38; break; // denormal territory
        }
        // clang-format on

        signal.left[(size_t) i] = (float) (l * swell);
        signal.right[(size_t) i] = (float) (r * swell);
        signal.key[(size_t) i] = (float) (std::sin (twoPi * 60.0 * t) * swell * (1.0 + 0.5 * noise.nextBipolar()));
    }

    return signal;
}

/** Programme-like stereo for the benchmarks: tones, noise and hits whose level swells across the
    threshold, with a key that follows the tone and the hits.
*/
inline StereoSignal makeProgramme (int numSamples, double sampleRate)
{
    StereoSignal signal;
    signal.left.resize ((size_t) numSamples);
    signal.right.resize ((size_t) numSamples);
    signal.key.resize ((size_t) numSamples);

    LcgNoise noise (987654321u);
    const double twoPi = 6.283185307179586;

    for (int i = 0; i < numSamples; ++i)
    {
        const double t = i / sampleRate;
        const double swellDb = -36.0 + 30.0 * (0.5 + 0.5 * std::sin (twoPi * 0.9 * t));
        const double swell = std::pow (10.0, swellDb / 20.0);
        const double hit = (i % 12000) < 600 ? 4.0 * std::exp (-(i % 12000) / 120.0) : 0.0;
        const double tone = 0.6 * std::sin (twoPi * 220.0 * t) + 0.3 * std::sin (twoPi * 1375.0 * t);

        signal.left[(size_t) i] = (float) (swell * (tone + 0.2 * noise.nextBipolar() + hit * noise.nextBipolar()));
        signal.right[(size_t) i] = (float) (swell * (0.8 * tone + 0.2 * noise.nextBipolar() + hit * noise.nextBipolar()));
        signal.key[(size_t) i] = (float) (swell * (0.5 * tone + hit));
    }

    return signal;
}
} // namespace veltraxon::test
