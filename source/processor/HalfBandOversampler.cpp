/*
 * Builds the three half-band stage designs once from the framework's filter design, and the
 * framework oversampler's latency for each factor. It also implements HalfBandOversampler's setup,
 * clearing, snapping and block processing. Blocks take a path with the stage states held in locals
 * when every stage has the fixed section counts, and otherwise fall back to per-sample up() and
 * down(). The class is instantiated for float and FourLanes.
 */
#include "HalfBandOversampler.h"

#include <juce_dsp/juce_dsp.h>

namespace HalfBand
{
namespace
{
// As the framework's oversampler builds its stages at maximum quality: the first doubling
// has the narrowest transition band, each later one 10 dB less stop-band attenuation.
HalfBandStageDesign designStage (int stage)
{
    using Design = juce::dsp::FilterDesign<float>;

    // Worked numbers: stage 0 gets transitions of 0.05 up and 0.06 down with stop-bands of -90 and
    // -75 dB. Stage 1 gets 0.10 and 0.12 with -80 and -65 dB, and stage 2 gets 0.10 and 0.12 with
    // -70 and -55 dB.
    const auto transitionUp = 0.10f * (stage == 0 ? 0.5f : 1.0f);
    const auto transitionDown = 0.12f * (stage == 0 ? 0.5f : 1.0f);
    const auto stopBandUp = -90.0f + 10.0f * (float) stage;
    const auto stopBandDown = -75.0f + 10.0f * (float) stage;

    HalfBandStageDesign design;

    // Flattens a polyphase structure into one list, direct path first. The direct count is derived
    // as the larger half of the total, not from directPath's size: 7 sections give 4 direct and 3
    // delayed.
    auto collect = [] (const Design::IIRPolyphaseAllpassStructure& structure, std::array<float, HalfBandStageDesign::maxSections>& alphas,
                       int& sections, int& direct) {
        // The delayed path's first element is the delay itself, which the sample order provides.
        juce::Array<float> all;

        for (int i = 0; i < structure.directPath.size(); ++i)
            all.add (structure.directPath.getObjectPointer (i)->coefficients[0]);

        for (int i = 1; i < structure.delayedPath.size(); ++i)
            all.add (structure.delayedPath.getObjectPointer (i)->coefficients[0]);

        // More than 12 sections trips the assertion in debug builds; otherwise the list is cut to
        // 12.
        jassert (all.size() <= HalfBandStageDesign::maxSections);
        sections = juce::jmin (all.size(), HalfBandStageDesign::maxSections);
        direct = sections - sections / 2;

        for (int i = 0; i < sections; ++i)
            alphas[(size_t) i] = all[i];
    };

    collect (Design::designIIRLowpassHalfBandPolyphaseAllpassMethod (transitionUp, stopBandUp), design.up, design.upSections, design.upDirect);
    collect (Design::designIIRLowpassHalfBandPolyphaseAllpassMethod (transitionDown, stopBandDown), design.down, design.downSections, design.downDirect);
    return design;
}
} // namespace

const HalfBandStageDesign& getStageDesign (int stage)
{
    // A function-local static, so the three designs are computed once, on the first call.
    // Out-of-range stages are clamped to 0..2.
    static const std::array<HalfBandStageDesign, maxExponent> designs { designStage (0), designStage (1), designStage (2) };
    return designs[(size_t) juce::jlimit (0, maxExponent - 1, stage)];
}

float getLatencySamples (int exponent)
{
    // Builds a throwaway framework oversampler per exponent, with the same filter type, maximum
    // quality and no integer latency, and keeps only its reported latency.
    static const std::array<float, maxExponent> latencies = [] {
        std::array<float, maxExponent> result {};

        for (int e = 1; e <= maxExponent; ++e)
            result[(size_t) e - 1] = juce::dsp::Oversampling<float> (1, (size_t) e, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false)
                                         .getLatencyInSamples();

        return result;
    }();

    // The exponent is clamped to 1..3 before indexing.
    return latencies[(size_t) juce::jlimit (1, maxExponent, exponent) - 1];
}
} // namespace HalfBand

