#pragma once

#include "ChainFilters.h"
#include "HalfBandOversampler.h"
#include "SignalChain.h"

#include <array>
#include <vector>

/** The detector's key: channel 0 as it arrived, high-passed by the ladder, up-sampled to the
    engine's rate and scaled by the "Freq" row's key gain.

    While the key cannot reach the output (the SideChain switch off) the path does not run: it
    keeps the recent input and what each block set, and replays them when the switch comes on,
    so the key comes out bit for bit as if it had run all along. A stretch that fits the record
    replays from the exact state at its start. A longer one replays the last window from a
    silent start, which the ladder and the oversampler forget bit for bit well inside the
    window (the tests measure it). The ladder at full resonance never forgets, so at that
    step the path keeps running; a change of factor also brings it up to date first.
*/
class KeyPath
{
public:
    /** Seconds of input a cold start needs before the key comes out exact. */
    static constexpr double windowSeconds = 1.0;

    KeyPath();

    /** Sizes the record for the rate and the longest block; clears everything. Allocates. */
    void prepare (double sampleRate, int maximumBlockSize);

    /** Clears the ladder's state (the oversamplers keep theirs); the glides jump to their targets. */
    void resetLadder() noexcept;

    /** Clears the filters, the oversamplers and the record. */
    void reset() noexcept;

    /** One block of channel 0 (numSamples, at most the prepared block size) with the block's
        "Freq" row and oversampling exponent (0 to 3). With keyNeeded, returns the key
        (numSamples << exponent samples, scaled by the key gain), else nullptr.
    */
    const float* process (const float* input, int numSamples, const SignalChain::FreqRow& row, int exponent, bool keyNeeded) noexcept;

    /** Samples a cold start replays at least, at the prepared rate. */
    int getWindowSamples() const noexcept { return windowSamples; }

private:
    struct Mark
    {
        int length, exponent;
        float cutoffHz, resonance;
        // The glides before this block's settings, and whether they were resting there.
        float cutoffTarget, resonanceTarget;
        bool glidesAtRest;
    };

    struct Anchor
    {
        KeyFilter::Memory ladder;
        std::array<HalfBandOversampler<float>, HalfBand::maxExponent> oversamplers;
    };

    void runBlock (const float* input, int numSamples, float cutoffHz, float resonance, int exponent) noexcept;
    void record (const float* input, int numSamples, const SignalChain::FreqRow& row, int exponent) noexcept;
    bool moveAnchorForward (int incoming) noexcept;
    void catchUp() noexcept;

    const Mark& markAt (int index) const noexcept { return marks[(size_t) ((firstMark + index) % (int) marks.size())]; }

    KeyFilter ladder;
    std::array<HalfBandOversampler<float>, HalfBand::maxExponent> oversamplers;
    Anchor anchor;

    std::vector<float> recorded;
    int recordStart = 0, recordLength = 0;
    std::vector<Mark> marks;
    int firstMark = 0, numMarks = 0;
    int windowSamples = 0;

    std::vector<float> filtered, upsampled;
    int lastExponent = 0;
};
