#pragma once

#include <array>

/** Filter kinds that makeBiquadCoefficients designs. */
enum BiquadType
{
    biquadPeak = 0,
    biquadLowShelf = 1,
    biquadHighShelf = 2,
    biquadLowPass = 3,
    biquadHighPass = 4
};

/** Designs one biquad: {a0, a1/a0, a2/a0, b0/a0, b1/a0, b2/a0}; frequency and sampleRate in Hz, gain in dB. */
std::array<float, 6> makeBiquadCoefficients (int type, float frequency, float q, float gainDb, float sampleRate) noexcept;

/** The same design worked out in double precision; frequency and sampleRate in Hz, gain in dB. */
std::array<double, 6> makeExactBiquadCoefficients (int type, double frequency, double q, double gainDb, double sampleRate) noexcept;

/** A design ready to run: the single-precision coefficients in direct form, or, where they do not
    hold the filter, the exact design as a state-variable section.
*/
struct BiquadDesign
{
    /** {a0, a1/a0, a2/a0, b0/a0, b1/a0, b2/a0}: the single-precision design, or the exact one rounded once. */
    std::array<float, 6> coefficients {};

    bool stateVariable = false;

    /** State-variable section (trapezoidal integrators): the three gains of its loop and the mix
        of input, band-pass and low-pass that gives the design's response.
    */
    float c1 = 0.0f, c2 = 0.0f, c3 = 0.0f;
    float m0 = 1.0f, m1 = 0.0f, m2 = 0.0f;
};

/** True when the single-precision design is a sound filter: its cosine still below 1, so that w0 is
    not lost, and its poles strictly inside the unit circle. frequency and sampleRate in Hz.
*/
bool isSinglePrecisionDesignSound (const std::array<float, 6>& design, float frequency, float sampleRate) noexcept;

/** Designs one section: the single-precision design wherever it is sound, else the exact one
    in state-variable form; frequency and sampleRate in Hz, gain in dB.
*/
BiquadDesign designBiquad (int type, float frequency, float q, float gainDb, float sampleRate) noexcept;

//==============================================================================
/** One biquad section: direct form I on normalised coefficients and the last two inputs and
    outputs; or, for a design that single precision cannot hold in that form, a state-variable section.
*/
struct BiquadSection
{
    /** Takes a design from designBiquad; the states are left alone. */
    void setDesign (const BiquadDesign& design) noexcept
    {
        setCoefficients (design.coefficients);
        stateVariable = design.stateVariable;
        c1 = design.c1;
        c2 = design.c2;
        c3 = design.c3;
        m0 = design.m0;
        m1 = design.m1;
        m2 = design.m2;
    }

    /** Takes a design from makeBiquadCoefficients, run in direct form; the state is left alone. */
    void setCoefficients (const std::array<float, 6>& design) noexcept
    {
        stateVariable = false;
        a0 = design[0];
        a1 = design[1];
        a2 = design[2];
        b0 = design[3];
        b1 = design[4];
        b2 = design[5];
    }

    void clearState() noexcept
    {
        x1 = x2 = y1 = y2 = 0.0f;
        s1 = s2 = 0.0f;
    }

    float processSample (float x) noexcept
    {
        if (stateVariable)
            return processStateVariable (x);

        const float y = (((b1 * x1 + b0 * x) + b2 * x2) - a1 * y1) - a2 * y2;
        x2 = x1;
        y2 = y1;
        y1 = y;
        x1 = x;
        return y;
    }

    // Its poles sit g (about w0 / 2) away from the integrators' pole at 1, and every gain is held
    // to full relative precision, where the direct form keeps only 1 + a1 + a2 (about w0 squared).
    float processStateVariable (float x) noexcept
    {
        const float v3 = x - s2;
        const float v1 = c1 * s1 + c2 * v3;
        const float v2 = (s2 + c2 * s1) + c3 * v3;
        s1 = 2.0f * v1 - s1;
        s2 = 2.0f * v2 - s2;
        return (m0 * x + m1 * v1) + m2 * v2;
    }

    // a0 is kept for reference only; the others are already divided by it.
    float a0 = 1.0f, a1 = 0.0f, a2 = 0.0f, b0 = 1.0f, b1 = 0.0f, b2 = 0.0f;
    float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;

    bool stateVariable = false;
    float c1 = 0.0f, c2 = 0.0f, c3 = 0.0f, m0 = 1.0f, m1 = 0.0f, m2 = 0.0f;

    /** The state-variable section's two integrator states. */
    float s1 = 0.0f, s2 = 0.0f;
};
