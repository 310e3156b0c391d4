#pragma once

#include "PerSample.h"

#include <algorithm>
#include <cmath>

/** The framework's tanh lookup for its ladder (juce::dsp::LookupTableTransform over -5 to 5
    with 128 points), built and read the same way, bit for bit. Each segment keeps its slope,
    which is exactly the difference the framework forms on every lookup, so that neither a
    second load nor the subtraction lies on the ladder's feedback path.
*/
struct SaturationTable
{
    static constexpr int numPoints = 128;
    static constexpr float minInput = -5.0f, maxInput = 5.0f;

    SaturationTable() noexcept
    {
        for (int i = 0; i < numPoints; ++i)
        {
            // The framework maps each point into the range with its jmap and clamps it.
            const auto x = minInput + ((maxInput - minInput) * ((float) i - 0.0f)) / ((float) (numPoints - 1) - 0.0f);
            values[i] = std::tanh (std::clamp (x, minInput, maxInput));
        }

        values[numPoints] = values[numPoints - 1];

        for (int i = 0; i < numPoints; ++i)
            slopes[i] = values[i + 1] - values[i];

        slopes[numPoints] = 0.0f;
    }

    VELTRAXON_PER_SAMPLE float operator() (float x) const noexcept
    {
        // The framework's clamp; inside the range it costs only a predicted branch.
        if (x < minInput)
            x = minInput;
        else if (maxInput < x)
            x = maxInput;

        const auto index = scaler * x + offset;
        const auto i = (unsigned int) index;
        const auto f = index - (float) i;
        return values[i] + f * slopes[i];
    }

    float scaler = (float) (numPoints - 1) / (maxInput - minInput);
    float offset = -minInput * scaler;
    float values[numPoints + 1] {}, slopes[numPoints + 1] {};
};

/** The one table every ladder reads; it never changes once built. */
inline const SaturationTable keySaturation;

//==============================================================================
/** The key ladder's arithmetic for one sample with its coefficients as they stand: plain
    values, cheap to copy, so that a loop can hold them in registers while the glides rest.
*/
struct KeyLadderCore
{
    float drive = 0.0f, gain = 0.0f, drive2 = 0.0f, gain2 = 0.0f;
    float mix[5] {};
    float a1 = 0.0f, b0 = 0.0f, b1 = 0.0f, feedback = 0.0f;
    float s0 = 0.0f, s1 = 0.0f, s2 = 0.0f, s3 = 0.0f, s4 = 0.0f;

    /** Filters the next sample. */
    VELTRAXON_PER_SAMPLE float processSample (float input) noexcept
    {
        // The framework subtracts dx times the mode's compensation, which is 0 in this mode.
        // No table entry is a zero, so the saturated feedback is never -0, and leaving the
        // subtraction out cannot change a single bit.
        const auto dx = gain * keySaturation (drive * input);
        const auto a = dx + feedback * (gain2 * keySaturation (drive2 * s4));
        const auto b = b1 * s0 + a1 * s1 + b0 * a;
        const auto c = b1 * s1 + a1 * s2 + b0 * b;
        const auto d = b1 * s2 + a1 * s3 + b0 * c;
        const auto e = b1 * s3 + a1 * s4 + b0 * d;
        s0 = a;
        s1 = b;
        s2 = c;
        s3 = d;
        s4 = e;
        return a * mix[0] + b * mix[1] + c * mix[2] + d * mix[3] + e * mix[4];
    }
};
