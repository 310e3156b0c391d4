#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace veltraxon::test
{
/** The same value on every sample of every channel. */
inline juce::AudioBuffer<float> constantSignal (int numChannels, int numSamples, float value)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int channel = 0; channel < numChannels; ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), value, numSamples);

    return buffer;
}

/** A sine of the given frequency (Hz) and peak amplitude on every channel. */
inline juce::AudioBuffer<float> sineSignal (int numChannels, int numSamples, double sampleRate, double frequency, float amplitude)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto value = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate);

        for (int channel = 0; channel < numChannels; ++channel)
            buffer.setSample (channel, i, value);
    }

    return buffer;
}

/** A loud decaying burst over a quieter tone (220 Hz left, 330 Hz right) with a little noise,
    so a compressor has work; the real-binary tests compare hosts on it.
*/
inline juce::AudioBuffer<float> burstOverTone (int channels, int length, double sampleRate)
{
    juce::AudioBuffer<float> signal (channels, length);
    juce::Random random (20240601);

    for (int channel = 0; channel < channels; ++channel)
    {
        const auto frequency = channel == 0 ? 220.0 : 330.0;

        for (int i = 0; i < length; ++i)
        {
            const auto t = static_cast<double> (i) / sampleRate;
            const auto burst = i > length / 4 ? 0.9 * std::exp (-8.0 * (t - 0.25 * length / sampleRate)) : 0.0;
            const auto tone = (0.1 + burst) * std::sin (juce::MathConstants<double>::twoPi * frequency * t);
            signal.setSample (channel, i, static_cast<float> (tone) + 0.001f * (random.nextFloat() - 0.5f));
        }
    }

    return signal;
}

/** A tone (110 Hz left, 165 Hz right) that swells three times a second, with a click of noise every 2205 samples. */
inline juce::AudioBuffer<float> swellsWithClicks (int channels, int length, double sampleRate)
{
    juce::AudioBuffer<float> buffer (channels, length);
    juce::Random random (4711);

    for (int channel = 0; channel < channels; ++channel)
    {
        for (int i = 0; i < length; ++i)
        {
            const auto t = (double) i / sampleRate;
            const auto swell = 0.05 + 0.9 * std::pow (std::sin (juce::MathConstants<double>::pi * t * 3.0), 2.0);
            const auto tone = std::sin (juce::MathConstants<double>::twoPi * (channel == 0 ? 110.0 : 165.0) * t);
            const auto click = (i % 2205) < 30 ? 0.8 * (random.nextFloat() - 0.5f) : 0.0;
            buffer.setSample (channel, i, (float) (swell * tone + click));
        }
    }

    return buffer;
}

/** Root of the mean square of samples [start, start + length) of one channel. */
inline double rmsOf (const juce::AudioBuffer<float>& buffer, int channel, int start, int length)
{
    double sum = 0.0;

    for (int i = start; i < start + length; ++i)
        sum += (double) buffer.getSample (channel, i) * (double) buffer.getSample (channel, i);

    return std::sqrt (sum / length);
}

/** Index of the sample with the largest magnitude in one channel. */
inline int peakIndexOf (const juce::AudioBuffer<float>& buffer, int channel)
{
    int best = 0;

    for (int i = 1; i < buffer.getNumSamples(); ++i)
        if (std::abs (buffer.getSample (channel, i)) > std::abs (buffer.getSample (channel, best)))
            best = i;

    return best;
}

/** True when every sample of every channel is a finite number. */
inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                return false;

    return true;
}

/** The largest difference between two buffers of the same shape (infinite when the shapes differ). */
inline float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return std::numeric_limits<float>::infinity();

    float result = 0.0f;

    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const auto difference = std::abs (a.getSample (channel, i) - b.getSample (channel, i));

            if (! (difference <= result)) // lets a NaN through
                result = difference;
        }

    return result;
}

/** Samples that differ in any bit, the sign of a zero included (-1 when the shapes differ). */
inline int countDifferentSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return -1;

    int differences = 0;

    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
            differences += std::memcmp (a.getReadPointer (channel) + i, b.getReadPointer (channel) + i, sizeof (float)) != 0 ? 1 : 0;

    return differences;
}
} // namespace veltraxon::test
