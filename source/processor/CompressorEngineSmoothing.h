#pragma once

#include <cmath>
#include <cstring>

/** Log constant for a glide that covers 99 % of a step within its time: ln (0.01). */
inline constexpr float logConstant99Percent = -4.605f;

/** Log constant for a glide that covers 63.3 % of a step within its time: ln (0.367). */
inline constexpr float logConstant63Percent = -1.0023935f;

/** Sample rate every smoother and follower starts with, in Hz. */
inline constexpr float initialEngineSampleRate = 44100.0f;

/** Per-sample coefficient of a one-pole glide of timeMs (ms) at sampleRate (Hz); 1 for a time or rate of 0. */
inline float timeConstantCoefficient (float timeMs, float logConstant, float sampleRate) noexcept
{
    if (timeMs == 0.0f)
        return 1.0f;

    // A rate of 0 makes the quotient minus infinity, which also yields 1.
    const float samples = (timeMs * 0.001f) * sampleRate;
    return 1.0f - expf (logConstant / samples);
}

//==============================================================================
/** A one-pole glide toward a target that lands exactly on the target once a step no longer moves it. */
class TimeConstantSmoother
{
public:
    /** timeMs in ms; starts at 44100 Hz on initialValue. */
    TimeConstantSmoother (float timeMs, float logConstant, float initialValue) noexcept;

    /** Re-rates the glide for a new rate in Hz; the current value is kept. */
    virtual void setSampleRate (float newSampleRate) noexcept;

    /** Advances one sample toward target and returns the new current value. */
    float step (float target) noexcept
    {
        const float next = (target - currentValue) * coefficient + currentValue;

        if (next == previousValue)
        {
            currentValue = target;
            previousValue = target;
        }
        else
        {
            previousValue = currentValue;
            currentValue = next;
        }

        return currentValue;
    }

    /** True when a step toward target provably changes nothing: the value rests on it, bit for bit. */
    bool isRestingOn (float target) const noexcept
    {
        // The step then adds (target - value) x coefficient = 0 and lands on the target again;
        // an infinite target or coefficient would make that NaN.
        return bitsOf (currentValue) == bitsOf (target) && bitsOf (previousValue) == bitsOf (target) && (target - target) * coefficient == 0.0f;
    }

    /** Stands still on value, as after a long glide that ended there. */
    void reset (float value) noexcept
    {
        currentValue = value;
        previousValue = value;
    }

    float getCurrentValue() const noexcept { return currentValue; }
    float getPreviousValue() const noexcept { return previousValue; }
    float getCoefficient() const noexcept { return coefficient; }

    /** In Hz. */
    float getSampleRate() const noexcept { return sampleRate; }

    /** In ms. */
    float getTime() const noexcept { return time; }

private:
    static unsigned int bitsOf (float x) noexcept
    {
        unsigned int bits;
        std::memcpy (&bits, &x, sizeof (bits));
        return bits;
    }

    void recomputeCoefficient() noexcept;

    float sampleRate = initialEngineSampleRate;
    float time;
    float coefficient = 1.0f;
    float currentValue;
    float previousValue = 0.0f;
    float logConstant;
};

//==============================================================================
/** A one-pole follower with one time for rising input and another for falling input. */
class EnvelopeFollower
{
public:
    /** Times in ms; starts at 44100 Hz on initialValue. */
    EnvelopeFollower (float attackTimeMs, float releaseTimeMs, float logConstant, float initialValue) noexcept;

    /** Recomputes both coefficients for a rate in Hz; the value is kept. */
    void setSampleRate (float newSampleRate) noexcept;

    /** In ms. */
    void setAttackTime (float timeMs) noexcept;

    /** In ms. */
    void setReleaseTime (float timeMs) noexcept;

    /** Advances one sample toward input and returns the new value. */
    float step (float input) noexcept
    {
        if (input > value)
            value = (input - value) * attackCoefficient + value;
        else if (input < value)
            value = (input - value) * releaseCoefficient + value;

        return value;
    }

