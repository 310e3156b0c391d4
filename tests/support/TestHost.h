#pragma once

#include "DovuvaruvAudioProcessor.h"
#include "support/CommonSettingsGuard.h"

#include <memory>

namespace veltraxon::test
{
/** Drives the plug-in's processor the way a host's plug-in wrapper does.

    The processor comes from the plug-in factory, gets a mono or stereo main bus and is
    prepared with the host's block size of 1024. Each block is processed in place under the
    processor's callback lock; a block longer than any prepared before first prepares the
    processor again on the calling thread. While bypassed, the framework's default bypass
    runs instead of the processor's own processing.
*/
class TestHost
{
public:
    /** The block size a host announces when it prepares an instance, in samples. */
    static constexpr int initialBlockSize = 1024;

    /** Creates, lays out (1 or 2 channels) and prepares a processor at the given rate in Hz. */
    explicit TestHost (int numChannels = 2, double sampleRate = 44100.0);

    /** Closes the editor, releases and deletes the processor. */
    ~TestHost();

    DovuvaruvAudioProcessor& getProcessor() noexcept { return *processor; }
    juce::AudioProcessorValueTreeState& getValueTreeState() { return processor->getValueTreeState(); }

    int getNumChannels() const noexcept { return numChannels; }
    double getSampleRate() const noexcept { return sampleRate; }

    /** The latency the processor reports, in samples at the host's rate. */
    int getLatencySamples() const { return processor->getLatencySamples(); }

    /** The longest block the processor has been prepared for, in samples. */
    int getPreparedBlockSize() const noexcept { return preparedBlockSize; }

    //==============================================================================
    /** The parameter with the given ID; fails the calling test when there is none. */
    juce::RangedAudioParameter& getParameter (juce::StringRef parameterId) const;

    /** Sets a parameter in its own units (dB, step, index, 0 or 1), telling the host as an automation change would. */
    void setParameter (juce::StringRef parameterId, float value);

    /** The value the processor reads for a parameter, in the parameter's own units. */
    float getParameterValue (juce::StringRef parameterId) const;

    //==============================================================================
    /** Prepares the processor again (as a host does when it re-initialises) for blocks of up to the given length. */
    void prepare (int maximumBlockSize = initialBlockSize);

    /** Releases the processor's resources, as a host does when it stops the instance. */
    void release();

    /** Whether a block longer than any prepared before first prepares the processor again, as
        the plug-in formats that require it do (the default), or goes to it as it is.
    */
    void setPreparesForLongerBlocks (bool shouldPrepare) noexcept { preparesForLongerBlocks = shouldPrepare; }

    /** Runs the framework's default bypass instead of the processor from the next block on. */
    void setBypassed (bool shouldBeBypassed) noexcept { bypassed = shouldBeBypassed; }
    bool isBypassed() const noexcept { return bypassed; }

    /** Processes one host block in place; the buffer must have getNumChannels() channels. */
    void processBlock (juce::AudioBuffer<float>& block);

    /** Runs a whole signal through in blocks of the given length (the last may be shorter)
        and returns the output, as long as the input and with getNumChannels() channels.
        Input channels beyond the layout are ignored; missing ones enter as silence.
    */
    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, int blockSize);

    //==============================================================================
    /** The state a host stores with its project. */
    juce::MemoryBlock saveState();

    /** Hands stored state bytes back to the processor, as a host does when it loads a project. */
    void restoreState (const juce::MemoryBlock& state);

    //==============================================================================
    /** Opens the processor's editor (once; later calls return the same one). From the first opening
        until the host goes, the machine-wide settings file is held (CommonSettingsGuard).
    */
    juce::AudioProcessorEditor* openEditor();

    /** Deletes the editor, as a host does when it closes the plug-in's window. */
    void closeEditor();

    juce::AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }

    //==============================================================================
    /** Delivers timer callbacks and queued messages on this (the message) thread for a while, in ms. */
    static void pumpMessages (int milliseconds);

    /** Delivers messages until the state tree holds every parameter's current value
        (the framework copies them from a timer), or until the timeout in ms passes.
        Returns true when the tree caught up.
    */
    bool waitForStateToCatchUp (int timeoutMilliseconds = 10000);

private:
    int numChannels;
    double sampleRate;
    int preparedBlockSize = 0;
    bool bypassed = false;
    bool preparesForLongerBlocks = true;
    std::unique_ptr<CommonSettingsGuard> settingsGuard;
    std::unique_ptr<DovuvaruvAudioProcessor> processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::MidiBuffer midi;

    JUCE_DECLARE_NON_COPYABLE (TestHost)
};
} // namespace veltraxon::test