//==============================================================================
namespace
{
// Gives float and FourLanes one call shape, so the Stage code serves both.
template <typename Lanes>
Lanes broadcast (float value) noexcept
{
    if constexpr (std::is_same_v<Lanes, float>)
        return value;
    else
        return Lanes::broadcast (value);
}

void snapLanes (float& value) noexcept
{
    juce::dsp::util::snapToZero (value);
}

// Each lane is snapped separately through a round trip via an array, matching what per-channel
// snapping would do.
void snapLanes (FourLanes& value) noexcept
{
    float lanes[4];
    value.store (lanes);

    for (auto& lane : lanes)
        juce::dsp::util::snapToZero (lane);

    value = FourLanes::load (lanes);
}
} // namespace

template <typename Lanes>
void HalfBandOversampler<Lanes>::Stage::setDesign (const HalfBandStageDesign& design) noexcept
{
    upSections = design.upSections;
    upDirect = design.upDirect;
    downSections = design.downSections;
    downDirect = design.downDirect;

    for (size_t i = 0; i < (size_t) HalfBandStageDesign::maxSections; ++i)
    {
        // All 12 slots are copied; the design's unused slots are value-initialised zeros.
        upAlpha[i] = broadcast<Lanes> (design.up[i]);
        downAlpha[i] = broadcast<Lanes> (design.down[i]);
    }

    half = broadcast<Lanes> (0.5f);
    // Installing a design clears that stage's history.
    reset();
}

template <typename Lanes>
void HalfBandOversampler<Lanes>::Stage::reset() noexcept
{
    upState.fill (broadcast<Lanes> (0.0f));
    downState.fill (broadcast<Lanes> (0.0f));
    delay = broadcast<Lanes> (0.0f);
}

template <typename Lanes>
void HalfBandOversampler<Lanes>::Stage::snapToZero() noexcept
{
    // Only the sections in use are snapped.
    for (int n = 0; n < upSections; ++n)
        snapLanes (upState[(size_t) n]);

    for (int n = 0; n < downSections; ++n)
        snapLanes (downState[(size_t) n]);
}

template <typename Lanes>
void HalfBandOversampler<Lanes>::setFactorExponent (int exponent) noexcept
{
    // Only stages in use get a design; stages beyond numStages keep whatever they held.
    numStages = juce::jlimit (1, HalfBand::maxExponent, exponent);

    for (int s = 0; s < numStages; ++s)
        stages[(size_t) s].setDesign (HalfBand::getStageDesign (s));
}

template <typename Lanes>
void HalfBandOversampler<Lanes>::reset() noexcept
{
    for (auto& stage : stages)
        stage.reset();
}

template <typename Lanes>
void HalfBandOversampler<Lanes>::snapToZero() noexcept
{
    for (int s = 0; s < numStages; ++s)
        stages[(size_t) s].snapToZero();
}

template <typename Lanes>
bool HalfBandOversampler<Lanes>::hasFixedDesign() const noexcept
{
    // Pairs of {direct, total} per stage. These must match StageRun<4,7>, <3,5>, <2,4> in UpRun
    // and LocalDown<3,6>, <2,4>, <2,3> in downBlockFixed. Any mismatch sends the blocks to the
    // per-sample path.
    static constexpr int up[][2] = { { 4, 7 }, { 3, 5 }, { 2, 4 } };
    static constexpr int down[][2] = { { 3, 6 }, { 2, 4 }, { 2, 3 } };

    for (int s = 0; s < numStages; ++s)
    {
        const auto& stage = stages[(size_t) s];

        if (stage.upDirect != up[s][0] || stage.upSections != up[s][1] || stage.downDirect != down[s][0] || stage.downSections != down[s][1])
            return false;
    }

    return true;
}

