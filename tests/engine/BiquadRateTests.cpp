#include <gtest/gtest.h>

#include "CompressorEngineBiquad.h"
#include "CompressorEngineImpl.h"
#include "support/EngineProbe.h"

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

/** Every rate the engine runs at behind a host rate of 44.1 to 384 kHz and a factor of 1 to 8, in Hz. */
std::vector<double> engineRates()
{
    std::vector<double> rates;

    for (const double host : { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0 })
        for (const int factor : { 1, 2, 4, 8 })
            rates.push_back (host * factor);

    return rates;
}

uint32_t bitsOf (float value)
{
    uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

double magnitudeAt (const std::array<double, 6>& design, double frequency, double sampleRate)
{
    const std::complex<double> z1 = std::polar (1.0, -2.0 * pi * frequency / sampleRate);
    const std::complex<double> z2 = z1 * z1;
    return std::abs ((design[3] + design[4] * z1 + design[5] * z2) / (1.0 + design[1] * z1 + design[2] * z2));
}

struct Measured
{
    double gainDb;
    double mean;
};

/** Runs a sine (Hz, peak 0.1) through a section and measures its gain and mean over whole cycles once it has settled. */
Measured measureSine (const BiquadDesign& design, double frequency, double sampleRate)
{
    BiquadSection section;
    section.setDesign (design);

    const auto cycleSamples = sampleRate / frequency;
    const auto settle = (long) (std::ceil (0.2 * frequency) * cycleSamples);
    const auto length = (long) std::llround (std::ceil (0.1 * frequency) * cycleSamples);
    double sumIn = 0.0, sumOut = 0.0, sum = 0.0;

    for (long i = 0; i < settle + length; ++i)
    {
        const auto x = (float) (0.1 * std::sin (2.0 * pi * frequency * (double) i / sampleRate));
        const auto y = section.processSample (x);

        if (i >= settle)
        {
            sumIn += (double) x * x;
            sumOut += (double) y * y;
            sum += y;
        }
    }

    return { 10.0 * std::log10 (sumOut / sumIn), sum / (double) length };
}
} // namespace

TEST (BiquadDesignAtEngineRates, KeepsTheSinglePrecisionDesignBitForBitUpTo384kHz)
{
    struct Row
    {
        float sampleRate;
        uint32_t bits[6];
    };

    // The 20 Hz high-pass (Q 0.5) as the single-precision design has always given it.
    const Row rows[] = {
        { 44100.0f, { 0x3f804608u, 0xbfff73f9u, 0x3f7ee87au, 0x3f7f741bu, 0xbfff741bu, 0x3f7f741bu } },
        { 48000.0f, { 0x3f804057u, 0xbfff7f5au, 0x3f7eff25u, 0x3f7f7f77u, 0xbfff7f77u, 0x3f7f7f77u } },
        { 88200.0f, { 0x3f802304u, 0xbfffb9fau, 0x3f7f7416u, 0x3f7fba03u, 0xbfffba03u, 0x3f7fba03u } },
        { 96000.0f, { 0x3f80202bu, 0xbfffbfacu, 0x3f7f7f73u, 0x3f7fbfb3u, 0xbfffbfb3u, 0x3f7fbfb3u } },
        { 176400.0f, { 0x3f801182u, 0xbfffdcfdu, 0x3f7fba02u, 0x3f7fdcffu, 0xbfffdcffu, 0x3f7fdcffu } },
        { 192000.0f, { 0x3f801016u, 0xbfffdfd4u, 0x3f7fbfb1u, 0x3f7fdfd6u, 0xbfffdfd6u, 0x3f7fdfd6u } },
        { 352800.0f, { 0x3f8008c1u, 0xbfffee7eu, 0x3f7fdcfeu, 0x3f7fee7fu, 0xbfffee7fu, 0x3f7fee7fu } },
        { 384000.0f, { 0x3f80080bu, 0xbfffefeau, 0x3f7fdfd6u, 0x3f7fefebu, 0xbfffefebu, 0x3f7fefebu } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.sampleRate);
        const auto design = designBiquad (biquadHighPass, 20.0f, 0.5f, 0.0f, row.sampleRate);

        EXPECT_FALSE (design.stateVariable);

        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ (bitsOf (design.coefficients[i]), row.bits[i]) << "coefficient " << i;

        // And the engine runs exactly these, in direct form.
        CompressorEngineImpl impl;
        impl.setSampleRate (row.sampleRate);
        impl.setPrefilter (0);
        EXPECT_FALSE (EngineProbe::leftPrefilter (impl).stateVariable);
        EXPECT_EQ (bitsOf (EngineProbe::leftPrefilter (impl).a1), row.bits[1]);
        EXPECT_EQ (bitsOf (EngineProbe::rightPrefilter (impl).b0), row.bits[3]);
    }

    // Every engine rate up to 384 kHz behind the common host rates keeps the direct form, whatever the prefilter frequency.
    for (const double rate : engineRates())
        if (rate <= 384000.0)
            for (const float frequency : { 20.0f, 30.0f, 60.0f, 105.0f, 125.0f, 185.0f })
            {
                const auto design = designBiquad (biquadHighPass, frequency, 0.5f, 0.0f, (float) rate);
                const auto single = makeBiquadCoefficients (biquadHighPass, frequency, 0.5f, 0.0f, (float) rate);
                EXPECT_FALSE (design.stateVariable) << rate << " Hz, " << frequency << " Hz";
                EXPECT_EQ (std::memcmp (design.coefficients.data(), single.data(), sizeof (single)), 0) << rate << " Hz, " << frequency << " Hz";
            }
}

