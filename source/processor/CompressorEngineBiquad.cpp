/*
 * Designs second-order filters (low shelf, high shelf, peak, low pass, high pass) from a
 * frequency, q, gain in dB and sample rate, in the a0, a1, a2, b0, b1, b2 order with every value
 * after a0 divided by a0. designBiquad first tries a direct-form design in float and keeps it when
 * the cosine of w0 is still below 1 and the poles pass the triangle test. Otherwise it fills the
 * coefficients from a double design. It also computes state-variable gains (c1 to c3, m0 to m2) in
 * double and marks the result as a state-variable section. Shelves read q through a slope mapping;
 * the other types read 1 / q as a bandwidth.
 */
#include "CompressorEngineBiquad.h"

#include <cmath>

namespace
{
// 6.2831855f is two pi rounded to float. The soundness check calls this same function, so both see
// the w0 that the float design actually used.
float singlePrecisionW0 (float frequency, float sampleRate) noexcept
{
    return frequency * 6.2831855f / sampleRate;
}

constexpr double twoPi = 6.283185307179586476925;

// The shelves' sqrt ((A + 1/A) (1/S - 1) + 2) in double, S the slope that q stands for:
// twice alpha over sin w0 in the direct form, and 1 / Q of the state-variable section.
double exactShelfSlopeTerm (double A, double q) noexcept
{
    const double halfLn2 = std::log (2.0) * 0.5;
    // The denominator maps q linearly: q 0.2 gives 0.3 and q 12 gives 1.5. h is half of ln 2
    // divided by that value.
    const double h = std::sinh (halfLn2 / (((q - 0.2) / 11.8) * 1.2 + 0.3));
    const double aPlusInverse = A + 1.0 / A;
    // At 0 dB, A is 1 and A + 1/A is 2, so slope is 1 / (2h²) and the returned term is sqrt(4h²),
    // which is 2h.
    const double slope = 1.0 / ((((2.0 * h) * (2.0 * h) - 2.0) / aPlusInverse) + 1.0);
    return std::sqrt (aPlusInverse * (1.0 / slope - 1.0) + 2.0);
}
} // namespace

// A type that matches none of the five leaves the defaults and returns {1, 0, 0, 1, 0, 0}.
std::array<float, 6> makeBiquadCoefficients (int type, float frequency, float q, float gainDb, float sampleRate) noexcept
{
    const float w0 = singlePrecisionW0 (frequency, sampleRate);
    const float cs = cosf (w0);
    const float sn = sinf (w0);
    const float halfLn2 = logf (2.0f) * 0.5f;

    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a0 = 1.0f, a1 = 0.0f, a2 = 0.0f;

    if (type == biquadLowShelf || type == biquadHighShelf)
    {
        // A is the square root of the linear gain: 6 dB gives about 1.41.
        const float A = powf (10.0f, gainDb / 40.0f);
        const float h = sinhf (halfLn2 / (((q - 0.2f) / 11.8f) * 1.2f + 0.3f));
        const float aPlusInverse = A + 1.0f / A;
        const float slope = 1.0f / ((((2.0f * h) * (2.0f * h) - 2.0f) / aPlusInverse) + 1.0f);
        // Same slope term that exactShelfSlopeTerm computes, here in float.
        const float alpha = sn * 0.5f * sqrtf (aPlusInverse * (1.0f / slope - 1.0f) + 2.0f);
        const float beta = 2.0f * sqrtf (A) * alpha;

        if (type == biquadLowShelf)
        {
            b0 = A * ((A + 1.0f) - (A - 1.0f) * cs + beta);
            b1 = 2.0f * A * ((A - 1.0f) - (A + 1.0f) * cs);
            b2 = A * ((A + 1.0f) - (A - 1.0f) * cs - beta);
            a0 = (A + 1.0f) + (A - 1.0f) * cs + beta;
            a1 = -2.0f * ((A - 1.0f) + (A + 1.0f) * cs);
            a2 = (A + 1.0f) + (A - 1.0f) * cs - beta;
        }
        else
        {
            b0 = A * ((A + 1.0f) + (A - 1.0f) * cs + beta);
            b1 = -2.0f * A * ((A - 1.0f) + (A + 1.0f) * cs);
            b2 = A * ((A + 1.0f) + (A - 1.0f) * cs - beta);
            a0 = (A + 1.0f) - (A - 1.0f) * cs + beta;
            a1 = 2.0f * ((A - 1.0f) - (A + 1.0f) * cs);
            a2 = (A + 1.0f) - (A - 1.0f) * cs - beta;
        }
    }
    else
    {
        // 1 / Q stands where the bandwidth in octaves would: Q 0.5 gives h = 0.75.
        const float h = sinhf (halfLn2 * (1.0f / q));
        const float qe = 1.0f / (2.0f * h);
        // Works out to alpha = sin w0 times h, which the double design computes directly.
        const float alpha = sn / (2.0f * qe);

        if (type == biquadPeak)
        {
            // At 0 dB, A is 1 and the numerator equals the denominator, so the bell is flat.
            const float A = powf (10.0f, gainDb / 40.0f);
            b0 = 1.0f + alpha * A;
            b1 = -2.0f * cs;
            b2 = 1.0f - alpha * A;
            a0 = 1.0f + alpha / A;
            a1 = -2.0f * cs;
            a2 = 1.0f - alpha / A;
        }
        else if (type == biquadLowPass)
        {
            // b0 + b1 + b2 and a0 + a1 + a2 both equal 2(1 - cos w0), so the gain at DC is exactly
            // 1.
            b0 = (1.0f - cs) / 2.0f;
            b1 = 1.0f - cs;
            b2 = (1.0f - cs) / 2.0f;
            a0 = 1.0f + alpha;
            a1 = -2.0f * cs;
            a2 = 1.0f - alpha;
        }
        else if (type == biquadHighPass)
        {
            // The b terms sum to zero, giving no output at DC. With alternating signs both sides
            // equal 2(1 + cos w0), so the gain at Nyquist is 1.
            b0 = (1.0f + cs) / 2.0f;
            b1 = -(1.0f + cs);
            b2 = (1.0f + cs) / 2.0f;
            a0 = 1.0f + alpha;
            a1 = -2.0f * cs;
            a2 = 1.0f - alpha;
        }
        // Any other type leaves the section passing its input through.
    }

    // a0 stays in slot 0 unnormalised; slots 1 to 5 hold the normalised recursion and feed-forward
    // gains.
    return { a0, a1 / a0, a2 / a0, b0 / a0, b1 / a0, b2 / a0 };
}

