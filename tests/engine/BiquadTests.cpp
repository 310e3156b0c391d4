/*
 * Tests the biquad coefficient designer and the BiquadSection filter. One test checks a 20 Hz
 * high-pass at 44.1 and 48 kHz against fixed reference values. Others judge each filter type by
 * its frequency response, which magnitudeAt computes in double precision from the designed
 * coefficients, and check that peak and shelves are flat at 0 dB. The last test feeds a constant
 * into a running section to check that the offset is removed and that clearState empties the
 * history.
 */
#include <gtest/gtest.h>

#include "CompressorEngineBiquad.h"

#include <cmath>
#include <complex>

namespace
{
// Magnitude of a normalised design at frequency (Hz), evaluated in double precision.
double magnitudeAt (const std::array<float, 6>& design, double frequency, double sampleRate)
{
    // Angular frequency in radians per sample; for example, 1000 Hz at 48000 Hz gives about
    // 0.1309.
    const double w = 2.0 * 3.14159265358979323846 * frequency / sampleRate;
    const std::complex<double> z1 = std::polar (1.0, -w);
    const std::complex<double> z2 = z1 * z1;
    // Entry 0 (a0) is never read: entries 1 to 5 are taken as already divided by a0, so the
    // denominator's leading term is 1. Setting z^-1 on the unit circle turns the transfer function
    // into the frequency response.
    const auto numerator = (double) design[3] + (double) design[4] * z1 + (double) design[5] * z2;
    const auto denominator = 1.0 + (double) design[1] * z1 + (double) design[2] * z2;
    return std::abs (numerator / denominator);
}
} // namespace

TEST (BiquadDesign, Gives20HzHighPassCoefficientsAtTheCommonRates)
{
    struct Case
    {
        const char* label;
        float sampleRate;
        float a1, a2, b0, b1;
    };

    // Single precision all the way gives a2 = 0.99573481 at 44100 Hz (0.9957349 only in double).
    const Case cases[] = {
        { "44100 Hz", 44100.0f, -1.995727f, 0.9957348f, 0.9978654f, -1.995731f },
        { "48000 Hz", 48000.0f, -1.996074f, 0.9960807f, 0.9980387f, -1.996077f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto design = makeBiquadCoefficients (biquadHighPass, 20.0f, 0.5f, 0.0f, c.sampleRate);

        EXPECT_NEAR (design[1], c.a1, 1.0e-6f);
        // The tolerances sit at about one unit in the seventh significant digit, because a2 and b0
        // lie close to 1.
        EXPECT_NEAR (design[2], c.a2, 1.0e-7f);
        EXPECT_NEAR (design[3], c.b0, 1.0e-7f);
        EXPECT_NEAR (design[4], c.b1, 1.0e-6f);
        // The high-pass numerator is symmetric, so b2 must equal b0 exactly, not merely nearly.
        EXPECT_EQ (design[5], design[3]);
        EXPECT_GT (design[0], 1.0f); // a0 is kept undivided
    }
}

TEST (BiquadDesign, ShapesEachTypeAsItsNameSays)
{
    const float fs = 48000.0f;

    const auto highPass = makeBiquadCoefficients (biquadHighPass, 1000.0f, 0.707f, 0.0f, fs);
    // 10 Hz is two decades below the 1000 Hz corner, where a second-order slope gives roughly
    // (10/1000)^2 = 1e-4, well under the 1e-3 bound.
    EXPECT_LT (magnitudeAt (highPass, 10.0, fs), 1.0e-3);
    EXPECT_NEAR (magnitudeAt (highPass, 15000.0, fs), 1.0, 0.01);

    const auto lowPass = makeBiquadCoefficients (biquadLowPass, 1000.0f, 0.707f, 0.0f, fs);
    EXPECT_NEAR (magnitudeAt (lowPass, 10.0, fs), 1.0, 1.0e-4);
    // At 20 times the corner, a second-order roll-off is about (1000/20000)^2 = 0.0025, which is
    // below 0.01.
    EXPECT_LT (magnitudeAt (lowPass, 20000.0, fs), 0.01);

    const auto peak = makeBiquadCoefficients (biquadPeak, 1000.0f, 1.0f, 6.0f, fs);
    // A peak reaches its full gain at its centre frequency; far from it (20 Hz) the response
    // returns to unity.
    EXPECT_NEAR (20.0 * std::log10 (magnitudeAt (peak, 1000.0, fs)), 6.0, 0.01);
    EXPECT_NEAR (magnitudeAt (peak, 20.0, fs), 1.0, 0.01);

    const auto lowShelf = makeBiquadCoefficients (biquadLowShelf, 200.0f, 1.0f, -6.0f, fs);
    EXPECT_NEAR (20.0 * std::log10 (magnitudeAt (lowShelf, 10.0, fs)), -6.0, 0.05);
    EXPECT_NEAR (magnitudeAt (lowShelf, 15000.0, fs), 1.0, 0.01);

    const auto highShelf = makeBiquadCoefficients (biquadHighShelf, 5000.0f, 1.0f, 6.0f, fs);
    // 23000 Hz is close to the 24000 Hz Nyquist limit, well onto the shelf's plateau.
    EXPECT_NEAR (20.0 * std::log10 (magnitudeAt (highShelf, 23000.0, fs)), 6.0, 0.1);
    EXPECT_NEAR (magnitudeAt (highShelf, 50.0, fs), 1.0, 0.01);
}

TEST (BiquadDesign, IsFlatForPeakAndShelvesAtZeroDecibels)
{
    for (const int type : { biquadPeak, biquadLowShelf, biquadHighShelf })
    {
        SCOPED_TRACE (type);
        // With 0 dB gain, numerator and denominator should match, so the response stays at 1
        // within 1e-5 at every probed frequency.
        const auto design = makeBiquadCoefficients (type, 300.0f, 0.7f, 0.0f, 44100.0f);

        for (const double frequency : { 20.0, 300.0, 5000.0, 20000.0 })
            EXPECT_NEAR (magnitudeAt (design, frequency, 44100.0), 1.0, 1.0e-5) << frequency << " Hz";
    }
}

TEST (BiquadSection, RemovesASteadyOffsetWithTheHighPass)
{
    BiquadSection section;
    section.setCoefficients (makeBiquadCoefficients (biquadHighPass, 20.0f, 0.5f, 0.0f, 44100.0f));

    float y = 0.0f;

    // One second of a constant 0.5 step at 44.1 kHz, far longer than the settling time of a 20 Hz
    // corner.
    for (int i = 0; i < 44100; ++i)
        y = section.processSample (0.5f);

    EXPECT_NEAR (y, 0.0f, 1.0e-4f);

    section.clearState();
    EXPECT_EQ (section.x1, 0.0f);
    EXPECT_EQ (section.y2, 0.0f);
    // After clearState every history term is zero, so the first output is just b0 times the input.
    EXPECT_NEAR (section.processSample (0.5f), 0.5f * section.b0, 1.0e-9f);
}
