/*
 * Offline VST3 hosting helpers on JUCE's hosting classes. loadVst3 instantiates the first plug-in
 * a bundle offers, and findParameter matches parameters through the hashed IDs from
 * vst3ParameterIdFor. applySettings converts values in each parameter's own units with
 * getNormalisedValue before setting them. processInBlocks runs a buffer through the instance in
 * place, while settle and waitForStateChange keep the message loop running as the caller waits for
 * asynchronous updates.
 */
#include "Vst3Host.h"

#include <thread>

namespace veltraxon::hosts
{
std::unique_ptr<juce::AudioPluginInstance> loadVst3 (const juce::File& bundle, double sampleRate, int blockSize,
                                                     juce::String& error)
{
    if (! bundle.exists())
    {
        error = "no VST3 bundle at " + bundle.getFullPathName();
        return {};
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    // Only the first type found is instantiated, so a bundle holding several plug-ins always
    // yields its first.
    format.findAllTypesForFile (types, bundle.getFullPathName());

    if (types.isEmpty())
    {
        error = "the VST3 bundle " + bundle.getFullPathName() + " offers no plug-in";
        return {};
    }

    return format.createInstanceFromDescription (*types.getFirst(), sampleRate, blockSize, error);
}

juce::String vst3ParameterIdFor (const juce::String& pluginParameterId)
{
    // The wrapper's IDs are the string's hash with the top bit cleared, for hosts that cannot take negative IDs.
    const auto hash = static_cast<juce::uint32> (pluginParameterId.hashCode()) & 0x7fffffffu;
    return juce::String (hash);
}

juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& plugin, const juce::String& pluginParameterId)
{
    // Parameters that are not HostedAudioProcessorParameter carry no ID and can never match.
    const auto wanted = vst3ParameterIdFor (pluginParameterId);

    for (auto* parameter : plugin.getParameters())
        if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (withId->getParameterID() == wanted)
                return parameter;

    return nullptr;
}

bool isListParameter (const juce::AudioProcessorParameter& parameter)
{
    // Numbers print as numbers; switches and choices print as names ("Off", "4x").
    const auto text = parameter.getText (0.0f, 64).trim();
    // Only the text at normalised 0 is tested: "-12.5" reads as a number and "Off" as a list, and
    // text with a unit such as "0 dB" also fails the character test.
    return text.isEmpty() || ! text.containsOnly ("-+.0123456789eE");
}

float getPlainValue (const juce::AudioProcessorParameter& parameter, float normalisedValue)
{
    if (isListParameter (parameter))
        return static_cast<float> (juce::roundToInt (normalisedValue * static_cast<float> (parameter.getNumSteps() - 1)));

    return parameter.getText (normalisedValue, 64).getFloatValue();
}

float getNormalisedValue (const juce::AudioProcessorParameter& parameter, float plainValue)
{
    if (isListParameter (parameter))
        return juce::jlimit (0.0f, 1.0f, plainValue / static_cast<float> (parameter.getNumSteps() - 1));

    // The plug-in converts its own text, so skewed ranges map exactly as the plug-in maps them.
    return parameter.getValueForText (juce::String (plainValue, 9));
}

bool applySettings (juce::AudioProcessor& plugin, const std::map<juce::String, float>& settings, juce::String& error)
{
    // The map runs in ID order, and an unknown ID stops the loop with the earlier settings already
    // applied.
    for (const auto& [id, value] : settings)
    {
        auto* parameter = findParameter (plugin, id);

        if (parameter == nullptr)
        {
            error = "the plug-in has no parameter " + id;
            return false;
        }

        parameter->setValueNotifyingHost (getNormalisedValue (*parameter, value));
    }

    return true;
}

void processInBlocks (juce::AudioProcessor& plugin, juce::AudioBuffer<float>& buffer, int blockSize)
{
    juce::MidiBuffer midi;

    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        const auto length = juce::jmin (blockSize, buffer.getNumSamples() - start);
        // The block points into buffer's channels at offset start without copying, so the plug-in
        // writes straight into the caller's buffer; 1000 samples at 512 give blocks of 512 and
        // 488.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        plugin.processBlock (block, midi);
        midi.clear();
    }
}

bool waitForStateChange (juce::AudioProcessor& plugin, const juce::MemoryBlock& before, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

    for (;;)
    {
        juce::MemoryBlock now;
        plugin.getStateInformation (now);

        if (now != before)
            return true;

        // The state is read before this check, so even a timeout of 0 compares once.
        if (juce::Time::getMillisecondCounter() >= end)
            return false;

        settle (20);
    }
}

void settle (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);

    // The host's own message loop keeps running too: the hosting classes flush parameter changes from it.
    while (juce::Time::getMillisecondCounter() < end)
    {
        // Off the message thread there is no loop to run, so it only sleeps in 10 ms steps; a
        // duration of 0 or less returns at once.
        if (juce::MessageManager::getInstance()->isThisTheMessageThread())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        else
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
}
} // namespace veltraxon::hosts