template <typename Lanes>
template <int exponent>
void HalfBandOversampler<Lanes>::upBlockFixed (const Lanes* input, Lanes* output, int numSamples) noexcept
{
    // UpRun copies all three stages even for smaller exponents; storeInto writes back only those
    // in use.
    UpRun<exponent> run (*this);

    for (int i = 0; i < numSamples; ++i)
        run.run (input[i], output + (i << exponent));

    run.storeInto (*this);
}

template <typename Lanes>
template <int exponent>
void HalfBandOversampler<Lanes>::downBlockFixed (const Lanes* input, Lanes* output, int numSamples) noexcept
{
    // Stages run in reverse order, the last stage first and stage 0 last, as down() does.
    LocalDown<3, 6> first (stages[0]);

    if constexpr (exponent == 1)
    {
        for (int i = 0; i < numSamples; ++i)
            output[i] = first.run (input[2 * i], input[2 * i + 1]);
    }
    else
    {
        LocalDown<2, 4> second (stages[1]);

        if constexpr (exponent == 2)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                const auto* in = input + 4 * i;
                const auto a = second.run (in[0], in[1]);
                const auto b = second.run (in[2], in[3]);
                output[i] = first.run (a, b);
            }
        }
        else
        {
            LocalDown<2, 3> third (stages[2]);

            for (int i = 0; i < numSamples; ++i)
            {
                // With 8x, each base sample takes 8 inputs: stage 2 halves them to 4, stage 1 to
                // 2, and stage 0 to 1.
                const auto* in = input + 8 * i;
                Lanes c[4];

                for (int j = 0; j < 4; ++j)
                    c[j] = third.run (in[2 * j], in[2 * j + 1]);

                const auto a = second.run (c[0], c[1]);
                const auto b = second.run (c[2], c[3]);
                output[i] = first.run (a, b);
            }

            // States go back only after the loop; until then the stage arrays hold the old values.
            third.storeInto (stages[2]);
        }

        second.storeInto (stages[1]);
    }

    first.storeInto (stages[0]);
}

template <typename Lanes>
void HalfBandOversampler<Lanes>::upBlock (const Lanes* input, Lanes* output, int numSamples) noexcept
{
    // The design is checked on every call, so a stage given other section counts falls back
    // safely.
    if (hasFixedDesign())
    {
        switch (numStages)
        {
            case 1:
                upBlockFixed<1> (input, output, numSamples);
                return;
            case 2:
                upBlockFixed<2> (input, output, numSamples);
                return;
            case 3:
                upBlockFixed<3> (input, output, numSamples);
                return;
            default:
                break;
        }
    }

    // Generic path for designs the fixed templates do not cover.
    const auto factor = getFactor();

    for (int i = 0; i < numSamples; ++i)
        up (input[i], output + i * factor);
}

template <typename Lanes>
void HalfBandOversampler<Lanes>::downBlock (const Lanes* input, Lanes* output, int numSamples) noexcept
{
    if (hasFixedDesign())
    {
        switch (numStages)
        {
            case 1:
                downBlockFixed<1> (input, output, numSamples);
                return;
            case 2:
                downBlockFixed<2> (input, output, numSamples);
                return;
            case 3:
                downBlockFixed<3> (input, output, numSamples);
                return;
            default:
                break;
        }
    }

    const auto factor = getFactor();
    // down() overwrites its input as scratch, so each group is copied first to keep the caller's
    // input as it was. The buffer is sized for the 8x factor.
    Lanes scratch[1 << HalfBand::maxExponent];

    for (int i = 0; i < numSamples; ++i)
    {
        for (int j = 0; j < factor; ++j)
            scratch[j] = input[i * factor + j];

        output[i] = down (scratch);
    }
}

// Explicit instantiations that the header's extern template declarations rely on.
template class HalfBandOversampler<float>;
template class HalfBandOversampler<FourLanes>;
