#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>
#include <limits>

#include "KeyLadderCore.h"

/** The key high-pass: the framework's ladder filter (juce::dsp::LadderFilter) in its 24 dB
    high-pass mode, for channel 0 only, worked inline with no heap. Each sample comes out bit
    for bit as the framework's filter gives it: the same saturation table, glides, drive and
    arithmetic in the same order.
*/
class KeyFilter
{
public:
    KeyFilter()
    {
        setDrive (1.2f);

        // The high-pass mode's mix of the five stages, times the drive.
        const float modeMix[] = { 1.0f, -4.0f, 6.0f, -4.0f, 1.0f };

        for (int i = 0; i < 5; ++i)
            core.mix[i] = modeMix[i] * 1.2f;

        setSampleRate (1000.0f);
        setResonance (0.0f);
        reset();
    }

    /** Takes the rate; the glides jump to their targets and the state is cleared. */
    void prepare (const juce::dsp::ProcessSpec& spec) noexcept
    {
        setSampleRate ((float) spec.sampleRate);
        reset();
    }

    /** Clears the state; the glides jump to their targets. */
    void reset() noexcept
    {
        core.s0 = core.s1 = core.s2 = core.s3 = core.s4 = 0.0f;
        cutoffTransform.setCurrentAndTargetValue (cutoffTransform.getTargetValue());
        scaledResonance.setCurrentAndTargetValue (scaledResonance.getTargetValue());
    }

    /** In Hz; glides there over 50 ms. */
    void setCutoffFrequencyHz (float newCutoff) noexcept
    {
        cutoffHz = newCutoff;
        updateCutoff();
    }

    /** 0 to 1; glides there over 50 ms. */
    void setResonance (float newResonance) noexcept
    {
        scaledResonance.setTargetValue (juce::jmap (newResonance, 0.1f, 1.0f));
    }

    /** Filters a block, sample by sample as processNextSample; out may be in. */
    void process (const float* in, float* out, int numSamples) noexcept
    {
        int i = 0;

        for (; i < numSamples && ! glidesAtRest(); ++i)
            out[i] = processNextSample (in[i]);

        if (i < numSamples)
            processResting (in + i, out + i, numSamples - i);
    }

    /** True while both glides stand on their targets. */
    bool glidesAtRest() const noexcept { return ! cutoffTransform.isSmoothing() && ! scaledResonance.isSmoothing(); }

    /** Filters the next sample. */
    forcedinline float processNextSample (float input) noexcept
    {
        setCoefficients (cutoffTransform.getNextValue(), scaledResonance.getNextValue());
        return core.processSample (input);
    }

    /** While the glides rest: the coefficients and states to run on their own; takeState()
        hands the states back.
    */
    KeyLadderCore getRestingCore() noexcept
    {
        // What processNextSample works out from resting glides.
        setCoefficients (cutoffTransform.getTargetValue(), scaledResonance.getTargetValue());
        return core;
    }

    void takeState (const KeyLadderCore& worked) noexcept
    {
        core.s0 = worked.s0;
        core.s1 = worked.s1;
        core.s2 = worked.s2;
        core.s3 = worked.s3;
        core.s4 = worked.s4;
    }

private:
    forcedinline void setCoefficients (float a1, float resonance) noexcept
    {
        core.a1 = a1;

        // Worked out again only when the glides move them.
        if (a1 != lastA1)
        {
            lastA1 = a1;
            const auto g = a1 * -1.0f + 1.0f;
            core.b0 = g * (float) 0.76923076923;
            core.b1 = g * (float) 0.23076923076;
        }

        if (resonance != lastResonance)
        {
            lastResonance = resonance;
            core.feedback = resonance * -4.0f;
        }
    }

    void processResting (const float* in, float* out, int numSamples) noexcept
    {
        auto core = getRestingCore();

        for (int i = 0; i < numSamples; ++i)
            out[i] = core.processSample (in[i]);

        takeState (core);
    }

