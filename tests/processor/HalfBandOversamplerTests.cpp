/*
 * Shows that HalfBandOversampler reproduces JUCE's polyphase IIR half-band oversampler bit for bit
 * at 2x, 4x and 8x. The same four-channel source goes through the framework and through ours, with
 * the same non-linear bend applied at the high rate. Both the up-sampled stream and the
 * down-sampled result are recorded per channel in a Run. Ours is driven per sample or per block,
 * either with FourLanes carrying all four channels in one oversampler or with one float
 * oversampler per channel. Block lengths include 0, 1 and odd sizes so that state carried between
 * blocks is exercised, and a last test compares the reported latency.
 */
#include <gtest/gtest.h>

#include "HalfBandOversampler.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <vector>

namespace
{
using Framework = juce::dsp::Oversampling<float>;

/** Something non-linear to do at the high rate, the same for both sides. */
float bend (float x, int lane)
{
    // Lane scales the linear part, so each channel bends differently: with x = 0.5, lane 0 gives
    // 0.35 + 0.05 = 0.4 and lane 3 gives 0.425 + 0.05 = 0.475.
    return x * (0.7f + 0.05f * (float) lane) + 0.2f * x * std::abs (x);
}

/** Four channels: tones, a burst, and a long fade into values small enough to be snapped away. */
float source (int channel, int i)
{
    const auto t = (float) i;

    // Before sample 600 each channel has its own tone frequency, plus a 0.9 spike wherever i % 97
    // == 3. After that, all channels share one decaying sine, which is near 1e-15 by the end of
    // the 2297-sample run, so the run ends on tiny filter states.
    if (i < 600)
        return 0.6f * std::sin (t * (0.05f + 0.11f * (float) channel)) + (i % 97 == 3 ? 0.9f : 0.0f);

    return 0.5f * std::exp (-(t - 600.0f) * 0.02f) * std::sin (t * 0.3f);
}

struct Run
{
    // Per channel: every up-sampled value before bending, and every down-sampled output, in order
    // across all blocks.
    std::vector<std::vector<float>> up, down;
};

/** Blocks of the given lengths through the framework's oversampler: up, bend, down. */
Run throughFramework (int exponent, const std::vector<int>& blockLengths)
{
    // Four channels, polyphase IIR half-band filters, maximum quality on and integer latency off;
    // initProcessing(512) matches the longest of the test's block lengths.
    Framework oversampler (4, (size_t) exponent, Framework::filterHalfBandPolyphaseIIR, true, false);
    oversampler.initProcessing (512);

    Run run;
    run.up.resize (4);
    run.down.resize (4);
    int position = 0;

    for (const auto length : blockLengths)
    {
        juce::AudioBuffer<float> block (4, length);

        for (int channel = 0; channel < 4; ++channel)
            for (int i = 0; i < length; ++i)
                block.setSample (channel, i, source (channel, position + i));

        juce::dsp::AudioBlock<float> audio (block);
        // The returned high-rate block is length << exponent samples long. It is recorded, then
        // bent in place, and processSamplesDown reads it back into the original block.
        auto up = oversampler.processSamplesUp (audio);

        for (size_t channel = 0; channel < 4; ++channel)
        {
            for (size_t i = 0; i < up.getNumSamples(); ++i)
            {
                run.up[channel].push_back (up.getSample ((int) channel, (int) i));
                up.setSample ((int) channel, (int) i, bend (up.getSample ((int) channel, (int) i), (int) channel));
            }
        }

        oversampler.processSamplesDown (audio);

        for (int channel = 0; channel < 4; ++channel)
            for (int i = 0; i < length; ++i)
                run.down[(size_t) channel].push_back (block.getSample (channel, i));

        position += length;
    }

    return run;
}

/** The same, one sample at a time through four lanes (or through one float per channel). */
template <typename Lanes>
Run throughOurs (int exponent, const std::vector<int>& blockLengths)
{
    // With FourLanes a single oversampler carries all four channels; with float there are four,
    // one per channel, indexed by o.
    constexpr int numLanes = std::is_same_v<Lanes, float> ? 1 : 4;
    std::vector<HalfBandOversampler<Lanes>> oversamplers (4 / numLanes);

    for (auto& oversampler : oversamplers)
        oversampler.setFactorExponent (exponent);

    const int factor = 1 << exponent;
    Run run;
    run.up.resize (4);
    run.down.resize (4);
    int position = 0;

    for (const auto length : blockLengths)
    {
        std::vector<std::vector<float>> upBlock (4);

        for (int i = 0; i < length; ++i)
        {
            for (size_t o = 0; o < oversamplers.size(); ++o)
            {
                // Eight slots hold the largest factor, 2^3; up fills the first factor of them from
                // one input sample.
                Lanes up[8];
                float values[4] {};

                if constexpr (numLanes == 4)
                {
                    oversamplers[o].up (FourLanes::of (source (0, position + i), source (1, position + i), source (2, position + i), source (3, position + i)), up);
                }
                else
                {
                    oversamplers[o].up (source ((int) o, position + i), up);
                }

                // Each high-rate value is unpacked to floats, recorded for its channel, bent and
                // packed back, so down sees the same values the framework's buffer holds after
                // bending.
                for (int j = 0; j < factor; ++j)
                {
                    if constexpr (numLanes == 4)
                        up[j].store (values);
                    else
                        values[0] = up[j];

                    for (int lane = 0; lane < numLanes; ++lane)
                    {
                        const auto channel = (size_t) (numLanes == 4 ? lane : (int) o);
                        upBlock[channel].push_back (values[lane]);
                        values[lane] = bend (values[lane], (int) channel);
                    }

                    if constexpr (numLanes == 4)
                        up[j] = FourLanes::load (values);
                    else
                        up[j] = values[0];
                }

                // down consumes the factor bent values and yields one output sample per lane.
                const auto down = oversamplers[o].down (up);

                if constexpr (numLanes == 4)
                {
                    down.store (values);

                    for (size_t channel = 0; channel < 4; ++channel)
                        run.down[channel].push_back (values[channel]);
                }
                else
                {
                    run.down[o].push_back (down);
                }
            }
        }

        // Called after every block, even an empty one, and never mid-block, so snapping falls on
        // the same block boundaries the framework run sees.
        for (auto& oversampler : oversamplers)
            oversampler.snapToZero();

        // Up-sampled values are gathered per block and appended afterwards; within a channel the
        // order is the same as recording them directly.
        for (size_t channel = 0; channel < 4; ++channel)
            run.up[channel].insert (run.up[channel].end(), upBlock[channel].begin(), upBlock[channel].end());

        position += length;
    }

    return run;
}

/** The same, a whole block at a time through upBlock and downBlock. */
template <typename Lanes>
Run throughOurBlocks (int exponent, const std::vector<int>& blockLengths)
{
    constexpr int numLanes = std::is_same_v<Lanes, float> ? 1 : 4;
    std::vector<HalfBandOversampler<Lanes>> oversamplers (4 / numLanes);

    for (auto& oversampler : oversamplers)
        oversampler.setFactorExponent (exponent);

    const int factor = 1 << exponent;
    Run run;
    run.up.resize (4);
    run.down.resize (4);
    int position = 0;

    for (const auto length : blockLengths)
    {
        for (size_t o = 0; o < oversamplers.size(); ++o)
        {
            // Fresh arrays for each block. The up buffer holds length * factor values, e.g. 333 *
            // 8 = 2664 at 8x, and a zero length gives empty arrays and calls over no samples.
            std::vector<Lanes> in ((size_t) length), up ((size_t) (length * factor)), down ((size_t) length);

            for (int i = 0; i < length; ++i)
            {
                if constexpr (numLanes == 4)
                    in[(size_t) i] = FourLanes::of (source (0, position + i), source (1, position + i), source (2, position + i), source (3, position + i));
                else
                    in[(size_t) i] = source ((int) o, position + i);
            }

            // upBlock writes factor outputs per input. The loop below bends them in place before
            // downBlock reduces them back to length samples.
            oversamplers[o].upBlock (in.data(), up.data(), length);

            for (auto& sample : up)
            {
                float values[4] {};

                if constexpr (numLanes == 4)
                    sample.store (values);
                else
                    values[0] = sample;

                for (int lane = 0; lane < numLanes; ++lane)
                {
                    const auto channel = (size_t) (numLanes == 4 ? lane : (int) o);
                    run.up[channel].push_back (values[lane]);
                    values[lane] = bend (values[lane], (int) channel);
                }

                if constexpr (numLanes == 4)
                    sample = FourLanes::load (values);
                else
                    sample = values[0];
            }

            oversamplers[o].downBlock (up.data(), down.data(), length);
            // Snapped once per block for each oversampler, as in the per-sample driver.
            oversamplers[o].snapToZero();

            for (const auto& sample : down)
            {
                float values[4] {};

                if constexpr (numLanes == 4)
                    sample.store (values);
                else
                    values[0] = sample;

                for (int lane = 0; lane < numLanes; ++lane)
                    run.down[(size_t) (numLanes == 4 ? lane : (int) o)].push_back (values[lane]);
            }
        }

        position += length;
    }

    return run;
}

template <typename Lanes>
void expectSameAsFramework (const char* label, bool inBlocks)
{
    // The lengths sum to 2297 samples. 0 and 1 test empty and single-sample blocks, 333 and 7 odd
    // sizes, and 512 the most the framework was initialised for.
    const std::vector<int> blockLengths { 64, 1, 0, 333, 512, 7, 512, 256, 512, 100 };

    for (int exponent = 1; exponent <= 3; ++exponent)
    {
        SCOPED_TRACE (testing::Message() << label << (inBlocks ? ", in blocks, " : ", per sample, ") << (1 << exponent) << "x");

        // As in the processor, denormals are flushed for the whole run.
        juce::ScopedNoDenormals noDenormals;

        const auto expected = throughFramework (exponent, blockLengths);
        const auto actual = inBlocks ? throughOurBlocks<Lanes> (exponent, blockLengths) : throughOurs<Lanes> (exponent, blockLengths);

        for (size_t channel = 0; channel < 4; ++channel)
        {
            SCOPED_TRACE (channel);
            // Sizes are asserted first so that both element loops stay in range; with 2297 inputs
            // each up stream holds 2297 << exponent values, 18376 at 8x.
            ASSERT_EQ (actual.up[channel].size(), expected.up[channel].size());
            ASSERT_EQ (actual.down[channel].size(), expected.down[channel].size());

            // ASSERT_EQ on floats is exact, and the first differing value stops the run and
            // reports its index.
            for (size_t i = 0; i < expected.up[channel].size(); ++i)
                ASSERT_EQ (actual.up[channel][i], expected.up[channel][i]) << "up-sampled " << i;

            for (size_t i = 0; i < expected.down[channel].size(); ++i)
                ASSERT_EQ (actual.down[channel][i], expected.down[channel][i]) << "down-sampled " << i;
        }
    }
}
} // namespace

TEST (HalfBandOversampler, MatchesTheFrameworksOversamplerBitForBitInEveryLane)
{
    for (const auto inBlocks : { false, true })
    {
        // Both lane layouts under both drivers give four comparisons, each over three factors.
        expectSameAsFramework<FourLanes> ("four lanes", inBlocks);
        expectSameAsFramework<float> ("one channel each", inBlocks);
    }
}

TEST (HalfBandOversampler, ReportsTheFrameworksLatency)
{
    for (int exponent = 1; exponent <= 3; ++exponent)
    {
        Framework oversampler (2, (size_t) exponent, Framework::filterHalfBandPolyphaseIIR, true, false);
        // The latency helper takes only the exponent and must agree with a two-channel framework
        // instance at each factor.
        EXPECT_EQ (HalfBand::getLatencySamples (exponent), oversampler.getLatencyInSamples());
    }
}
