/*
 * Works out the per-sample coefficients of the one-pole smoothers and followers from a time in ms,
 * a log constant and a rate in Hz, and re-rates them when the rate or a time changes. Each
 * coefficient is 1 - exp(logConstant / samples), where samples is the time counted in samples. For
 * example, 20 ms at 44100 Hz is 882 samples, and with ln(0.01) the coefficient comes to about
 * 0.0052. Smoothers and followers keep their values across a rate change, while the crest-factor
 * detector starts again from silence.
 */
#include "CompressorEngineSmoothing.h"

#include <cmath>

float timeConstantCoefficient (float timeMs, float logConstant, float sampleRate) noexcept
{
    // A time of 0 gives a coefficient of 1, so every step lands straight on its target.
    if (timeMs == 0.0f)
        return 1.0f;

    // A rate of 0 makes the quotient minus infinity, which also yields 1.
    const float samples = (timeMs * 0.001f) * sampleRate;
    return 1.0f - expf (logConstant / samples);
}

//==============================================================================
TimeConstantSmoother::TimeConstantSmoother (float timeMs, float logConstantToUse, float initialValue) noexcept
    : time (timeMs)
    , currentValue (initialValue)
    , logConstant (logConstantToUse)
{
    // The rate here is still the initial 44100 Hz until setSampleRate is called.
    recomputeCoefficient();
}

void TimeConstantSmoother::setSampleRate (float newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    recomputeCoefficient();
}

void TimeConstantSmoother::recomputeCoefficient() noexcept
{
    coefficient = timeConstantCoefficient (time, logConstant, sampleRate);

    // A previous value that cannot equal the next step keeps the first step after
    // a new rate from landing early.
    previousValue = currentValue == 0.0f ? 1.0f : -currentValue;
}

//==============================================================================
EnvelopeFollower::EnvelopeFollower (float attackTimeMs, float releaseTimeMs, float logConstantToUse, float initialValue) noexcept
    : attackTime (attackTimeMs)
    , releaseTime (releaseTimeMs)
    , attackCoefficient (timeConstantCoefficient (attackTimeMs, logConstantToUse, initialEngineSampleRate))
    , releaseCoefficient (timeConstantCoefficient (releaseTimeMs, logConstantToUse, initialEngineSampleRate))
    , value (initialValue)
    , logConstant (logConstantToUse)
{
}

void EnvelopeFollower::setSampleRate (float newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    // Both coefficients follow the new rate, and the follower's value stays where it was.
    attackCoefficient = timeConstantCoefficient (attackTime, logConstant, sampleRate);
    releaseCoefficient = timeConstantCoefficient (releaseTime, logConstant, sampleRate);
}

void EnvelopeFollower::setAttackTime (float timeMs) noexcept
{
    attackTime = timeMs;
    attackCoefficient = timeConstantCoefficient (attackTime, logConstant, sampleRate);
}

void EnvelopeFollower::setReleaseTime (float timeMs) noexcept
{
    releaseTime = timeMs;
    releaseCoefficient = timeConstantCoefficient (releaseTime, logConstant, sampleRate);
}

//==============================================================================
CrestFactorDetector::CrestFactorDetector() noexcept
{
    setSampleRate (initialEngineSampleRate);
}

void CrestFactorDetector::setSampleRate (float newSampleRate) noexcept
{
    sampleRate = newSampleRate;

    // Time times rate first: this product rounds differently from the shared rule's.
    if (time == 0.0f || sampleRate == 0.0f)
        coefficient = 1.0f;
    else
        coefficient = 1.0f - expf (logConstant63Percent / ((time * sampleRate) * 0.001f));

    // With peak and mean cleared, getCrestFactorDb reads 0 dB until the next advance moves the
    // mean off 0.
    peak = 0.0f;
    mean = 0.0f;
}

float CrestFactorDetector::getCrestFactorDb() const noexcept
{
    // A mean of 0 would make peak / mean infinite or NaN, so 0 dB is returned instead.
    if (mean == 0.0f)
        return 0.0f;

    // Peak and mean are squared, so the square root gives an amplitude ratio. For example, a peak
    // 4 times the mean gives 2, which is about 6.02 dB.
    return 20.0f * log10f (sqrtf (peak / mean));
}
