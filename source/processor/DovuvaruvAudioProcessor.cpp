#include "DovuvaruvAudioProcessor.h"
#include "DovuvaruvAudioProcessorEditor.h"
#include "ParameterIds.h"
#include "SignalChain.h"
#include "StateStream.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
constexpr double gainRampSeconds = 0.02;
constexpr int levelWindowMs = 300;
constexpr float sideChainThresholdOffsetDb = -10.0f;
constexpr float engineOutputGainDb = 1.0f;

int oversamplingIndexFrom (float choice) noexcept
{
    if (! (choice >= 1.0f))
        return 0;

    return choice >= 3.0f ? 3 : (int) choice;
}

// Calls set (step - 1) when value is exactly one of the whole steps 1 to numSteps.
template <typename Setter>
void applyStep (float value, int numSteps, Setter&& set)
{
    for (int step = 1; step <= numSteps; ++step)
        if (value == (float) step)
            set (step - 1);
}

// Gain::process keeps a whole block's ramp on the stack; slicing keeps that small for long blocks.
void applyGain (juce::dsp::Gain<float>& gain, juce::dsp::AudioBlock<float> block) noexcept
{
    constexpr size_t sliceLength = 1024;
    const auto length = block.getNumSamples();

    for (size_t start = 0; start < length; start += sliceLength)
    {
        auto slice = block.getSubBlock (start, juce::jmin (sliceLength, length - start));
        gain.process (juce::dsp::ProcessContextReplacing<float> (slice));
    }
}

bool isNotANumberOrInfinite (float value) noexcept
{
    uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return (bits & 0x7f800000u) == 0x7f800000u;
}

bool allFinite (const float* samples, int numSamples) noexcept
{
    uint32_t found = 0;

    for (int i = 0; i < numSamples; ++i)
        found |= isNotANumberOrInfinite (samples[i]) ? 1u : 0u;

    return found == 0;
}

// A sample that is no number would poison every filter it reaches (and index the key
// filter's saturation table with a NaN); it enters the chain as silence.
void replaceValuesThatAreNotNumbers (float* samples, int numSamples) noexcept
{
    if (allFinite (samples, numSamples))
        return;

    for (int i = 0; i < numSamples; ++i)
        if (isNotANumberOrInfinite (samples[i]))
            samples[i] = 0.0f;
}

juce::File getPresetFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Morvandel/Presets/Veltraxon/");
}

// The framework clamps a restored value into its parameter's range, but a NaN passes its
// clamps untouched and a value of another type converts to whatever it happens to be.
// A value that is not a number is dropped (the parameter takes its default, as for a
// missing value); a number outside the range is brought to the nearest end of it.
void keepValuesInRange (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& parameters)
{
    static const juce::Identifier idProperty ("id");
    static const juce::Identifier valueProperty ("value");

    for (auto child : tree)
    {
        auto* parameter = parameters.getParameter (child.getProperty (idProperty).toString());

        if (parameter == nullptr || ! child.hasProperty (valueProperty))
            continue;

        const auto& value = child.getProperty (valueProperty);
        const auto isNumber = value.isInt() || value.isInt64() || value.isDouble() || value.isBool();
        const auto number = isNumber ? static_cast<double> (value) : 0.0;

        if (! isNumber || std::isnan (number))
        {
            child.removeProperty (valueProperty, nullptr);
            continue;
        }

        const auto& range = parameter->getNormalisableRange();

        if (number < (double) range.start)
            child.setProperty (valueProperty, (double) range.start, nullptr);
        else if (number > (double) range.end)
            child.setProperty (valueProperty, (double) range.end, nullptr);
    }
}

// A parameter the stored tree has no child for keeps its current value. The framework would
// append a child holding only the "id" and, as it binds that child, reset the parameter to
// its default; a child that already holds the current value leaves the parameter alone.
void addMissingParameters (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& parameters)
{
    static const juce::Identifier idProperty ("id");
    static const juce::Identifier valueProperty ("value");

    juce::StringArray missing;

    for (auto* parameter : parameters.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (! tree.getChildWithProperty (idProperty, ranged->paramID).isValid())
                missing.add (ranged->paramID);

    // In the order in which the framework would have appended them.
    missing.sort (false);

    for (const auto& id : missing)
        tree.appendChild (juce::ValueTree ("PARAM", { { idProperty, id }, { valueProperty, (double) parameters.getRawParameterValue (id)->load() } }),
                          nullptr);
}
} // namespace

