#pragma once

#include <cmath>

/** The fixed tables and curves of the processor's signal chain. */
namespace SignalChain
{
/** What one step of the "Freq" selector sets. */
struct FreqRow
{
    /** Key high-pass cutoff in Hz and its resonance (0 to 1). */
    float ladderCutoffHz, ladderResonance;

    /** Centre of the "Lift" bell in Hz and its Q. */
    float bellFrequencyHz, bellQ;

    /** Linear gain on the key, never on the audio. */
    float keyGain;
};

/** The row for a "Freq" value of exactly 1 to 5; any other value gets a row with no key at all. */
const FreqRow& getFreqRow (float freqValue) noexcept;

/** The "transX" soft clip: 4 / pi near 0, 1 at 1, always between -2 and 2. */
inline float softClip (float x) noexcept
{
    return 2.0f * (atanf (x) * 0.63661975f);
}

/** Where the needle settles (0 to 1) for a steady gain change in dB (0 or negative). */
float needleTargetForGainDb (float gainDb) noexcept;

/** The needle one block later: 15 % of the way from where it was toward its target. */
inline float smoothNeedle (float previous, float target) noexcept
{
    return target * 0.15f + previous * 0.85f;
}

/** A latency in samples that may have a fraction, as the whole samples a host can compensate: truncated, never rounded. */
inline int wholeLatencySamples (float latencySamples) noexcept
{
    return latencySamples > 0.0f ? (int) latencySamples : 0;
}
} // namespace SignalChain