// The same formulas in double, with two pi not rounded to float. An unknown type again returns a
// pass-through.
std::array<double, 6> makeExactBiquadCoefficients (int type, double frequency, double q, double gainDb, double sampleRate) noexcept
{
    const double w0 = frequency * twoPi / sampleRate;
    const double cs = std::cos (w0);
    const double sn = std::sin (w0);
    const double halfLn2 = std::log (2.0) * 0.5;

    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a0 = 1.0, a1 = 0.0, a2 = 0.0;

    if (type == biquadLowShelf || type == biquadHighShelf)
    {
        const double A = std::pow (10.0, gainDb / 40.0);
        const double alpha = sn * 0.5 * exactShelfSlopeTerm (A, q);
        const double beta = 2.0 * std::sqrt (A) * alpha;

        if (type == biquadLowShelf)
        {
            b0 = A * ((A + 1.0) - (A - 1.0) * cs + beta);
            b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * cs);
            b2 = A * ((A + 1.0) - (A - 1.0) * cs - beta);
            a0 = (A + 1.0) + (A - 1.0) * cs + beta;
            a1 = -2.0 * ((A - 1.0) + (A + 1.0) * cs);
            a2 = (A + 1.0) + (A - 1.0) * cs - beta;
        }
        else
        {
            b0 = A * ((A + 1.0) + (A - 1.0) * cs + beta);
            b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * cs);
            b2 = A * ((A + 1.0) + (A - 1.0) * cs - beta);
            a0 = (A + 1.0) - (A - 1.0) * cs + beta;
            a1 = 2.0 * ((A - 1.0) - (A + 1.0) * cs);
            a2 = (A + 1.0) - (A - 1.0) * cs - beta;
        }
    }
    else
    {
        const double h = std::sinh (halfLn2 * (1.0 / q));
        const double alpha = sn * h;

        if (type == biquadPeak)
        {
            const double A = std::pow (10.0, gainDb / 40.0);
            b0 = 1.0 + alpha * A;
            b1 = -2.0 * cs;
            b2 = 1.0 - alpha * A;
            a0 = 1.0 + alpha / A;
            a1 = -2.0 * cs;
            a2 = 1.0 - alpha / A;
        }
        else if (type == biquadLowPass)
        {
            b0 = (1.0 - cs) / 2.0;
            b1 = 1.0 - cs;
            b2 = (1.0 - cs) / 2.0;
            a0 = 1.0 + alpha;
            a1 = -2.0 * cs;
            a2 = 1.0 - alpha;
        }
        else if (type == biquadHighPass)
        {
            b0 = (1.0 + cs) / 2.0;
            b1 = -(1.0 + cs);
            b2 = (1.0 + cs) / 2.0;
            a0 = 1.0 + alpha;
            a1 = -2.0 * cs;
            a2 = 1.0 - alpha;
        }
    }

    return { a0, a1 / a0, a2 / a0, b0 / a0, b1 / a0, b2 / a0 };
}

