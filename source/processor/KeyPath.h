#pragma once

#include "ChainFilters.h"
#include "HalfBandOversampler.h"
#include "SignalChain.h"

#include <array>
#include <cstdint>
#include <vector>

/** The detector's key: channel 0 as it arrived, high-passed by the ladder, up-sampled to the
    engine's rate and scaled by the "Freq" row's key gain.

    It runs on every block, whether or not the engine reads it, so that every block costs the
    same and the key is simply there, warm, whenever SideChain comes on.
*/
class KeyPath
{
public:
    KeyPath();

    /** Takes the rate in Hz and the longest block in samples; clears everything. Allocates. */
    void prepare (double sampleRate, int maximumBlockSize);

    /** Clears the ladder's state (the oversamplers keep theirs); the glides jump to their targets. */
    void resetLadder() noexcept;

    /** Clears the ladder and the oversamplers. */
    void reset() noexcept;

    /** One block of channel 0 (numSamples, at most the prepared block size) with the block's
        "Freq" row and oversampling exponent (0 to 3); returns the key, numSamples << exponent
        samples scaled by the key gain.
    */
    const float* process (const float* input, int numSamples, const SignalChain::FreqRow& row, int exponent) noexcept;

    /** What the path has worked through since it was constructed, in samples. */
    struct Work
    {
        int64_t filtered = 0, upsampled = 0;
    };

    const Work& getWork() const noexcept { return work; }

private:
    KeyFilter ladder;
    std::array<HalfBandOversampler<float>, HalfBand::maxExponent> oversamplers;
    std::vector<float> filtered, upsampled;
    Work work;
};
