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
} // namespace veltraxon::hosts
