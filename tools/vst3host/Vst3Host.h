#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>

namespace veltraxon::hosts
{
/** Loads a VST3 bundle with JUCE's hosting classes and prepares it; null with a reason in error on failure. */
std::unique_ptr<juce::AudioPluginInstance> loadVst3 (const juce::File& bundle, double sampleRate, int blockSize,
                                                     juce::String& error);

/** The ID a VST3 host sees for one of the plug-in's parameter IDs (the wrapper hashes the string). */
juce::String vst3ParameterIdFor (const juce::String& pluginParameterId);

/** Finds a hosted parameter by the plug-in's own parameter ID ("knob3"); null when there is none. */
juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& plugin, const juce::String& pluginParameterId);

/** True when the parameter is a list (switch or choice) rather than a number. */
bool isListParameter (const juce::AudioProcessorParameter& parameter);

/** The parameter's value in its own units: dB, a step, an index, 0 or 1. */
float getPlainValue (const juce::AudioProcessorParameter& parameter, float normalisedValue);

/** The normalised value for a value in the parameter's own units, converted by the plug-in itself. */
float getNormalisedValue (const juce::AudioProcessorParameter& parameter, float plainValue);

/** Sets each parameter (by the plug-in's parameter ID) to a value in its own units; false names the unknown ID. */
bool applySettings (juce::AudioProcessor& plugin, const std::map<juce::String, float>& settings,
                    juce::String& error);

/** Processes the buffer in place, in blocks of blockSize samples (the last one may be shorter). */
void processInBlocks (juce::AudioProcessor& plugin, juce::AudioBuffer<float>& buffer, int blockSize);

/** Waits until the plug-in's saved state differs from before (its timers copy parameter values into it); false on timeout, in ms. */
bool waitForStateChange (juce::AudioProcessor& plugin, const juce::MemoryBlock& before, int timeoutMs);

/** Gives the plug-in's own message thread time to run its timers (parameter values reach its state this way), in ms. */
void settle (int milliseconds);
} // namespace veltraxon::hosts