TEST (BiquadDesignAtEngineRates, LeavesTheSinglePrecisionDesignWhereItLosesThePoles)
{
    // From about 515 kHz the single-precision cosine of w0 is 1: a pole sits on z = 1 or outside.
    for (const double rate : { 705600.0, 768000.0, 1411200.0, 1536000.0, 2822400.0, 3072000.0 })
    {
        SCOPED_TRACE (rate);
        EXPECT_EQ (cosf (20.0f * 6.2831855f / (float) rate), 1.0f);
        EXPECT_FALSE (isSinglePrecisionDesignSound (makeBiquadCoefficients (biquadHighPass, 20.0f, 0.5f, 0.0f, (float) rate), 20.0f, (float) rate));
        EXPECT_TRUE (designBiquad (biquadHighPass, 20.0f, 0.5f, 0.0f, (float) rate).stateVariable);
    }

    // Below that, a rounding can put a pole right on the unit circle: 1 + a1 + a2 is 0 at 300 kHz.
    const auto at300k = makeBiquadCoefficients (biquadHighPass, 20.0f, 0.5f, 0.0f, 300000.0f);
    ASSERT_LT (cosf (20.0f * 6.2831855f / 300000.0f), 1.0f);
    EXPECT_EQ (1.0 + (double) at300k[1] + (double) at300k[2], 0.0);
    EXPECT_FALSE (isSinglePrecisionDesignSound (at300k, 20.0f, 300000.0f));
    EXPECT_TRUE (designBiquad (biquadHighPass, 20.0f, 0.5f, 0.0f, 300000.0f).stateVariable);
}

TEST (BiquadDesignAtEngineRates, StateVariableSectionHasItsPolesStrictlyInsideAfterRounding)
{
    for (const double rate : engineRates())
    {
        const auto design = designBiquad (biquadHighPass, 20.0f, 0.5f, 0.0f, (float) rate);

        if (! design.stateVariable)
            continue;

        SCOPED_TRACE (rate);

        // The two integrator states move by [[2 c1 - 1, -2 c2], [2 c2, 1 - 2 c3]] per sample; products of
        // floats are exact in double, so the test runs on the rounded gains exactly as they are.
        const double c1 = design.c1, c2 = design.c2, c3 = design.c3;
        const double trace = (2.0 * c1 - 1.0) + (1.0 - 2.0 * c3);
        const double determinant = (2.0 * c1 - 1.0) * (1.0 - 2.0 * c3) + 4.0 * c2 * c2;

        EXPECT_LT (determinant, 1.0);
        EXPECT_GT (1.0 - trace + determinant, 0.0);
        EXPECT_GT (1.0 + trace + determinant, 0.0);
    }
}

