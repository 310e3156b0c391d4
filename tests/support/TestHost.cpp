/*
 * The constructor takes the processor from the plug-in factory, checks its type, gives it a
 * matching mono or stereo layout and prepares it. processBlock and render drive audio under the
 * callback lock, preparing again for longer blocks unless told not to. The state calls hand bytes
 * straight to the processor. The editor calls pair creation with the settings guard and the
 * framework's deletion notice. waitForStateToCatchUp polls the tree against the raw parameter
 * values while pumping messages.
 */
#include "TestHost.h"

#include <gtest/gtest.h>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace veltraxon::test
{
TestHost::TestHost (int channels, double rate)
    : numChannels (channels)
    , sampleRate (rate)
{
    std::unique_ptr<juce::AudioProcessor> created (createPluginFilter());
    // Both pointers now hold the same object; created gives up ownership only after the type is
    // checked, so it is never owned twice.
    processor.reset (dynamic_cast<DovuvaruvAudioProcessor*> (created.get()));

    if (processor == nullptr)
    {
        ADD_FAILURE() << "the plug-in factory made no DovuvaruvAudioProcessor";
        // Aborting rather than returning, because every later member call dereferences processor.
        std::abort();
    }

    created.release();

    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);

    // A refused layout is only reported; construction still goes on and prepares the processor.
    if (! processor->setBusesLayout (layout))
        ADD_FAILURE() << "the processor refused a layout of " << numChannels << " channel(s)";

    prepare (initialBlockSize);
}

TestHost::~TestHost()
{
    closeEditor();
    processor->releaseResources();
}

juce::RangedAudioParameter& TestHost::getParameter (juce::StringRef parameterId) const
{
    auto* parameter = processor->getValueTreeState().getParameter (parameterId);

    if (parameter == nullptr)
    {
        ADD_FAILURE() << "no parameter " << juce::String (parameterId);
        std::abort();
    }

    return *parameter;
}

void TestHost::setParameter (juce::StringRef parameterId, float value)
{
    auto& parameter = getParameter (parameterId);
    parameter.beginChangeGesture();
    // convertTo0to1 maps the parameter's own units, such as dB, to the normalised value that the
    // host call takes.
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
    parameter.endChangeGesture();
}

float TestHost::getParameterValue (juce::StringRef parameterId) const
{
    // Called only for its failure on an unknown ID, since the raw value pointer below would then
    // be null.
    getParameter (parameterId);
    return processor->getValueTreeState().getRawParameterValue (parameterId)->load();
}

void TestHost::prepare (int maximumBlockSize)
{
    // The lock keeps blocks out while the processor is prepared again; JUCE's CriticalSection is
    // re-entrant, so processBlock can call this while already holding it.
    const juce::ScopedLock callbackScope (processor->getCallbackLock());
    preparedBlockSize = maximumBlockSize;
    processor->setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
    processor->prepareToPlay (sampleRate, maximumBlockSize);
}

void TestHost::release()
{
    processor->releaseResources();
}

void TestHost::processBlock (juce::AudioBuffer<float>& block)
{
    if (block.getNumChannels() != numChannels)
    {
        ADD_FAILURE() << "a block of " << block.getNumChannels() << " channel(s) for a host of " << numChannels;
        return;
    }

    const juce::ScopedLock callbackScope (processor->getCallbackLock());

    // For example, when prepared for 1024, a 4096-sample block first prepares for 4096; with
    // preparing switched off, it reaches the processor as it is.
    if (block.getNumSamples() > preparedBlockSize && preparesForLongerBlocks)
        prepare (block.getNumSamples());

    // Cleared every block so that events the processor left behind never reach the next call.
    midi.clear();

    if (bypassed)
        processor->processBlockBypassed (block, midi);
    else
        processor->processBlock (block, midi);
}

juce::AudioBuffer<float> TestHost::render (const juce::AudioBuffer<float>& input, int blockSize)
{
    const auto length = input.getNumSamples();
    juce::AudioBuffer<float> output (numChannels, length);
    output.clear();

    for (int channel = 0; channel < juce::jmin (numChannels, input.getNumChannels()); ++channel)
        output.copyFrom (channel, 0, input, channel, 0, length);

    // A block size of zero or less would never advance the loop below.
    blockSize = juce::jmax (1, blockSize);

    for (int start = 0; start < length; start += blockSize)
    {
        // A view of the output, as a host hands over its own buffers for each block.
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), numChannels, start, juce::jmin (blockSize, length - start));
        // For example, 2500 samples in blocks of 1024 give blocks of 1024, 1024 and 452.
        processBlock (block);
    }

    return output;
}

juce::MemoryBlock TestHost::saveState()
{
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    return state;
}

void TestHost::restoreState (const juce::MemoryBlock& state)
{
    processor->setStateInformation (state.getData(), (int) state.getSize());
}

juce::AudioProcessorEditor* TestHost::openEditor()
{
    if (editor == nullptr)
    {
        // Made once and kept until the host goes, even when the editor is closed and opened again.
        if (settingsGuard == nullptr)
            settingsGuard = std::make_unique<CommonSettingsGuard>();

        editor.reset (processor->createEditorIfNeeded());
    }

    return editor.get();
}

void TestHost::closeEditor()
{
    // A host's wrapper tells the processor first, as the editor's base class expects.
    if (editor != nullptr)
        processor->editorBeingDeleted (editor.get());

    editor.reset();
}

void TestHost::pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool TestHost::waitForStateToCatchUp (int timeoutMilliseconds)
{
    auto& state = processor->getValueTreeState();

    const auto caughtUp = [&] {
        for (auto* parameter : processor->getParameters())
        {
            const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter);

            if (ranged == nullptr)
                continue;

            const auto child = state.state.getChildWithProperty ("id", ranged->paramID);

            // A missing value property counts as not caught up, as does any inexact float
            // mismatch.
            if (! child.hasProperty ("value")
                || (float) child.getProperty ("value") != state.getRawParameterValue (ranged->paramID)->load())
                return false;
        }

        return true;
    };

    // A loaded machine may run the copying timer late, so wait for the result rather than a fixed time.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    while (! caughtUp())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;

        // Each pass lets the framework's timer run for 10 ms before the values are checked again.
        pumpMessages (10);
    }

    // One more pass lets listeners that react to the copied values run.
    pumpMessages (10);
    return true;
}
} // namespace veltraxon::test
