#include "CompressorEngineBiquad.h"

#include <cmath>

std::array<float, 6> makeBiquadCoefficients (int type, float frequency, float q, float gainDb, float sampleRate) noexcept
{
    const float w0 = frequency * 6.2831855f / sampleRate;
    const float cs = cosf (w0);
    const float sn = sinf (w0);
    const float halfLn2 = logf (2.0f) * 0.5f;

    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a0 = 1.0f, a1 = 0.0f, a2 = 0.0f;

    if (type == biquadLowShelf || type == biquadHighShelf)
    {
        const float A = powf (10.0f, gainDb / 40.0f);
        const float h = sinhf (halfLn2 / (((q - 0.2f) / 11.8f) * 1.2f + 0.3f));
        const float aPlusInverse = A + 1.0f / A;
        const float slope = 1.0f / ((((2.0f * h) * (2.0f * h) - 2.0f) / aPlusInverse) + 1.0f);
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
        const float alpha = sn / (2.0f * qe);

        if (type == biquadPeak)
        {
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
            b0 = (1.0f - cs) / 2.0f;
            b1 = 1.0f - cs;
            b2 = (1.0f - cs) / 2.0f;
            a0 = 1.0f + alpha;
            a1 = -2.0f * cs;
            a2 = 1.0f - alpha;
        }
        else if (type == biquadHighPass)
        {
            b0 = (1.0f + cs) / 2.0f;
            b1 = -(1.0f + cs);
            b2 = (1.0f + cs) / 2.0f;
            a0 = 1.0f + alpha;
            a1 = -2.0f * cs;
            a2 = 1.0f - alpha;
        }
        // Any other type leaves the section passing its input through.
    }

    return { a0, a1 / a0, a2 / a0, b0 / a0, b1 / a0, b2 / a0 };
}
