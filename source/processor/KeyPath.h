#pragma once

#include "ChainFilters.h"
#include "HalfBandOversampler.h"
#include "KeyRider.h"
#include "SignalChain.h"

#include <array>
#include <cstdint>
#include <vector>

/** The detector's key: channel 0 as it arrived, high-passed by the ladder, up-sampled to the
    engine's rate and scaled by the "Freq" row's key gain.

    It runs on every block, whether or not the engine reads it, so that every block costs the
    same and the key is simply there, warm, whenever SideChain comes on. While the ladder's
    glides rest (all but 50 ms after a change of "Freq"), a KeyRider works the block beside the
    engine; otherwise process() works it here first. Both give the same key, bit for bit.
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

    /** Sets the ladder for a block's "Freq" row; a new row starts its glides. */
    void setRow (const SignalChain::FreqRow& row) noexcept;

    /** One block of channel 0 (numSamples, at most the prepared block size) with the block's
        "Freq" row and oversampling exponent (0 to 3); returns the key, numSamples << exponent
        samples scaled by the key gain.
    */
    const float* process (const float* input, int numSamples, const SignalChain::FreqRow& row, int exponent) noexcept;

    /** True when a rider can work the next block at this exponent: the glides rest. */
    bool canRide (int exponent) const noexcept;

    /** A rider for one block of channel 0, as process() would work it; hand it back to finishRide(). */
    template <int exponent>
    KeyRider<exponent> startRide (const float* input, int numSamples, float keyGain) noexcept
    {
        float* key = exponent > 0 ? upsampled.data() : filtered.data();
        return KeyRider<exponent> (ladder.getRestingCore(), exponent > 0 ? &oversamplers[(size_t) exponent - 1] : nullptr, input, numSamples, keyGain,
                                   filtered.data(), key);
    }

    /** Takes back the states of a rider that has worked its whole block. */
    template <int exponent>
    void finishRide (const KeyRider<exponent>& rider) noexcept
    {
        ladder.takeState (rider.getLadder());

        if constexpr (exponent > 0)
        {
            auto& oversampler = oversamplers[(size_t) exponent - 1];
            rider.storeInto (oversampler);
            oversampler.snapToZero();
        }

        countWork (rider.getDone(), exponent);
    }

    /** What the path has worked through since it was constructed, in samples. */
    struct Work
    {
        int64_t filtered = 0, upsampled = 0;
    };

    const Work& getWork() const noexcept { return work; }

private:
    void countWork (int numSamples, int exponent) noexcept;

    KeyFilter ladder;
    std::array<HalfBandOversampler<float>, HalfBand::maxExponent> oversamplers;
    std::vector<float> filtered, upsampled;
    Work work;
};
