#pragma once

#include "FourLanes.h"
#include "PerSample.h"

#include <array>
#include <type_traits>
#include <utility>

/** One doubling stage of the framework's half-band polyphase IIR oversampling at its maximum
    quality: the allpass coefficients of the up- and the down-sampling filter, each list
    holding the direct path first and then the delayed path.
*/
struct HalfBandStageDesign
{
    static constexpr int maxSections = 12;

    std::array<float, maxSections> up {}, down {};
    int upSections = 0, upDirect = 0;
    int downSections = 0, downDirect = 0;
};

namespace HalfBand
{
/** Up to three doublings: 2x, 4x and 8x. */
constexpr int maxExponent = 3;

/** Stage 0 (the first doubling) to 2, designed once by the framework's filter design. */
const HalfBandStageDesign& getStageDesign (int stage);

/** What the framework's oversampler for 2^exponent reports as its latency: base-rate samples, fraction included. */
float getLatencySamples (int exponent);
} // namespace HalfBand

//==============================================================================
/** The framework's half-band polyphase IIR oversampler (juce::dsp::Oversampling with
    filterHalfBandPolyphaseIIR, maximum quality, no integer latency), worked one base-rate
    sample at a time. Every lane gets, bit for bit, what the framework's oversampler gives its
    channel when it runs block by block; the states are snapped toward zero at each block's
    end as the framework does. Allocates nothing.

    Lanes is float (one channel) or FourLanes (four channels through the same filters).
*/
template <typename Lanes>
class HalfBandOversampler
{
public:
    /** 1, 2 or 3 doublings; the states are cleared. */
    void setFactorExponent (int exponent) noexcept;

    /** 2, 4 or 8. */
    int getFactor() const noexcept { return 1 << numStages; }

    /** Clears every filter state. */
    void reset() noexcept;

    /** One base-rate sample in, getFactor() samples out. */
    void up (Lanes input, Lanes* output) noexcept
    {
        Lanes scratch[1 << HalfBand::maxExponent];
        Lanes* from = output;
        Lanes* to = scratch;

        // Each stage doubles the samples into the other buffer; the last one must land in output.
        if (numStages % 2 != 0)
            std::swap (from, to);

        from[0] = input;
        int count = 1;

        for (int s = 0; s < numStages; ++s)
        {
            for (int j = 0; j < count; ++j)
                stages[(size_t) s].up (from[j], to[2 * j], to[2 * j + 1]);

            count *= 2;
            std::swap (from, to);
        }
    }

    /** getFactor() samples in (used as scratch), one base-rate sample out. */
    Lanes down (Lanes* input) noexcept
    {
        int count = getFactor();

        for (int s = numStages - 1; s >= 0; --s)
        {
            count /= 2;

            for (int j = 0; j < count; ++j)
                input[j] = stages[(size_t) s].down (input[2 * j], input[2 * j + 1]);
        }

        return input[0];
    }

    /** What the framework does to the filter states at the end of every block. */
    void snapToZero() noexcept;

    /** A block of base-rate samples up: numSamples in, numSamples * getFactor() out. All
        stages run in one pass with their states held in locals, sample for sample as up().
    */
    void upBlock (const Lanes* input, Lanes* output, int numSamples) noexcept;

    /** A block down: numSamples * getFactor() in (left as they are), numSamples out, sample
        for sample as down().
    */
    void downBlock (const Lanes* input, Lanes* output, int numSamples) noexcept;

    /** True when the stages have the section counts that the framework designs at maximum
        quality, which upBlock, downBlock and UpRun work with their states in locals.
    */
    bool hasFixedDesign() const noexcept;

    template <int exponent>
    class UpRun;

private:
    struct Stage
    {
        void setDesign (const HalfBandStageDesign& newDesign) noexcept;
        void reset() noexcept;
        void snapToZero() noexcept;