    void setSampleRate (float newRate) noexcept
    {
        cutoffScaler = (float) (-2.0 * juce::MathConstants<double>::pi) / newRate;
        cutoffTransform.reset (newRate, 0.05f);
        scaledResonance.reset (newRate, 0.05f);
        updateCutoff();
    }

    void setDrive (float newDrive) noexcept
    {
        core.drive = newDrive;
        core.gain = std::pow (core.drive, -2.642f) * 0.6103f + 0.3903f;
        core.drive2 = core.drive * 0.04f + 0.96f;
        core.gain2 = std::pow (core.drive2, -2.642f) * 0.6103f + 0.3903f;
    }

    void updateCutoff() noexcept { cutoffTransform.setTargetValue (std::exp (cutoffHz * cutoffScaler)); }

    // The drive, gains, mix, coefficients and states.
    KeyLadderCore core;
    float lastA1 = std::numeric_limits<float>::quiet_NaN(), lastResonance = std::numeric_limits<float>::quiet_NaN();

    juce::SmoothedValue<float> cutoffTransform, scaledResonance;
    float cutoffHz = 200.0f, cutoffScaler = 0.0f;
};

//==============================================================================
/** The "Lift" bell: the framework's peak-filter coefficients in the framework's transposed
    direct form II, worked inline. Designing a new bell touches no heap.
*/
class BellFilter
{
public:
    /** A flat bell (20 Hz, Q 1, gain 1 at 44.1 kHz) with a cleared state. */
    BellFilter() { setPeak (44100.0, 20.0f, 1.0f, 1.0f); }

    /** Sample rate and centre in Hz, Q, and the linear gain at the centre; the state stays. */
    void setPeak (double sampleRate, float frequency, float q, float gainFactor) noexcept
    {
        if (sampleRate == designRate && frequency == designFrequency && q == designQ && gainFactor == designGain)
            return;

        // The framework normalises by a0 exactly as it does for its own filters.
        normalised = juce::dsp::IIR::ArrayCoefficients<float>::makePeakFilter (sampleRate, frequency, q, gainFactor);
        const auto* c = normalised.getRawCoefficients();
        b0 = c[0];
        b1 = c[1];
        b2 = c[2];
        a1 = c[3];
        a2 = c[4];

        designRate = sampleRate;
        designFrequency = frequency;
        designQ = q;
        designGain = gainFactor;
    }

    void reset() noexcept { s1 = s2 = 0.0f; }

    /** True while the bell is exactly flat (a gain of 1 gives b = a, b0 = 1) and holds nothing of
        an earlier, non-flat bell (its first state is +0). Then each sample comes out as x + 0,
        and passThrough gives what processSample would, bit for bit.
    */
    bool isTransparent() const noexcept
    {
        // With the centre below a quarter of the rate a1 is negative, which keeps the first
        // state at +0 whatever zeros pass through.
        return b0 == 1.0f && b1 == a1 && b2 == a2 && a1 < 0.0f && s1 == 0.0f && ! std::signbit (s1);
    }

    /** What processSample would do to each sample while isTransparent() holds. */
    void passThrough (float* samples, int numSamples) noexcept
    {
        if (numSamples <= 0)
            return;

        const auto lastInput = samples[numSamples - 1];

        for (int i = 0; i < numSamples; ++i)
            samples[i] = samples[i] + 0.0f;

        s1 = 0.0f;
        s2 = (b2 * lastInput) - (a2 * samples[numSamples - 1]);
    }

    float processSample (float x) noexcept
    {
        const auto output = (b0 * x) + s1;
        s1 = (b1 * x) - (a1 * output) + s2;
        s2 = (b2 * x) - (a2 * output);
        return output;
    }

    /** The normalised coefficients b0, b1, b2, a1, a2. */
    const float* getCoefficients() const noexcept { return normalised.getRawCoefficients(); }

private:
    juce::dsp::IIR::Coefficients<float> normalised;
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float s1 = 0.0f, s2 = 0.0f;
    double designRate = 0.0;
    float designFrequency = 0.0f, designQ = 0.0f, designGain = 0.0f;
};
