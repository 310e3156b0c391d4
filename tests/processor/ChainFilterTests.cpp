/*
 * Checks the processor's own filters against the JUCE DSP classes they must reproduce, requiring
 * exact equality rather than a tolerance. KeyFilter runs beside a 24 dB ladder high-pass while
 * cutoff, resonance, block length and sample rate change. SaturationTable is compared bit for bit
 * with a 128-point tanh lookup over some 70 million inputs. BellFilter is compared with an IIR
 * peak filter in coefficients and samples, and through its pass-through path at gain 1. Every test
 * uses the same deterministic testSignal, indexed by a running position so the signal continues
 * across blocks.
 */
#include <gtest/gtest.h>

#include "ChainFilters.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
// Two sines, a 2.5 step for 40 samples of every 1500, and a single 40.0 spike at samples 9, 7009,
// 14009 and so on. The filters thus see smooth motion, abrupt jumps and values far outside unit
// range.
float testSignal (int i)
{
    const auto t = (float) i;
    return 0.8f * std::sin (t * 0.013f) + 0.5f * std::sin (t * 0.31f) + (i % 1500 < 40 ? 2.5f : 0.0f) + (i % 7000 == 9 ? 40.0f : 0.0f);
}
} // namespace

TEST (KeyFilter, FiltersExactlyAsTheFrameworksLadderHighPassDoes)
{
    struct Step
    {
        int blockLength;
        float cutoffHz, resonance;
        bool prepareFirst;
        double sampleRate;
    };

    // Cutoff and resonance move between blocks (the glides run across them), the rate changes
    // with a new preparation, and blocks come in every length.
    const Step steps[] = {
        { 512, 30.0f, 0.1f, true, 44100.0 },
        { 512, 30.0f, 0.1f, false, 44100.0 },
        { 100, 185.0f, 1.0f, false, 44100.0 },
        { 1, 185.0f, 1.0f, false, 44100.0 },
        { 0, 60.0f, 0.3f, false, 44100.0 },
        { 900, 60.0f, 0.3f, false, 44100.0 },
        { 333, 105.0f, 0.5f, true, 96000.0 },
        { 2048, 125.0f, 0.7f, false, 96000.0 },
        { 64, 40.0f, 0.1f, false, 96000.0 },
        { 4096, 40.0f, 0.1f, true, 48000.0 },
        { 777, 30.0f, 0.1f, false, 48000.0 },
    };

    juce::ScopedNoDenormals noDenormals;
    juce::dsp::LadderFilter<float> framework;
    KeyFilter ours;
    int position = 0, differences = 0;

    for (const auto& step : steps)
    {
        SCOPED_TRACE (position);

        // Both sides are prepared again together, which resets their states and, in these rows,
        // switches the rate; the spec's 4096 covers the longest block.
        if (step.prepareFirst)
        {
            const juce::dsp::ProcessSpec spec { step.sampleRate, 4096, 1 };
            framework.reset();
            framework.prepare (spec);
            framework.setMode (juce::dsp::LadderFilterMode::HPF24);
            ours.reset();
            ours.prepare (spec);
        }

        framework.setCutoffFrequencyHz (step.cutoffHz);
        framework.setResonance (step.resonance);
        ours.setCutoffFrequencyHz (step.cutoffHz);
        ours.setResonance (step.resonance);

        // The zero-length row allocates an empty buffer and runs neither filter, yet its cutoff
        // and resonance are still set, so the next row's glide starts from them.
        juce::AudioBuffer<float> block (1, step.blockLength);

        for (int i = 0; i < step.blockLength; ++i)
            block.setSample (0, i, testSignal (position + i));

        juce::dsp::AudioBlock<float> audio (block);
        // The framework filters the buffer in place. Ours therefore gets the same inputs
        // regenerated from testSignal, and every sample that differs by any amount is counted.
        framework.process (juce::dsp::ProcessContextReplacing<float> (audio));

        for (int i = 0; i < step.blockLength; ++i)
            differences += ours.processNextSample (testSignal (position + i)) != block.getSample (0, i) ? 1 : 0;

        position += step.blockLength;
    }

    EXPECT_EQ (differences, 0);
}

TEST (KeyFilter, ItsSaturationLookupGivesTheFrameworksTableBitForBit)
{
    // The reference interpolates tanh between 128 points spread over [-5, 5]; the sweep to ±6 and
    // the huge values reach past both ends.
    const juce::dsp::LookupTableTransform<float> framework { [] (float x) { return std::tanh (x); }, -5.0f, 5.0f, 128 };
    const SaturationTable ours;
    long differences = 0, checked = 0;

    auto check = [&] (float x) {
        const auto a = framework (x), b = ours (x);
        // memcmp compares bit patterns, so +0 against -0 counts as a difference, which == would
        // not report.
        differences += std::memcmp (&a, &b, sizeof (float)) != 0 ? 1 : 0;
        ++checked;
    };

    // Every float from -6 to 6 (the clamp's edges, each segment's ends and both zeros among
    // them) in steps of a few bit patterns, every one near the nodes, and huge values.
    for (const auto sign : { 0u, 0x80000000u })
    {
        // Walks bit patterns from 0 up to that of 6.0f in steps of 31, once per sign bit. That
        // gives 35,042,734 values per sign and 70,085,468 in all; with 8,192 node checks and 4
        // huge values, the total clears the 70 million bound below.
        for (uint32_t bits = 0; bits <= 0x40c00000u; bits += 31u)
        {
            float x;
            const auto pattern = bits | sign;
            std::memcpy (&x, &pattern, sizeof (x));
            check (x);
        }
    }

    for (int node = 0; node < 128; ++node)
    {
        // x starts on the table's node for this index, node * 10 / 127 above -5, and the inner
        // loop steps through the next 64 representable floats toward 6.
        auto x = -5.0f + 10.0f * (float) node / 127.0f;

        for (int k = 0; k < 64; ++k, x = std::nextafter (x, 6.0f))
            check (x);
    }

    for (const auto x : { 1.0e30f, -1.0e30f, std::numeric_limits<float>::max(), -std::numeric_limits<float>::max() })
        check (x);

    EXPECT_GT (checked, 70000000L);
    EXPECT_EQ (differences, 0);
}