        // Per sample, for any design; the blocks run the framework's own designs through LocalUp
        // and LocalDown, with the same arithmetic in the same order.
        void up (Lanes x, Lanes& even, Lanes& odd) noexcept
        {
            auto input = x;

            for (int n = 0; n < upDirect; ++n)
                input = section (input, upAlpha[(size_t) n], upState[(size_t) n]);

            even = input;
            input = x;

            for (int n = upDirect; n < upSections; ++n)
                input = section (input, upAlpha[(size_t) n], upState[(size_t) n]);

            odd = input;
        }

        Lanes down (Lanes even, Lanes odd) noexcept
        {
            auto input = even;

            for (int n = 0; n < downDirect; ++n)
                input = section (input, downAlpha[(size_t) n], downState[(size_t) n]);

            const auto directOut = input;
            input = odd;

            for (int n = downDirect; n < downSections; ++n)
                input = section (input, downAlpha[(size_t) n], downState[(size_t) n]);

            const auto result = (delay + directOut) * half;
            delay = input;
            return result;
        }

        // One allpass section of a path, as the framework works it.
        VELTRAXON_PER_SAMPLE static Lanes section (Lanes input, Lanes alpha, Lanes& state) noexcept
        {
            const auto output = alpha * input + state;
            state = input - alpha * output;
            return output;
        }

        std::array<Lanes, HalfBandStageDesign::maxSections> upAlpha {}, downAlpha {}, upState {}, downState {};
        Lanes delay {}, half {};
        int upSections = 0, upDirect = 0, downSections = 0, downDirect = 0;
    };

    // A stage's sections copied into locals for a whole block, so that the compiler can keep
    // them in registers; the arithmetic is Stage's own, in the same order.
    template <int direct, int total>
    struct LocalUp
    {
        explicit LocalUp (const Stage& stage) noexcept
        {
            for (int n = 0; n < total; ++n)
            {
                alpha[n] = stage.upAlpha[(size_t) n];
                state[n] = stage.upState[(size_t) n];
            }
        }

        void storeInto (Stage& stage) const noexcept
        {
            for (int n = 0; n < total; ++n)
                stage.upState[(size_t) n] = state[n];
        }

        VELTRAXON_PER_SAMPLE void run (Lanes x, Lanes& even, Lanes& odd) noexcept
        {
            auto input = x;

            for (int n = 0; n < direct; ++n)
                input = Stage::section (input, alpha[n], state[n]);

            even = input;
            input = x;

            for (int n = direct; n < total; ++n)
                input = Stage::section (input, alpha[n], state[n]);

            odd = input;
        }

        Lanes alpha[total], state[total];
    };

    // For one channel: a stage's direct and delayed paths are independent, so they run side by
    // side as two lanes of one register, section by section, and the longer path's last
    // sections on their own. Each path gets LocalUp's arithmetic in LocalUp's order.
    template <int direct, int total>
    struct PairedUp
    {
        static constexpr int delayed = total - direct;
        static constexpr int paired = direct < delayed ? direct : delayed;

        explicit PairedUp (const Stage& stage) noexcept
        {
            for (int n = 0; n < paired; ++n)
            {
                alpha[n] = FourLanes::of (stage.upAlpha[(size_t) n], stage.upAlpha[(size_t) (direct + n)], 0.0f, 0.0f);
                state[n] = FourLanes::of (stage.upState[(size_t) n], stage.upState[(size_t) (direct + n)], 0.0f, 0.0f);
            }

            for (int n = 0; n < total - 2 * paired; ++n)
            {
                const auto index = (size_t) (direct > delayed ? paired + n : direct + paired + n);
                restAlpha[n] = stage.upAlpha[index];
                restState[n] = stage.upState[index];
            }
        }

        void storeInto (Stage& stage) const noexcept
        {
            for (int n = 0; n < paired; ++n)
            {
                stage.upState[(size_t) n] = state[n].first();
                stage.upState[(size_t) (direct + n)] = state[n].second();
            }

            for (int n = 0; n < total - 2 * paired; ++n)
                stage.upState[(size_t) (direct > delayed ? paired + n : direct + paired + n)] = restState[n];
        }

