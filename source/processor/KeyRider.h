#pragma once

#include "HalfBandOversampler.h"
#include "KeyLadderCore.h"
#include "PerSample.h"

#include <type_traits>

/** The key for one block, worked one base-rate sample at a time in two halves: the resting
    ladder (with the key gain when nothing is up-sampled), then the up-sampling to the engine's
    rate (with the key gain). Each half carries its states in a small object that a loop can
    hold in registers.

    The ladder is one long serial chain (about 60 cycles a sample) that leaves the processor
    mostly idle; the up-sampling is independent arithmetic. The engine steps the ladder inside
    its recurrence loop and the up-sampling inside its envelope loop, one base-rate sample per
    2^exponent of its own, so that both run beside its work. Detecting from the key, each stage
    works the key that the next stage reads; otherwise each works its own.
*/
template <int exponent>
class KeyRider
{
public:
    /** Engine samples per base-rate sample. */
    static constexpr int factor = 1 << exponent;

    /** numSamples of input (channel 0 as it arrived) into factor * numSamples key samples;
        filtered has room for numSamples (unused when nothing is up-sampled).
    */
    KeyRider (const KeyLadderCore& restingLadder, const HalfBandOversampler<float>* keyOversampler, const float* input, int numSamples,
              float keyGain, float* filteredScratch, float* key) noexcept
        : filtering { restingLadder, input, exponent > 0 ? filteredScratch : key, exponent > 0 ? 1.0f : keyGain, 0, numSamples }
        , upsampling { keyOversampler, exponent > 0 ? filteredScratch : nullptr, key, keyGain }
    {
    }

    /** The ladder's half: filters the next base-rate sample, if any is left. */
    struct Filtering
    {
        KeyLadderCore ladder;
        const float* in;
        float* out;
        float gain;
        int done, total;

        VELTRAXON_PER_SAMPLE void step() noexcept
        {
            if (done < total)
            {
                const auto filtered = ladder.processSample (in[done]);

                // Up-sampling applies the gain itself; filtered * 1 gives each sample back unchanged.
                out[done] = exponent > 0 ? filtered : filtered * gain;
                ++done;
            }
        }
    };

    /** The up-sampling's half: up-samples the next filtered sample, if one is waiting. */
    struct Upsampling
    {
        explicit Upsampling (const HalfBandOversampler<float>* oversampler, const float* filteredSamples, float* keySamples, float keyGain) noexcept
            : up (oversampler)
            , filtered (filteredSamples)
            , key (keySamples)
            , gain (keyGain)
        {
        }

        VELTRAXON_PER_SAMPLE void step() noexcept
        {
            if constexpr (exponent > 0)
            {
                if (done < available)
                {
                    float upsampled[factor];
                    up.run (filtered[done], upsampled);

                    for (int j = 0; j < factor; ++j)
                        key[done * factor + j] = upsampled[j] * gain;

                    ++done;
                }
            }
        }

        struct None
        {
            explicit None (const HalfBandOversampler<float>*) noexcept {}
        };

        struct Run : HalfBandOversampler<float>::template UpRun<(exponent > 0 ? exponent : 1)>
        {
            explicit Run (const HalfBandOversampler<float>* oversampler) noexcept
                : HalfBandOversampler<float>::template UpRun<(exponent > 0 ? exponent : 1)> (*oversampler)
            {
            }
        };

        std::conditional_t<exponent == 0, None, Run> up;
        const float* filtered;
        float* key;
        float gain;
        int done = 0, available = 0;
    };

    /** The halves, taken out for a loop and handed back after it. */
    Filtering startFiltering() const noexcept { return filtering; }
    void finishFiltering (const Filtering& f) noexcept { filtering = f; }

    Upsampling startUpsampling() const noexcept
    {
        auto u = upsampling;
        u.available = filtering.done;
        return u;
    }

    void finishUpsampling (const Upsampling& u) noexcept { upsampling = u; }

    /** Works up to count more base-rate samples straight through, both halves. */
    void step (int count) noexcept
    {
        auto f = startFiltering();

        for (int i = 0; i < count; ++i)
            f.step();

        finishFiltering (f);

        if constexpr (exponent > 0)
        {
            auto u = startUpsampling();

            while (u.done < u.available)
                u.step();

            finishUpsampling (u);
        }
    }

    /** The key, of which the first getDone() * factor samples are worked. */
    const float* getKey() const noexcept { return upsampling.key; }

    /** Base-rate samples worked through both halves, and of the whole block. */
    int getDone() const noexcept { return exponent > 0 ? upsampling.done : filtering.done; }
    int getTotal() const noexcept { return filtering.total; }

    /** The ladder's states as they now stand. */
    const KeyLadderCore& getLadder() const noexcept { return filtering.ladder; }

    /** Hands the up-sampling states back to the oversampler they came from. */
    void storeInto (HalfBandOversampler<float>& keyOversampler) const noexcept
    {
        if constexpr (exponent > 0)
            upsampling.up.storeInto (keyOversampler);
    }

private:
    Filtering filtering;
    Upsampling upsampling;
};

/** What the engine steps when nothing rides along. */
struct NoRider
{
    static constexpr int factor = 1;

    struct Half
    {
        void step() noexcept {}
    };

    Half startFiltering() const noexcept { return {}; }
    void finishFiltering (const Half&) noexcept {}
    Half startUpsampling() const noexcept { return {}; }
    void finishUpsampling (const Half&) noexcept {}
    void step (int) noexcept {}
};
