#pragma once

// What every host should see of the plug-in, shared by the VST3 and LV2 tests.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <map>

#include "ParameterIds.h"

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
    { ParameterIds::wetDry, "knob1", "Wet/Dry", "Knob1", 0.0f, 100.0f, 0.0f, 0 },
    { ParameterIds::inputGain, "knob2", "Input Gain", "Knob2", -48.0f, 24.0f, 0.0f, 0 },
    { ParameterIds::threshold, "knob3", "Threshold", "Knob3", -10.0f, 24.0f, -10.0f, 0 },
    { ParameterIds::ratio, "knob4", "Ratio", "Knob4", 1.0f, 4.0f, 1.0f, 0 },
    { ParameterIds::attack, "knob5", "Attack", "Knob5", 1.0f, 6.0f, 1.0f, 0 },
    { ParameterIds::release, "knob6", "Release", "Knob6", 1.0f, 6.0f, 1.0f, 0 },
    { ParameterIds::makeupGain, "knob7", "Makeup Gain", "Knob7", -48.0f, 24.0f, 0.0f, 0 },
    { ParameterIds::freq, "knob8", "Freq", "Knob8", 1.0f, 5.0f, 1.0f, 0 },
    { ParameterIds::lift, "knob9", "Lift", "Knob9", 1.0f, 2.0f, 1.0f, 0 },
    { ParameterIds::autoGain, "AutoGain_20power", "AutoGain Power", "AutoGain Power", 0.0f, 1.0f, 0.0f, 2 },
    { ParameterIds::sideChain, "sideChain_20power", "sideChain Power", "sideChain Power", 0.0f, 1.0f, 0.0f, 2 },
    { ParameterIds::transX, "transX_20power", "transX Power", "transX Power", 0.0f, 1.0f, 0.0f, 2 },
    { ParameterIds::oversampling, "os", "OverSampling", "Oversampling Factor", 0.0f, 3.0f, 0.0f, 4 },
};

/** A value for every parameter that differs from its default and lies on its grid. */
inline std::map<juce::String, float> everyParameterChanged()
{
    return { { ParameterIds::wetDry, 37.5f }, { ParameterIds::inputGain, -12.3f }, { ParameterIds::threshold, 7.25f }, { ParameterIds::ratio, 3.0f }, { ParameterIds::attack, 5.0f }, { ParameterIds::release, 6.0f }, { ParameterIds::makeupGain, 4.5f }, { ParameterIds::freq, 4.0f }, { ParameterIds::lift, 1.75f }, { ParameterIds::autoGain, 1.0f }, { ParameterIds::sideChain, 1.0f }, { ParameterIds::transX, 1.0f }, { ParameterIds::oversampling, 2.0f } };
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