DovuvaruvAudioProcessor::DovuvaruvAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      liftFilterLeft (juce::dsp::IIR::Coefficients<float>::makePeakFilter (44100.0, 20.0f, 1.0f, 1.0f)),
      liftFilterRight (juce::dsp::IIR::Coefficients<float>::makePeakFilter (44100.0, 20.0f, 1.0f, 1.0f))
{
    valueTreeState = std::make_unique<juce::AudioProcessorValueTreeState> (*this, nullptr, "Veltraxon", createParameterLayout());
    stateSnapshot.follow (valueTreeState->state);

    // Writes the "Default" preset, which takes the state from getStateInformation.
    presetManager = std::make_unique<ProcessorPresetManager> (*this, *valueTreeState, getPresetFolder(), ".rcp");

    namespace id = ParameterIds;
    inputGainParameter = valueTreeState->getRawParameterValue (id::inputGain);
    makeupGainParameter = valueTreeState->getRawParameterValue (id::makeupGain);
    wetDryParameter = valueTreeState->getRawParameterValue (id::wetDry);
    autoGainParameter = valueTreeState->getRawParameterValue (id::autoGain);
    sideChainParameter = valueTreeState->getRawParameterValue (id::sideChain);
    transXParameter = valueTreeState->getRawParameterValue (id::transX);
    oversamplingParameter = valueTreeState->getRawParameterValue (id::oversampling);
    attackParameter = valueTreeState->getRawParameterValue (id::attack);
    ratioParameter = valueTreeState->getRawParameterValue (id::ratio);
    releaseParameter = valueTreeState->getRawParameterValue (id::release);
    freqParameter = valueTreeState->getRawParameterValue (id::freq);
    thresholdParameter = valueTreeState->getRawParameterValue (id::threshold);
    liftParameter = valueTreeState->getRawParameterValue (id::lift);
}

DovuvaruvAudioProcessor::~DovuvaruvAudioProcessor() = default;

const juce::String DovuvaruvAudioProcessor::getName() const
{
    return "Veltraxon";
}

void DovuvaruvAudioProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    if (! (sampleRate > 0.0 && std::isfinite (sampleRate)))
    {
        preparedSampleRate = 0.0;
        return;
    }

    const auto numChannels = juce::jmax (1, getTotalNumOutputChannels());
    const auto blockSize = juce::jmax (1, maximumBlockSize);

    currentOversamplingIndex = oversamplingIndexFrom (oversamplingParameter->load());

    for (auto* set : { &mainOversamplers, &sidechainOversamplers, &dryOversamplers })
    {
        for (size_t stage = 0; stage < set->size(); ++stage)
        {
            const auto exponent = stage + 1;
            auto& oversampler = (*set)[stage];
            oversampler = std::make_unique<Oversampler> ((size_t) numChannels, exponent, Oversampler::filterHalfBandPolyphaseIIR, true, false);
            oversampler->initProcessing ((size_t) (blockSize << exponent));
        }
    }

    preparedSampleRate = sampleRate;
    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) blockSize, (juce::uint32) numChannels };

    applyOversamplingChoice (currentOversamplingIndex);

    liftFilterLeft.reset();
    liftFilterRight.reset();

    compressor.setSidechainDetect (false);
    compressor.setAttackIndex (0);
    compressor.setRatioIndex (0);
    compressor.setReleaseIndex (0);
    compressor.setOutputGainDb (engineOutputGainDb);

    sidechainFilter.reset();
    sidechainFilter.prepare (spec);
    sidechainFilter.setMode (juce::dsp::LadderFilterMode::HPF24);

    for (auto* gain : { &inputGain, &makeupGain, &dryGain, &wetGain })
    {
        gain->prepare (spec);
        gain->setRampDurationSeconds (gainRampSeconds);
    }

    for (auto& window : levelWindows)
        window.prepare ((float) sampleRate, (float) maximumBlockSize, levelWindowMs);

    // The copies get their room here, so that no block has to find it on the audio thread.
    dryBuffer.setSize (numChannels, blockSize, false, false, true);
    sidechainBuffer.setSize (1, blockSize, false, false, true);

    preparedBlockSize = blockSize;
    preparedChannels = numChannels;
}