        VELTRAXON_PER_SAMPLE void run (float x, float& even, float& odd) noexcept
        {
            auto both = FourLanes::broadcast (x);

            for (int n = 0; n < paired; ++n)
            {
                const auto output = alpha[n] * both + state[n];
                state[n] = both - alpha[n] * output;
                both = output;
            }

            even = both.first();
            odd = both.second();
            auto& longer = direct > delayed ? even : odd;

            for (int n = 0; n < total - 2 * paired; ++n)
                longer = HalfBandOversampler<float>::Stage::section (longer, restAlpha[n], restState[n]);
        }

        FourLanes alpha[paired], state[paired];
        float restAlpha[total - 2 * paired + 1] {}, restState[total - 2 * paired + 1] {};
    };

    template <int direct, int total>
    struct LocalDown
    {
        explicit LocalDown (const Stage& stage) noexcept
            : delay (stage.delay)
            , half (stage.half)
        {
            for (int n = 0; n < total; ++n)
            {
                alpha[n] = stage.downAlpha[(size_t) n];
                state[n] = stage.downState[(size_t) n];
            }
        }

        void storeInto (Stage& stage) const noexcept
        {
            for (int n = 0; n < total; ++n)
                stage.downState[(size_t) n] = state[n];

            stage.delay = delay;
        }

        Lanes run (Lanes even, Lanes odd) noexcept
        {
            auto input = even;

            for (int n = 0; n < direct; ++n)
                input = Stage::section (input, alpha[n], state[n]);

            const auto directOut = input;
            input = odd;

            for (int n = direct; n < total; ++n)
                input = Stage::section (input, alpha[n], state[n]);

            const auto result = (delay + directOut) * half;
            delay = input;
            return result;
        }

        Lanes alpha[total], state[total];
        Lanes delay, half;
    };

    template <int exponent>
    void upBlockFixed (const Lanes* input, Lanes* output, int numSamples) noexcept;

    template <int exponent>
    void downBlockFixed (const Lanes* input, Lanes* output, int numSamples) noexcept;

    std::array<Stage, HalfBand::maxExponent> stages;
    int numStages = 0;
};

//==============================================================================
/** Up-sampling by 2^exponent one base-rate sample at a time, exactly as upBlock works it, for
    work that goes sample by sample beside other work: the states travel in this object, which
    a loop can hold in registers. Take it from an oversampler with the framework's fixed design,
    run it, and store it back.
*/
template <typename Lanes>
template <int exponent>
class HalfBandOversampler<Lanes>::UpRun
{
public:
    static_assert (exponent >= 1 && exponent <= HalfBand::maxExponent);

    explicit UpRun (const HalfBandOversampler& oversampler) noexcept
        : first (oversampler.stages[0])
        , second (oversampler.stages[1])
        , third (oversampler.stages[2])
    {
    }

    /** One base-rate sample in, 2^exponent samples out. */
    VELTRAXON_PER_SAMPLE void run (Lanes input, Lanes* output) noexcept
    {
        if constexpr (exponent == 1)
        {
            first.run (input, output[0], output[1]);
        }
        else if constexpr (exponent == 2)
        {
            Lanes a, b;
            first.run (input, a, b);
            second.run (a, output[0], output[1]);
            second.run (b, output[2], output[3]);
        }
        else
        {
            Lanes a, b, c[4];
            first.run (input, a, b);
            second.run (a, c[0], c[1]);
            second.run (b, c[2], c[3]);

            for (int j = 0; j < 4; ++j)
                third.run (c[j], output[2 * j], output[2 * j + 1]);
        }
    }

    /** Hands the states back to the oversampler they came from. */
    void storeInto (HalfBandOversampler& oversampler) const noexcept
    {
        first.storeInto (oversampler.stages[0]);

        if constexpr (exponent >= 2)
            second.storeInto (oversampler.stages[1]);

        if constexpr (exponent >= 3)
            third.storeInto (oversampler.stages[2]);
    }

private:
    template <int direct, int total>
    using StageRun = std::conditional_t<std::is_same_v<Lanes, float>, PairedUp<direct, total>, LocalUp<direct, total>>;

    StageRun<4, 7> first;
    StageRun<3, 5> second;
    StageRun<2, 4> third;
};

extern template class HalfBandOversampler<float>;
extern template class HalfBandOversampler<FourLanes>;