bool isSinglePrecisionDesignSound (const std::array<float, 6>& design, float frequency, float sampleRate) noexcept
{
    // From an engine rate of about 515 kHz (20 Hz) the cosine rounds to 1 and the design loses w0
    // altogether: a pole lands on z = 1 or outside. Below that, a rounding can still put a pole on
    // the unit circle (20 Hz at 300 kHz). Sums of three floats are exact in double.
    const double a1 = design[1];
    const double a2 = design[2];
    // The two sums together also give 2 + 2 a2 > 0, so a2 > -1 holds as well and both poles lie
    // strictly inside the unit circle.
    const bool polesInside = a2 < 1.0 && 1.0 + a1 + a2 > 0.0 && 1.0 - a1 + a2 > 0.0;

    // A cosine of exactly 1 means w0 was lost even though the poles may still pass the test, so
    // both conditions must hold.
    return cosf (singlePrecisionW0 (frequency, sampleRate)) < 1.0f && polesInside;
}

BiquadDesign designBiquad (int type, float frequency, float q, float gainDb, float sampleRate) noexcept
{
    BiquadDesign result;
    result.coefficients = makeBiquadCoefficients (type, frequency, q, gainDb, sampleRate);

    // For example, 20 Hz at 768 kHz gives w0 of about 1.64e-4 and w0 squared of about 2.7e-8,
    // which is below the spacing of floats near 1.
    if (isSinglePrecisionDesignSound (result.coefficients, frequency, sampleRate))
        return result;

    // In direct form no rounding of the exact design helps: 1 + a1 + a2, which sets the poles'
    // distance from z = 1, is about w0 squared and falls below one step of a float near 1. The
    // state-variable section runs the same bilinear design with every gain at full precision.
    const auto exact = makeExactBiquadCoefficients (type, frequency, q, gainDb, sampleRate);

    // The coefficients are still filled, rounded from the double design, alongside the
    // state-variable gains.
    for (size_t i = 0; i < exact.size(); ++i)
        result.coefficients[i] = (float) exact[i];

    const double halfLn2 = std::log (2.0) * 0.5;
    // g is tan(w0 / 2), the bilinear warping of the cutoff: about 8.2e-5 for 20 Hz at 768 kHz.
    double g = std::tan (0.5 * (double) frequency * twoPi / (double) sampleRate);
    // q 1 gives sinh(0.347), about 0.354, so k is about 0.707.
    double k = 2.0 * std::sinh (halfLn2 * (1.0 / (double) q)); // 1 / Q of the analogue prototype
    double m0 = 1.0, m1 = 0.0, m2 = 0.0;

    // Any type that matches none of these keeps m0 at 1 and m1, m2 at 0.
    if (type == biquadHighPass)
    {
        m1 = -k;
        m2 = -1.0;
    }
    else if (type == biquadLowPass)
    {
        m0 = 0.0;
        m2 = 1.0;
    }
    else if (type == biquadPeak)
    {
        const double A = std::pow (10.0, (double) gainDb / 40.0);
        // m1 uses k after the division. At 0 dB, A is 1, so m1 is 0 and k is unchanged.
        k /= A;
        m1 = k * (A * A - 1.0);
    }
    else if (type == biquadLowShelf || type == biquadHighShelf)
    {
        const double A = std::pow (10.0, (double) gainDb / 40.0);
        // Shelves take k from the same slope term as the direct form's alpha, so both designs read
        // q the same way.
        k = exactShelfSlopeTerm (A, (double) q);

        if (type == biquadLowShelf)
        {
            // At 0 dB, A is 1: g is unchanged, m1 and m2 are 0 for the low shelf, and the high
            // shelf has m0 1 with m1 and m2 0.
            g /= std::sqrt (A);
            m1 = k * (A - 1.0);
            m2 = A * A - 1.0;
        }
        else
        {
            g *= std::sqrt (A);
            m0 = A * A;
            m1 = k * (1.0 - A) * A;
            m2 = 1.0 - A * A;
        }
    }

    // The gains are formed in double and rounded only at the end. Small values such as g * g * c1
    // keep their full relative precision as floats, which the direct form's 1 + a1 + a2 cannot.
    const double c1 = 1.0 / (1.0 + g * (g + k));
    // Marks that c1 to c3 and m0 to m2 hold the design the section should run.
    result.stateVariable = true;
    result.c1 = (float) c1;
    result.c2 = (float) (g * c1);
    result.c3 = (float) (g * g * c1);
    result.m0 = (float) m0;
    result.m1 = (float) m1;
    result.m2 = (float) m2;
    return result;
}