TEST (BiquadDesignAtEngineRates, RunsWithinATenthOfADecibelOfTheExactDesignWithoutOffset)
{
    for (const double rate : { 705600.0, 768000.0, 1536000.0, 3072000.0 })
    {
        const auto design = designBiquad (biquadHighPass, 20.0f, 0.5f, 0.0f, (float) rate);
        const auto exact = makeExactBiquadCoefficients (biquadHighPass, 20.0, 0.5, 0.0, rate);
        ASSERT_TRUE (design.stateVariable);

        for (const double frequency : { 20.0, 40.0, 100.0, 1000.0, 15000.0 })
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, tone " << frequency << " Hz");
            const auto measured = measureSine (design, frequency, rate);
            EXPECT_NEAR (measured.gainDb, 20.0 * std::log10 (magnitudeAt (exact, frequency, rate)), 0.1);
            EXPECT_LT (std::abs (measured.mean), 1.0e-6);
        }
    }

    // A steady offset is removed, as at the common rates.
    BiquadSection section;
    section.setDesign (designBiquad (biquadHighPass, 20.0f, 0.5f, 0.0f, 3072000.0f));
    float y = 1.0f;

    for (int i = 0; i < 3072000; ++i)
        y = section.processSample (0.25f);

    EXPECT_LT (std::abs (y), 1.0e-6f);
}

TEST (BiquadDesignAtEngineRates, StateVariableFormGivesEveryTypeItsExactResponse)
{
    struct Row
    {
        const char* label;
        int type;
        float frequency, q, gainDb;
    };

    // Low corners at 3.072 MHz, where only the state-variable form holds them.
    const Row rows[] = {
        { "peak", biquadPeak, 20.0f, 1.0f, 6.0f },
        { "low shelf", biquadLowShelf, 20.0f, 1.0f, -6.0f },
        { "high shelf", biquadHighShelf, 20.0f, 1.0f, 6.0f },
        { "low-pass", biquadLowPass, 20.0f, 0.707f, 0.0f },
        { "high-pass", biquadHighPass, 30.0f, 0.707f, 0.0f },
    };
    const double rate = 3072000.0;

    for (const auto& row : rows)
    {
        const auto design = designBiquad (row.type, row.frequency, row.q, row.gainDb, (float) rate);
        const auto exact = makeExactBiquadCoefficients (row.type, row.frequency, row.q, row.gainDb, rate);
        ASSERT_TRUE (design.stateVariable) << row.label;

        for (const double frequency : { 10.0, 20.0, 200.0 })
        {
            SCOPED_TRACE (testing::Message() << row.label << " at " << frequency << " Hz");
            const auto expectedDb = 20.0 * std::log10 (magnitudeAt (exact, frequency, rate));

            if (expectedDb > -40.0)
            {
                EXPECT_NEAR (measureSine (design, frequency, rate).gainDb, expectedDb, 0.1);
            }
        }
    }

    // The exact design is the single-precision one where that holds.
    for (int type = biquadPeak; type <= biquadHighPass; ++type)
    {
        const auto single = makeBiquadCoefficients (type, 1000.0f, 0.8f, 6.0f, 48000.0f);
        const auto exact = makeExactBiquadCoefficients (type, 1000.0, 0.8, 6.0, 48000.0);

        for (size_t i = 0; i < 6; ++i)
            EXPECT_NEAR (single[i], exact[i], 2.0e-6 * std::abs (exact[i]) + 1.0e-6) << "type " << type << ", coefficient " << i;
    }
}