TEST (BellFilter, SoundsExactlyLikeTheFrameworksFilterWithNewPeakCoefficientsEveryBlock)
{
    struct Step
    {
        double sampleRate;
        float frequency, q, gain;
        int blockLength;
    };

    const Step steps[] = {
        { 44100.0, 40.0f, 0.1f, 1.0f, 512 },
        { 44100.0, 40.0f, 0.1f, 2.0f, 512 },
        { 44100.0, 150.0f, 1.0f, 1.37f, 64 },
        { 44100.0, 150.0f, 1.0f, 1.37f, 1 },
        { 44100.0, 60.0f, 0.3f, 1.9999f, 0 },
        { 96000.0, 80.0f, 0.3f, 1.5f, 1000 },
        { 96000.0, 100.0f, 0.5f, 1.01f, 333 },
    };

    juce::ScopedNoDenormals noDenormals;
    // The first step replaces these starting coefficients before any sample is processed.
    juce::dsp::IIR::Filter<float> framework (juce::dsp::IIR::Coefficients<float>::makePeakFilter (44100.0, 20.0f, 1.0f, 1.0f));
    BellFilter ours;
    int position = 0, differences = 0;

    for (const auto& step : steps)
    {
        // The plain way: a new coefficient object each time, copied into the filter's own.
        *framework.coefficients = *juce::dsp::IIR::Coefficients<float>::makePeakFilter (step.sampleRate, step.frequency, step.q, step.gain);
        ours.setPeak (step.sampleRate, step.frequency, step.q, step.gain);

        // The first five raw coefficients must match exactly before any sample runs, so the
        // zero-length row is still checked.
        for (int i = 0; i < 5; ++i)
            differences += ours.getCoefficients()[i] != framework.coefficients->getRawCoefficients()[i] ? 1 : 0;

        for (int i = 0; i < step.blockLength; ++i)
        {
            const auto x = testSignal (position + i);
            // Both filters keep their state across steps, so outputs stay equal only if a
            // coefficient change mid-stream is handled identically.
            differences += ours.processSample (x) != framework.processSample (x) ? 1 : 0;
        }

        position += step.blockLength;
    }

    EXPECT_EQ (differences, 0);

    // A gain of 1 is an exactly flat bell.
    BellFilter flat;
    // At gain 1 each output must equal its input exactly, not merely within rounding.
    flat.setPeak (48000.0, 40.0f, 0.1f, 1.0f);

    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ (flat.processSample (testSignal (i)), testSignal (i)) << i;
}

TEST (BellFilter, AFlatBellPassesTheBlockThroughBitForBitAsTheFilterWould)
{
    struct Row
    {
        double sampleRate;
        float frequency, q;
    };

    const Row rows[] = { { 44100.0, 40.0f, 0.1f }, { 48000.0, 60.0f, 0.3f }, { 96000.0, 80.0f, 0.3f }, { 44100.0, 100.0f, 0.5f }, { 192000.0, 150.0f, 1.0f } };

    auto bits = [] (float x) {
        uint32_t b;
        std::memcpy (&b, &x, sizeof (b));
        return b;
    };

    juce::ScopedNoDenormals noDenormals;

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << row.sampleRate << " Hz, " << row.frequency << " Hz, Q " << row.q);

        juce::dsp::IIR::Filter<float> framework (juce::dsp::IIR::Coefficients<float>::makePeakFilter (row.sampleRate, row.frequency, row.q, 1.0f));
        BellFilter ours;
        ours.setPeak (row.sampleRate, row.frequency, row.q, 1.0f);
        // Transparency at gain exactly 1 is the precondition for the pass-through comparison
        // below.
        ASSERT_TRUE (ours.isTransparent());

        // Zeros of both signs among the samples, which a filter may turn into +0.
        float block[64];

        // Multiples of 5 get -0 and the remaining multiples of 7 (7, 14, 21, 28, 42, 49, 56) get
        // +0. The last sample is then forced to -0 instead of the +0 that 63 would get.
        for (int i = 0; i < 64; ++i)
            block[i] = i % 5 == 0 ? -0.0f : (i % 7 == 0 ? 0.0f : testSignal (i));

        block[63] = -0.0f;

        float expected[64];

        for (int i = 0; i < 64; ++i)
            expected[i] = framework.processSample (block[i]);

        // passThrough rewrites the block in place, and comparing bit patterns also checks the sign
        // of every zero.
        ours.passThrough (block, 64);

        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (bits (block[i]), bits (expected[i])) << i;

        // The states left behind are the filter's too: a bell that is not flat carries on alike.
        *framework.coefficients = *juce::dsp::IIR::Coefficients<float>::makePeakFilter (row.sampleRate, row.frequency, row.q, 1.8f);
        // After the pass-through, the 500 outputs at gain 1.8 can only match if passThrough left
        // the internal state exactly where processSample would have.
        ours.setPeak (row.sampleRate, row.frequency, row.q, 1.8f);

        for (int i = 0; i < 500; ++i)
            ASSERT_EQ (bits (ours.processSample (testSignal (i))), bits (framework.processSample (testSignal (i)))) << i;
    }
}
