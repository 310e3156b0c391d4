/*
 * Runs the host's audio through the compressor chain and hands its meter readings to other
 * threads. prepareToPlay sizes the chain from the sample rate, block size and a channel count
 * clamped to 1 or 2, and reports the chain's latency. processBlock cuts each host block into
 * slices no longer than the prepared size. For each slice it reads every parameter atomic,
 * switches oversampling when the choice changed, runs the chain and publishes the levels and
 * needle through atomics.
 */
#include "DovuvaruvAudioProcessor.h"
#include "SignalChain.h"

#include <cmath>

namespace
{
// Maps the parameter's float to an index from 0 to 3. NaN or anything below 1 gives 0, because the
// negated test is true for NaN. 2.7 truncates to 2, and 3 or more gives 3.
int oversamplingIndexFrom (float choice) noexcept
{
    if (! (choice >= 1.0f))
        return 0;

    return choice >= 3.0f ? 3 : (int) choice;
}
} // namespace

//==============================================================================
void DovuvaruvAudioProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    // A zero, negative or non-finite rate leaves preparedBlockSize at 0, so processBlock passes
    // the audio through untouched.
    if (! (sampleRate > 0.0 && std::isfinite (sampleRate)))
    {
        preparedBlockSize = 0;
        return;
    }

    // Clamped to two channels because processBlock's slice array holds only two channel pointers.
    const auto numChannels = juce::jlimit (1, 2, getTotalNumOutputChannels());
    const auto blockSize = juce::jmax (1, maximumBlockSize);

    chain.prepare ({ sampleRate, (juce::uint32) blockSize, (juce::uint32) numChannels }, oversamplingIndexFrom (oversamplingParameter->load()));
    // Read after prepare, since the latency depends on the oversampling index just given to the
    // chain.
    setLatencySamples (chain.getLatencySamples());

    preparedBlockSize = blockSize;
    preparedChannels = numChannels;
}

void DovuvaruvAudioProcessor::releaseResources()
{
    chain.reset();
}

void DovuvaruvAudioProcessor::applyOversamplingChoice (int index)
{
    chain.setOversamplingIndex (index);
    setLatencySamples (chain.getLatencySamples());
}

//==============================================================================
void DovuvaruvAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    const auto lastOutput = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());

    // Output channels beyond the inputs carry nothing of the input, so they are zeroed.
    for (auto channel = getTotalNumInputChannels(); channel < lastOutput; ++channel)
        buffer.clear (channel, 0, numSamples);

    // Hosts always prepare first; without a preparation the audio passes as it came. A block
    // of no samples carries no time: nothing moves, not even the meters or the needle.
    if (preparedBlockSize <= 0 || numSamples == 0)
        return;

    // Never more than preparedChannels, which is at most 2, so slice cannot overflow.
    const auto numChannels = juce::jmin (buffer.getNumChannels(), preparedChannels);
    auto* const* channels = buffer.getArrayOfWritePointers();

    // Hosts prepare again before a longer block; one that does not still gets blocks no
    // longer than the chain has room for.
    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        // Parameters are read once per slice. With a prepared size of 512, a block of 1100 runs as
        // slices of 512, 512 and 76, each with fresh settings.
        const auto settings = readSettings();

        // Changing the oversampling mid-block also updates the latency reported to the host.
        if (settings.oversamplingIndex != chain.getOversamplingIndex())
            applyOversamplingChoice (settings.oversamplingIndex);

        // Pointers for channels beyond numChannels stay null.
        float* slice[2] {};

        for (int channel = 0; channel < numChannels; ++channel)
            slice[channel] = channels[channel] + start;

        publish (chain.process (slice, numChannels, juce::jmin (preparedBlockSize, numSamples - start), settings));
    }
}

CompressorChain::Settings DovuvaruvAudioProcessor::readSettings() const noexcept
{
    CompressorChain::Settings s;
    s.oversamplingIndex = oversamplingIndexFrom (oversamplingParameter->load());
    s.autoGain = autoGainParameter->load() != 0.0f;
    s.sideChain = sideChainParameter->load() != 0.0f;
    s.softClip = transXParameter->load() != 0.0f;
    s.wetDryPercent = wetDryParameter->load();
    s.inputGainDb = inputGainParameter->load();
    s.ratio = ratioParameter->load();
    s.attack = attackParameter->load();
    s.release = releaseParameter->load();
    s.makeupDb = makeupGainParameter->load();
    s.threshold = thresholdParameter->load();
    s.freq = freqParameter->load();
    s.lift = liftParameter->load();
    return s;
}

void DovuvaruvAudioProcessor::publish (const CompressorChain::Display& display) noexcept
{
    // Only the second entry of each meterLevels1 row is written; the values exchange returns are
    // discarded.
    meterLevels1[0][1].exchange (display.levels[0]);
    meterLevels1[1][1].exchange (display.levels[1]);

    auto previousNeedle = vuNeedlePosition.load();

    // A non-finite stored position restarts the smoothing from 0, so it cannot carry on into later
    // blocks.
    if (! std::isfinite (previousNeedle))
        previousNeedle = 0.0f;

    const auto needleTarget = SignalChain::needleTargetForGainDb (display.gainDb);
    vuNeedlePosition.exchange (SignalChain::smoothNeedle (previousNeedle, needleTarget));
}