void DovuvaruvAudioProcessor::releaseResources()
{
    liftFilterLeft.reset();
    liftFilterRight.reset();
    sidechainFilter.reset();
}

void DovuvaruvAudioProcessor::applyOversamplingChoice (int index)
{
    if (index == 0)
    {
        setLatencySamples (0);
        compressor.setSampleRate ((float) preparedSampleRate);
        return;
    }

    const auto& oversampler = *mainOversamplers[(size_t) index - 1];
    setLatencySamples (SignalChain::wholeLatencySamples (oversampler.getLatencyInSamples()));
    compressor.setSampleRate ((float) (preparedSampleRate * (double) (1 << index)));
}

void DovuvaruvAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    const auto lastOutput = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());

    for (auto channel = getTotalNumInputChannels(); channel < lastOutput; ++channel)
        buffer.clear (channel, 0, numSamples);

    // Hosts always prepare first; without a preparation the audio passes as it came.
    if (preparedSampleRate <= 0.0)
        return;

    const auto numChannels = juce::jmin (buffer.getNumChannels(), preparedChannels);

    if (numSamples <= preparedBlockSize)
    {
        processPreparedBlock (buffer, numChannels);
        return;
    }

    // Hosts prepare again before a longer block; one that does not still gets blocks
    // no longer than the oversamplers and copies have room for.
    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        juce::AudioBuffer<float> slice (buffer.getArrayOfWritePointers(), numChannels, start, juce::jmin (preparedBlockSize, numSamples - start));
        processPreparedBlock (slice, numChannels);
    }
}

