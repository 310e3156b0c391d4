#pragma once

// What every host should see of the plug-in, shared by the VST3 and LV2 tests.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <map>

namespace veltraxon::hosts
{
struct ExpectedParameter
{
    const char* id;
    const char* lv2Symbol; // the ID as it stands in the LV2 bundle's parameter URI
    const char* name;
    const char* unit;
    float minimum, maximum, defaultValue;
    int listSteps; // switches and choices: how many entries; numbers: 0
};

/** The thirteen parameters in host order. */
inline const ExpectedParameter expectedParameters[] = {
    {"knob1", "knob1", "Wet/Dry", "Knob1", 0.0f, 100.0f, 0.0f, 0},
    {"knob2", "knob2", "Input Gain", "Knob2", -48.0f, 24.0f, 0.0f, 0},
    {"knob3", "knob3", "Threshold", "Knob3", -10.0f, 24.0f, -10.0f, 0},
    {"knob4", "knob4", "Ratio", "Knob4", 1.0f, 4.0f, 1.0f, 0},
    {"knob5", "knob5", "Attack", "Knob5", 1.0f, 6.0f, 1.0f, 0},
    {"knob6", "knob6", "Release", "Knob6", 1.0f, 6.0f, 1.0f, 0},
    {"knob7", "knob7", "Makeup Gain", "Knob7", -48.0f, 24.0f, 0.0f, 0},
    {"knob8", "knob8", "Freq", "Knob8", 1.0f, 5.0f, 1.0f, 0},
    {"knob9", "knob9", "Lift", "Knob9", 1.0f, 2.0f, 1.0f, 0},
    {"AutoGain power", "AutoGain_20power", "AutoGain Power", "AutoGain Power", 0.0f, 1.0f, 0.0f, 2},
    {"sideChain power", "sideChain_20power", "sideChain Power", "sideChain Power", 0.0f, 1.0f, 0.0f, 2},
    {"transX power", "transX_20power", "transX Power", "transX Power", 0.0f, 1.0f, 0.0f, 2},
    {"os", "os", "OverSampling", "Oversampling Factor", 0.0f, 3.0f, 0.0f, 4},
};

/** A value for every parameter that differs from its default and lies on its grid. */
inline std::map<juce::String, float> everyParameterChanged()
{
    return {{"knob1", 37.5f}, {"knob2", -12.3f}, {"knob3", 7.25f}, {"knob4", 3.0f}, {"knob5", 5.0f}, {"knob6", 6.0f}, {"knob7", 4.5f}, {"knob8", 4.0f}, {"knob9", 1.75f}, {"AutoGain power", 1.0f}, {"sideChain power", 1.0f}, {"transX power", 1.0f}, {"os", 2.0f}};
}

/** The latency the plug-in should report for an oversampling choice (0 off, 1 2x, 2 4x, 3 8x), in samples. */
inline int expectedLatency (int oversamplingIndex)
{
    if (oversamplingIndex == 0)
        return 0;

    juce::dsp::Oversampling<float> oversampler (2, static_cast<size_t> (oversamplingIndex),
                                                juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    return static_cast<int> (oversampler.getLatencyInSamples());
}

/** A short stereo (or mono) test signal: a loud decaying burst over a quieter tone, so a compressor has work. */
inline juce::AudioBuffer<float> makeTestSignal (int channels, int length, double sampleRate)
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

/** True when every sample is a finite number. */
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
} // namespace veltraxon::hosts