    /** Sets the value; the times and coefficients stay. */
    void reset (float newValue) noexcept { value = newValue; }

    /** One step after setting the release time to timeMs (ms), as setReleaseTime then step would.
        The release coefficient is only read by a falling step, so only such a step works it out.
    */
    float stepWithReleaseTime (float input, float timeMs) noexcept
    {
        if (timeMs != releaseTime)
        {
            releaseTime = timeMs;
            releaseCoefficientIsStale = true;
        }

        if (input > value)
        {
            value = (input - value) * attackCoefficient + value;
        }
        else if (input < value)
        {
            if (releaseCoefficientIsStale)
            {
                releaseCoefficient = timeConstantCoefficient (releaseTime, logConstant, sampleRate);
                releaseCoefficientIsStale = false;
            }

            value = (input - value) * releaseCoefficient + value;
        }

        return value;
    }

    /** One step as stepWithReleaseTime would take it, with the release coefficient that its
        release time gives already worked out; call takeReleaseTime with that time afterwards.
    */
    float stepWithReleaseCoefficient (float input, float coefficient) noexcept
    {
        if (input > value)
            value = (input - value) * attackCoefficient + value;
        else if (input < value)
            value = (input - value) * coefficient + value;

        return value;
    }

    /** Takes timeMs (ms) as the release time the way stepWithReleaseTime does; its coefficient
        is worked out when a step next needs it.
    */
    void takeReleaseTime (float timeMs) noexcept
    {
        if (timeMs != releaseTime)
        {
            releaseTime = timeMs;
            releaseCoefficientIsStale = true;
        }
    }

    float getValue() const noexcept { return value; }

    /** In Hz. */
    float getSampleRate() const noexcept { return sampleRate; }

    /** In ms. */
    float getAttackTime() const noexcept { return attackTime; }

    /** In ms. */
    float getReleaseTime() const noexcept { return releaseTime; }

    float getAttackCoefficient() const noexcept { return attackCoefficient; }

    float getReleaseCoefficient() const noexcept
    {
        return releaseCoefficientIsStale ? timeConstantCoefficient (releaseTime, logConstant, sampleRate)
                                         : releaseCoefficient;
    }

    float getLogConstant() const noexcept { return logConstant; }

private:
    float sampleRate = initialEngineSampleRate;
    float attackTime;
    float releaseTime;
    float attackCoefficient;
    float releaseCoefficient;
    float value;
    float logConstant;
    bool releaseCoefficientIsStale = false;
};

//==============================================================================
/** Peak and mean-square followers over the same 200 ms; their ratio is the crest factor. */
struct CrestFactorDetector
{
    CrestFactorDetector() noexcept;

    /** Stores the rate in Hz, recomputes the coefficient and starts again from silence. */
    void setSampleRate (float newSampleRate) noexcept;

    /** Advances the peak and the mean by one squared detector value. */
    void advance (float squaredValue) noexcept
    {
        const float decayedPeak = (squaredValue - peak) * coefficient + peak;
        peak = decayedPeak > squaredValue ? decayedPeak : squaredValue;
        mean = (squaredValue - mean) * coefficient + mean;
    }

    /** Peak over RMS of the followers as they stand, in dB (0 while the mean is 0). */
    float getCrestFactorDb() const noexcept
    {
        if (mean == 0.0f)
            return 0.0f;

        return 20.0f * log10f (sqrtf (peak / mean));
    }

    /** Advances by one squared detector value and returns the crest factor in dB. */
    float step (float squaredValue) noexcept
    {
        advance (squaredValue);
        return getCrestFactorDb();
    }

    /** In Hz. */
    float sampleRate = initialEngineSampleRate;

    /** In ms. */
    float time = 200.0f;

    float coefficient = 1.0f;

    /** Both in squared-amplitude units. */
    float peak = 0.0f;
    float mean = 0.0f;
};
