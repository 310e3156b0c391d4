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

//==============================================================================
/** One direct-form-I section: normalised coefficients and the last two inputs and outputs. */
struct BiquadSection
{
    /** Takes a design from makeBiquadCoefficients; the state is left alone. */
    void setCoefficients (const std::array<float, 6>& design) noexcept
    {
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
    }

    float processSample (float x) noexcept
    {
        const float y = (((b1 * x1 + b0 * x) + b2 * x2) - a1 * y1) - a2 * y2;
        x2 = x1;
        y2 = y1;
        y1 = y;
        x1 = x;
        return y;
    }

    // a0 is kept for reference only; the others are already divided by it.
    float a0 = 1.0f, a1 = 0.0f, a2 = 0.0f, b0 = 1.0f, b1 = 0.0f, b2 = 0.0f;
    float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
};