void DovuvaruvAudioProcessor::processPreparedBlock (juce::AudioBuffer<float>& buffer, int numChannels)
{
    using Block = juce::dsp::AudioBlock<float>;

    const auto numSamples = buffer.getNumSamples();
    const auto stereo = numChannels >= 2;
    Block block (buffer.getArrayOfWritePointers(), (size_t) numChannels, (size_t) numSamples);

    const auto oversamplingIndex = oversamplingIndexFrom (oversamplingParameter->load());

    if (oversamplingIndex != currentOversamplingIndex)
    {
        applyOversamplingChoice (oversamplingIndex);
        currentOversamplingIndex = oversamplingIndex;
    }

    const auto autoGainOn = autoGainParameter->load() != 0.0f;
    const auto sideChainOn = sideChainParameter->load() != 0.0f;
    const auto softClipOn = transXParameter->load() != 0.0f;

    const auto wetDry = wetDryParameter->load();
    dryGain.setGainLinear (wetDry / 100.0f);
    wetGain.setGainLinear (1.0f - wetDry / 100.0f);

    const auto inputGainDb = inputGainParameter->load();
    inputGain.setGainDecibels (inputGainDb);

    const auto ratio = ratioParameter->load();
    applyStep (ratio, 4, [this] (int index) { compressor.setRatioIndex (index); });
    applyStep (attackParameter->load(), 6, [this] (int index) { compressor.setAttackIndex (index); });
    applyStep (releaseParameter->load(), 6, [this] (int index) { compressor.setReleaseIndex (index); });

    // The input gain lowers the threshold by its own amount.
    const auto makeupDb = makeupGainParameter->load();
    makeupGain.setGainDecibels (makeupDb);
    const auto threshold = (-thresholdParameter->load()) - inputGainDb;

    if (autoGainOn && ratio >= 1.0f)
    {
        // Set after the plain makeup, so a non-zero correction restarts the ramp every block.
        const auto correction = ratio == 1.0f ? (threshold + threshold) / -12.0f
                                              : (threshold + threshold) / -9.0f;
        makeupGain.setGainDecibels (makeupDb + correction);
    }

    compressor.setPrefilter (0);

    const auto& freq = SignalChain::getFreqRow (freqParameter->load());
    sidechainFilter.setCutoffFrequencyHz (freq.ladderCutoffHz);
    sidechainFilter.setResonance (freq.ladderResonance);

    // Written into the filters' own coefficient storage: the bells change every block
    // without a trip to the heap.
    const auto bell = juce::dsp::IIR::ArrayCoefficients<float>::makePeakFilter (preparedSampleRate, freq.bellFrequencyHz, freq.bellQ, liftParameter->load());
    *liftFilterLeft.coefficients = bell;
    *liftFilterRight.coefficients = bell;

    compressor.setThreshold (sideChainOn ? threshold + sideChainThresholdOffsetDb : threshold);

    for (int channel = 0; channel < numChannels; ++channel)
        replaceValuesThatAreNotNumbers (buffer.getWritePointer (channel), numSamples);

    // The dry and key copies, of the block as it arrived. Only channel 0 ever serves as the key.
    dryBuffer.setSize (numChannels, numSamples, false, false, true);

    for (int channel = 0; channel < numChannels; ++channel)
        juce::FloatVectorOperations::copy (dryBuffer.getWritePointer (channel), buffer.getReadPointer (channel), numSamples);

    sidechainBuffer.setSize (1, numSamples, false, false, true);

    if (numChannels > 0)
        juce::FloatVectorOperations::copy (sidechainBuffer.getWritePointer (0), buffer.getReadPointer (0), numSamples);
    else
        sidechainBuffer.clear();

    Block dryBlock (dryBuffer.getArrayOfWritePointers(), (size_t) numChannels, (size_t) numSamples);
    Block keyBlock (sidechainBuffer.getArrayOfWritePointers(), 1, (size_t) numSamples);

    applyGain (inputGain, block);

    const auto level0 = numChannels > 0 ? buffer.getRMSLevel (0, 0, numSamples) : 0.0f;
    levelWindows[0].push (level0);
    meterLevels1[0][1].exchange (levelWindows[0].getRms());

    if (stereo)
    {
        levelWindows[1].push (buffer.getRMSLevel (1, 0, numSamples));
        meterLevels1[1][1].exchange (levelWindows[1].getRms());
    }
    else
    {
        meterLevels1[1][1].exchange (levelWindows[0].getRms());
    }

    if (numChannels > 0)
    {
        sidechainFilter.process (juce::dsp::ProcessContextReplacing<float> (keyBlock));

        compressor.setSidechainDetect (sideChainOn);

        if (oversamplingIndex == 0)
        {
            runEngine (block, keyBlock, stereo, sideChainOn, freq.keyGain, softClipOn);
        }
        else
        {
            const auto stage = (size_t) oversamplingIndex - 1;

            // The dry copy goes up and down through the same filters, so it keeps in step
            // with the processed signal in the mix.
            dryOversamplers[stage]->processSamplesUp (dryBlock);
            const auto keyUp = sidechainOversamplers[stage]->processSamplesUp (keyBlock);
            const auto up = mainOversamplers[stage]->processSamplesUp (block);

            runEngine (up, keyUp, stereo, sideChainOn, freq.keyGain, softClipOn);

            mainOversamplers[stage]->processSamplesDown (block);
            dryOversamplers[stage]->processSamplesDown (dryBlock);
        }

        auto* left = buffer.getWritePointer (0);

        for (int i = 0; i < numSamples; ++i)
            left[i] = liftFilterLeft.processSample (left[i]);

        if (stereo)
        {
            auto* right = buffer.getWritePointer (1);

            for (int i = 0; i < numSamples; ++i)
                right[i] = liftFilterRight.processSample (right[i]);
        }
    }

    applyGain (dryGain, dryBlock);
    applyGain (wetGain, block);

    for (int channel = 0; channel < numChannels; ++channel)
        juce::FloatVectorOperations::add (buffer.getWritePointer (channel), dryBuffer.getReadPointer (channel), numSamples);

    applyGain (makeupGain, block);

    bool healthy = std::isfinite (compressor.getGainDb());

    for (int channel = 0; channel < numChannels && healthy; ++channel)
        healthy = allFinite (buffer.getReadPointer (channel), numSamples) && std::isfinite (meterLevels1[channel][1].load());

    if (! healthy)
        recoverFromValuesThatAreNotNumbers (buffer, numChannels);

    auto previousNeedle = vuNeedlePosition.load();

    if (! std::isfinite (previousNeedle))
        previousNeedle = 0.0f;

    const auto needleTarget = SignalChain::needleTargetForGainDb (compressor.getGainDb());
    vuNeedlePosition.exchange (SignalChain::smoothNeedle (previousNeedle, needleTarget));
}

