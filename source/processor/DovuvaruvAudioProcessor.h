#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "CompressorChain.h"
#include "CompressorEngine.h"
#include "GuardedValueTreeState.h"
#include "ProcessorPresetManager.h"

#include <atomic>
#include <memory>

/** The plug-in's audio processor: buses, the thirteen parameters and their state, presets,
    and the signal chain around the compressor engine.
*/
class DovuvaruvAudioProcessor : public juce::AudioProcessor
{
public:
    DovuvaruvAudioProcessor();
    ~DovuvaruvAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** The parameters and the state tree that the host chunk and the preset files hold. */
    juce::AudioProcessorValueTreeState& getValueTreeState();

    /** The preset folder and files of this processor. */
    ProcessorPresetManager& getPresetManager();

    /** Smoothed VU needle position, 0 to 1, written once per block. */
    std::atomic<float> vuNeedlePosition { 0.0f };

    /** Levels shown by the first meter, [channel][slot], linear RMS. */
    std::atomic<float> meterLevels1[2][2] {};

    /** Levels shown by the second meter, [channel][slot]; nothing writes them. */
    std::atomic<float> meterLevels2[2][2] {};

    /** The oversampling factors offered by the "os" parameter and the editor. */
    juce::StringArray oversamplingChoices { "off", "2x", "4x", "8x" };

private:
    // The tests' way in to the engine's state.
    friend struct EngineProbe;

    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    CompressorChain::Settings readSettings() const noexcept;
    void applyOversamplingChoice (int index);
    void publish (const CompressorChain::Display& display) noexcept;

    CompressorEngine compressor;
    CompressorChain chain { compressor };

    // Its tree is touched only under its tree lock (see GuardedValueTreeState).
    std::unique_ptr<GuardedValueTreeState> valueTreeState;
    std::unique_ptr<ProcessorPresetManager> presetManager;

    // What the last prepareToPlay set up; a block size of 0 means not prepared.
    int preparedBlockSize = 0;
    int preparedChannels = 0;

    std::atomic<float>* inputGainParameter = nullptr;
    std::atomic<float>* makeupGainParameter = nullptr;
    std::atomic<float>* thresholdParameter = nullptr;
    std::atomic<float>* wetDryParameter = nullptr;
    std::atomic<float>* ratioParameter = nullptr;
    std::atomic<float>* attackParameter = nullptr;
    std::atomic<float>* releaseParameter = nullptr;
    std::atomic<float>* freqParameter = nullptr;
    std::atomic<float>* liftParameter = nullptr;
    std::atomic<float>* oversamplingParameter = nullptr;
    std::atomic<float>* autoGainParameter = nullptr;
    std::atomic<float>* sideChainParameter = nullptr;
    std::atomic<float>* transXParameter = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DovuvaruvAudioProcessor)
};
