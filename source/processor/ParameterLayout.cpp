/*
 * Builds the processor's host parameters in the order hosts list them. Nine float knobs go through
 * makeFloat, three on/off switches go through makeSwitch, and one choice sets oversampling, with
 * its entries taken from the processor's oversamplingChoices.
 */
#include "DovuvaruvAudioProcessor.h"
#include "ParameterIds.h"

namespace
{
// Wraps a float parameter with its ID, range, default and unit label, always in the generic
// category.
std::unique_ptr<juce::AudioParameterFloat> makeFloat (const char* id,
                                                      const juce::String& name,
                                                      juce::NormalisableRange<float> range,
                                                      float defaultValue,
                                                      const juce::String& label)
{
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id },
                                                        name,
                                                        range,
                                                        defaultValue,
                                                        juce::AudioParameterFloatAttributes()
                                                            .withLabel (label)
                                                            .withCategory (juce::AudioProcessorParameter::genericParameter));
}

// Every switch starts off and shows its display name as its label.
std::unique_ptr<juce::AudioParameterBool> makeSwitch (const char* id, const juce::String& name)
{
    return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id },
                                                       name,
                                                       false,
                                                       juce::AudioParameterBoolAttributes().withLabel (name));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout DovuvaruvAudioProcessor::createParameterLayout()
{
    using Range = juce::NormalisableRange<float>;
    namespace id = ParameterIds;

    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // Host order; the IDs are stored in every saved state, so they never change.
    layout.add (makeFloat (id::wetDry, "Wet/Dry", Range (0.0f, 100.0f, 0.0001f, 1.0f), 0.0f, "Knob1"));
    // With skew 1.8, a knob proportion p maps to -48 + 72 * p^(1/1.8), so half the knob's travel
    // lands near +1 dB and the lower end of the range takes less of the travel.
    layout.add (makeFloat (id::inputGain, "Input Gain", Range (-48.0f, 24.0f, 0.1f, 1.8f), 0.0f, "Knob2"));
    // The default sits at the bottom of the range.
    layout.add (makeFloat (id::threshold, "Threshold", Range (-10.0f, 24.0f, 0.001f, 1.0f), -10.0f, "Knob3"));
    // Interval 1 snaps Ratio, Attack, Release and Freq to whole steps. This keeps Freq at exactly
    // 1 to 5, the values getFreqRow matches with exact equality.
    layout.add (makeFloat (id::ratio, "Ratio", Range (1.0f, 4.0f, 1.0f, 1.0f), 1.0f, "Knob4"));
    layout.add (makeFloat (id::attack, "Attack", Range (1.0f, 6.0f, 1.0f, 1.0f), 1.0f, "Knob5"));
    layout.add (makeFloat (id::release, "Release", Range (1.0f, 6.0f, 1.0f, 1.0f), 1.0f, "Knob6"));
    layout.add (makeFloat (id::makeupGain, "Makeup Gain", Range (-48.0f, 24.0f, 0.1f, 1.8f), 0.0f, "Knob7"));
    layout.add (makeFloat (id::freq, "Freq", Range (1.0f, 5.0f, 1.0f, 1.0f), 1.0f, "Knob8"));
    // A step of 0.0001 leaves Lift practically continuous between 1 and 2.
    layout.add (makeFloat (id::lift, "Lift", Range (1.0f, 2.0f, 0.0001f, 1.0f), 1.0f, "Knob9"));
    layout.add (makeSwitch (id::autoGain, "AutoGain Power"));
    layout.add (makeSwitch (id::sideChain, "sideChain Power"));
    layout.add (makeSwitch (id::transX, "transX Power"));
    // Index 0 of oversamplingChoices is the default.
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id::oversampling },
                                                              "OverSampling",
                                                              oversamplingChoices,
                                                              0,
                                                              juce::AudioParameterChoiceAttributes().withLabel ("Oversampling Factor")));
    return layout;
}
