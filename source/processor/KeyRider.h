#pragma once

#include "HalfBandOversampler.h"
#include "KeyLadderCore.h"
#include "PerSample.h"

#include <type_traits>

/** The key for one block, worked one base-rate sample at a time: the resting ladder, the up-
    sampling to the engine's rate and the key gain, every state carried in this object.

    The ladder is one long serial chain (about 60 cycles a sample) that leaves the processor
    mostly idle, while the engine's own loops are short chains and independent math. The
    engine therefore steps this rider inside its loops, one base-rate sample per 2^exponent
    of its own, so that both run at once; each stage works the key the next stage reads.
*/
template <int exponent>
class KeyRider
{
public:
    /** Engine samples per base-rate sample. */
    static constexpr int factor = 1 << exponent;

    /** numSamples of input (channel 0 as it arrived) into factor * numSamples key samples. */
    KeyRider (const KeyLadderCore& restingLadder, const HalfBandOversampler<float>* keyOversampler, const float* input, int numSamples,
              float keyGain, float* key) noexcept
        : ladder (restingLadder)
        , up (keyOversampler)
        , in (input)
        , out (key)
        , gain (keyGain)
        , total (numSamples)
    {
    }

    /** Works the next base-rate sample, if any is left. */
    VELTRAXON_PER_SAMPLE void step() noexcept
    {
        if (done >= total)
            return;

        const auto filtered = ladder.processSample (in[done]);

        if constexpr (exponent == 0)
        {
            out[done] = filtered * gain;
        }
        else
        {
            float upsampled[factor];
            up.run (filtered, upsampled);

            for (int j = 0; j < factor; ++j)
                out[done * factor + j] = upsampled[j] * gain;
        }

        ++done;
    }

    /** Works up to count more base-rate samples. */
    void step (int count) noexcept
    {
        for (int i = 0; i < count && done < total; ++i)
            step();
    }

    /** The key, of which the first getDone() * factor samples are worked. */
    const float* getKey() const noexcept { return out; }

    int getDone() const noexcept { return done; }
    int getTotal() const noexcept { return total; }

    /** The ladder's states as they now stand. */
    const KeyLadderCore& getLadder() const noexcept { return ladder; }

    /** Hands the up-sampling states back to the oversampler they came from. */
    void storeInto (HalfBandOversampler<float>& keyOversampler) const noexcept
    {
        if constexpr (exponent > 0)
            up.storeInto (keyOversampler);
    }

private:
    struct NoUpsampling
    {
        explicit NoUpsampling (const HalfBandOversampler<float>*) noexcept {}
    };

    struct Upsampling : HalfBandOversampler<float>::template UpRun<(exponent > 0 ? exponent : 1)>
    {
        explicit Upsampling (const HalfBandOversampler<float>* oversampler) noexcept
            : HalfBandOversampler<float>::template UpRun<(exponent > 0 ? exponent : 1)> (*oversampler)
        {
        }
    };

    KeyLadderCore ladder;
    std::conditional_t<exponent == 0, NoUpsampling, Upsampling> up;
    const float* in;
    float* out;
    float gain;
    int done = 0, total;
};

/** What the engine steps when nothing rides along. */
struct NoRider
{
    static constexpr int factor = 1;

    void step() noexcept {}
    void step (int) noexcept {}
};