void DovuvaruvAudioProcessor::runEngine (const juce::dsp::AudioBlock<float>& audio, const juce::dsp::AudioBlock<float>& key,
                                         bool stereo, bool keyOn, float keyGain, bool softClipOn) noexcept
{
    const auto numSamples = audio.getNumSamples();
    auto* left = audio.getChannelPointer (0);
    const auto* keySamples = key.getChannelPointer (0);

    if (stereo)
    {
        auto* right = audio.getChannelPointer (1);

        for (size_t i = 0; i < numSamples; ++i)
            compressor.processStereo (left + i, right + i, keyOn ? keySamples[i] * keyGain : 0.0f);
    }
    else
    {
        for (size_t i = 0; i < numSamples; ++i)
            compressor.processMono (left + i, keyOn ? keySamples[i] * keyGain : 0.0f);
    }

    if (! softClipOn)
        return;

    for (size_t channel = 0; channel < (stereo ? 2u : 1u); ++channel)
    {
        auto* samples = audio.getChannelPointer (channel);

        for (size_t i = 0; i < numSamples; ++i)
            samples[i] = SignalChain::softClip (samples[i]);
    }
}

void DovuvaruvAudioProcessor::recoverFromValuesThatAreNotNumbers (juce::AudioBuffer<float>& buffer, int numChannels)
{
    // Something overflowed (an enormous input times the gains): every state it may have
    // reached starts again from silence, and the block is not passed on.
    compressor.reset();

    for (auto* set : { &mainOversamplers, &sidechainOversamplers, &dryOversamplers })
        for (auto& oversampler : *set)
            oversampler->reset();

    sidechainFilter.reset();
    liftFilterLeft.reset();
    liftFilterRight.reset();

    for (auto& window : levelWindows)
        for (size_t slot = 0; slot < window.getNumSlots(); ++slot)
            window.push (0.0f);

    for (auto& channel : meterLevels1)
        channel[1].exchange (0.0f);

    for (int channel = 0; channel < numChannels; ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}

double DovuvaruvAudioProcessor::getTailLengthSeconds() const
{
    return 0.0;
}

bool DovuvaruvAudioProcessor::acceptsMidi() const
{
    return false;
}

bool DovuvaruvAudioProcessor::producesMidi() const
{
    return false;
}

bool DovuvaruvAudioProcessor::isMidiEffect() const
{
    return false;
}

juce::AudioProcessorEditor* DovuvaruvAudioProcessor::createEditor()
{
    return new DovuvaruvAudioProcessorEditor (*this);
}

bool DovuvaruvAudioProcessor::hasEditor() const
{
    return true;
}

int DovuvaruvAudioProcessor::getNumPrograms()
{
    return 1;
}

int DovuvaruvAudioProcessor::getCurrentProgram()
{
    return 0;
}

void DovuvaruvAudioProcessor::setCurrentProgram (int)
{
}

const juce::String DovuvaruvAudioProcessor::getProgramName (int)
{
    return {};
}

void DovuvaruvAudioProcessor::changeProgramName (int, const juce::String&)
{
}

void DovuvaruvAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // The snapshot holds the tree's stream as the tree's last change left it; reading it
    // neither touches the tree nor copies pending parameter values into it.
    stateSnapshot.copyTo (destData);
}

void DovuvaruvAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    auto tree = StateStream::read (data, (size_t) sizeInBytes);

    if (! tree.isValid())
        return;

    keepValuesInRange (tree, *valueTreeState);
    addMissingParameters (tree, *valueTreeState);

    // Swaps the tree and re-binds the parameters under the value-tree state's own lock,
    // which its timer holds too while it copies parameter values into the tree.
    valueTreeState->replaceState (tree);
}

bool DovuvaruvAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

juce::AudioProcessorValueTreeState& DovuvaruvAudioProcessor::getValueTreeState()
{
    return *valueTreeState;
}

ProcessorPresetManager& DovuvaruvAudioProcessor::getPresetManager()
{
    return *presetManager;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new DovuvaruvAudioProcessor();
}
