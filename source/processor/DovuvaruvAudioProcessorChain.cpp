#include "DovuvaruvAudioProcessor.h"
#include "SignalChain.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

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

// Calls set (step - 1) when value is exactly one of the whole steps 1 to numSteps. A step the
// engine already has is not set again: the engine would end up exactly where it is.
template <typename Setter>
void applyStep (float value, int numSteps, int& applied, Setter&& set)
{
    for (int step = 1; step <= numSteps; ++step)
    {
        if (value == (float) step && applied != step - 1)
        {
            set (step - 1);
            applied = step - 1;
        }
    }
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

// As juce::AudioBuffer::getRMSLevel works it out: squares in single precision, summed in double.
float rmsFromSumOfSquares (double sum, int numSamples) noexcept
{
    return numSamples > 0 ? (float) std::sqrt (sum / numSamples) : 0.0f;
}
} // namespace

//==============================================================================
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

    // Every factor starts afresh, whichever is chosen now.
    for (auto& paths : oversamplers)
    {
        paths.audio.reset();
        paths.key.reset();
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

    // The engine is back on its first steps, and its high-pass waits for the next block.
    appliedRatioIndex = appliedAttackIndex = appliedReleaseIndex = 0;
    prefilterApplied = false;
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

    setLatencySamples (SignalChain::wholeLatencySamples (HalfBand::getLatencySamples (index)));
    compressor.setSampleRate ((float) (preparedSampleRate * (double) (1 << index)));
}

//==============================================================================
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

    // Hosts prepare again before a longer block; one that does not still gets blocks no
    // longer than the copies have room for.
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
    inputGain.setGainLinear (inputGainLinear (inputGainDb));

    const auto ratio = ratioParameter->load();
    applyStep (ratio, 4, appliedRatioIndex, [this] (int index) { compressor.setRatioIndex (index); });
    applyStep (attackParameter->load(), 6, appliedAttackIndex, [this] (int index) { compressor.setAttackIndex (index); });
    applyStep (releaseParameter->load(), 6, appliedReleaseIndex, [this] (int index) { compressor.setReleaseIndex (index); });

    // The input gain lowers the threshold by its own amount.
    const auto makeupDb = makeupGainParameter->load();
    makeupGain.setGainLinear (plainMakeupLinear (makeupDb));
    const auto threshold = (-thresholdParameter->load()) - inputGainDb;

    if (autoGainOn && ratio >= 1.0f)
    {
        // Set after the plain makeup, so a non-zero correction restarts the ramp every block.
        const auto correction = ratio == 1.0f ? (threshold + threshold) / -12.0f
                                              : (threshold + threshold) / -9.0f;
        makeupGain.setGainLinear (automaticMakeupLinear (makeupDb + correction));
    }

    // The detector high-pass is switched on once; the same setting again changes nothing.
    if (! prefilterApplied)
    {
        compressor.setPrefilter (0);
        prefilterApplied = true;
    }

    const auto& freq = SignalChain::getFreqRow (freqParameter->load());
    sidechainFilter.setCutoffFrequencyHz (freq.ladderCutoffHz);
    sidechainFilter.setResonance (freq.ladderResonance);

    const auto lift = liftParameter->load();
    liftFilterLeft.setPeak (preparedSampleRate, freq.bellFrequencyHz, freq.bellQ, lift);
    liftFilterRight.setPeak (preparedSampleRate, freq.bellFrequencyHz, freq.bellQ, lift);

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

    applyGain (inputGain, block);

    // Key filter, oversampling, engine, soft clip and bells run sample by sample in one pass;
    // each filter still sees its own samples in order, so nothing sounds different, and the
    // independent chains overlap in the processor. The level sums ride along.
    double sumsOfSquares[2] {};

    if (numChannels > 0)
    {
        compressor.setSidechainDetect (sideChainOn);

        auto withExponent = [&] (auto exponent)
        {
            auto withFlags = [&] (auto isStereo, auto withKey, auto withClip)
            {
                runSamples<decltype (exponent)::value, decltype (isStereo)::value, decltype (withKey)::value, decltype (withClip)::value> (
                    buffer, freq.keyGain, sumsOfSquares);
            };

            using Yes = std::true_type;
            using No = std::false_type;

            if (stereo)
            {
                if (sideChainOn)
                    softClipOn ? withFlags (Yes(), Yes(), Yes()) : withFlags (Yes(), Yes(), No());
                else
                    softClipOn ? withFlags (Yes(), No(), Yes()) : withFlags (Yes(), No(), No());
            }
            else
            {
                if (sideChainOn)
                    softClipOn ? withFlags (No(), Yes(), Yes()) : withFlags (No(), Yes(), No());
                else
                    softClipOn ? withFlags (No(), No(), Yes()) : withFlags (No(), No(), No());
            }
        };

        switch (oversamplingIndex)
        {
            case 1: withExponent (std::integral_constant<int, 1>()); break;
            case 2: withExponent (std::integral_constant<int, 2>()); break;
            case 3: withExponent (std::integral_constant<int, 3>()); break;
            default: withExponent (std::integral_constant<int, 0>()); break;
        }
    }

    // The levels after the input gain: channel 0, and channel 1 or channel 0 again.
    levelWindows[0].push (rmsFromSumOfSquares (sumsOfSquares[0], numChannels > 0 ? numSamples : 0));
    const auto level0 = levelWindows[0].getRms();
    meterLevels1[0][1].exchange (level0);

    if (stereo)
    {
        levelWindows[1].push (rmsFromSumOfSquares (sumsOfSquares[1], numSamples));
        meterLevels1[1][1].exchange (levelWindows[1].getRms());
    }
    else
    {
        meterLevels1[1][1].exchange (level0);
    }

    if (dryGain.isSmoothing() || wetGain.isSmoothing() || makeupGain.isSmoothing())
    {
        applyGain (dryGain, dryBlock);
        applyGain (wetGain, block);

        for (int channel = 0; channel < numChannels; ++channel)
            juce::FloatVectorOperations::add (buffer.getWritePointer (channel), dryBuffer.getReadPointer (channel), numSamples);

        applyGain (makeupGain, block);
    }
    else
    {
        // Steady gains: the same products and sum in one pass instead of four.
        const auto dry = dryGain.getGainLinear(), wet = wetGain.getGainLinear(), makeup = makeupGain.getGainLinear();

        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto* out = buffer.getWritePointer (channel);
            const auto* in = dryBuffer.getReadPointer (channel);

            for (int i = 0; i < numSamples; ++i)
                out[i] = (out[i] * wet + in[i] * dry) * makeup;
        }
    }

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

template <int exponent, bool stereo, bool keyOn, bool softClipOn>
void DovuvaruvAudioProcessor::runSamples (juce::AudioBuffer<float>& buffer, float keyGain, double (&sumsOfSquares)[2]) noexcept
{
    constexpr int factor = 1 << exponent;

    const auto numSamples = buffer.getNumSamples();
    auto* left = buffer.getWritePointer (0);
    auto* right = stereo ? buffer.getWritePointer (1) : nullptr;
    auto* dryLeft = dryBuffer.getWritePointer (0);
    auto* dryRight = stereo ? dryBuffer.getWritePointer (1) : nullptr;
    const auto* key = sidechainBuffer.getReadPointer (0);

    double sumLeft = 0.0, sumRight = 0.0;

    // A flat bell is left out of the loop and passes the block through afterwards.
    const auto liftLeftFlat = liftFilterLeft.isTransparent();
    const auto liftRightFlat = liftFilterRight.isTransparent();

    auto engineStep = [this, keyGain] (float& l, float& r, float filteredKey) noexcept
    {
        const auto keyValue = keyOn ? filteredKey * keyGain : 0.0f;

        if constexpr (stereo)
            compressor.processStereo (&l, &r, keyValue);
        else
            compressor.processMono (&l, keyValue);

        if constexpr (softClipOn)
        {
            if constexpr (stereo)
                r = SignalChain::softClip (r);

            l = SignalChain::softClip (l);
        }
    };

    // Each filter sees its own samples in order. The key filter and the up-sampling of the next
    // sample are worked out before this sample goes down again, so that their long chains of
    // arithmetic overlap with the engine's work instead of waiting for it.
    float filteredKey = numSamples > 0 ? sidechainFilter.processNextSample (key[0]) : 0.0f;

    if constexpr (exponent == 0)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            sumLeft += (double) (left[i] * left[i]);

            if constexpr (stereo)
                sumRight += (double) (right[i] * right[i]);

            const auto more = i + 1 < numSamples;

            if (more)
                sidechainFilter.beginNextSample (key[i + 1]);

            float unused = 0.0f;
            engineStep (left[i], stereo ? right[i] : unused, filteredKey);

            if (more)
                filteredKey = sidechainFilter.finishSample();

            if (! liftLeftFlat)
                left[i] = liftFilterLeft.processSample (left[i]);

            if constexpr (stereo)
                if (! liftRightFlat)
                    right[i] = liftFilterRight.processSample (right[i]);
        }
    }
    else
    {
        auto& paths = oversamplers[(size_t) exponent - 1];

        FourLanes audioUp[2][factor];
        float keyUp[2][factor];
        int current = 0;

        auto upSample = [&] (int i, int into) noexcept
        {
            paths.audio.up (stereo ? FourLanes::of (left[i], right[i], dryLeft[i], dryRight[i])
                                   : FourLanes::of (left[i], dryLeft[i], 0.0f, 0.0f),
                            audioUp[into]);
            paths.key.up (filteredKey, keyUp[into]);
        };

        if (numSamples > 0)
            upSample (0, current);

        for (int i = 0; i < numSamples; ++i)
        {
            sumLeft += (double) (left[i] * left[i]);

            if constexpr (stereo)
                sumRight += (double) (right[i] * right[i]);

            auto* up = audioUp[current];
            const auto more = i + 1 < numSamples;

            if (more)
                sidechainFilter.beginNextSample (key[i + 1]);

            for (int j = 0; j < factor; ++j)
            {
                float lanes[4];
                up[j].store (lanes);

                // Scalars in and out of the engine, then put together again: reading the lanes
                // back as one vector right after the engine's scalar stores would stall.
                float l = lanes[0], r = lanes[1];
                engineStep (l, r, keyUp[current][j]);

                // Only the processed lanes change; the dry ones go back down untouched.
                up[j] = FourLanes::of (l, r, lanes[2], lanes[3]);
            }

            if (more)
            {
                filteredKey = sidechainFilter.finishSample();
                upSample (i + 1, 1 - current);
            }

            float down[4];
            paths.audio.down (up).store (down);

            left[i] = liftLeftFlat ? down[0] : liftFilterLeft.processSample (down[0]);

            if constexpr (stereo)
            {
                right[i] = liftRightFlat ? down[1] : liftFilterRight.processSample (down[1]);
                dryLeft[i] = down[2];
                dryRight[i] = down[3];
            }
            else
            {
                dryLeft[i] = down[1];
            }

            current = 1 - current;
        }
    }

    if (liftLeftFlat)
        liftFilterLeft.passThrough (left, numSamples);

    if constexpr (stereo)
        if (liftRightFlat)
            liftFilterRight.passThrough (right, numSamples);

    if constexpr (exponent > 0)
    {
        oversamplers[(size_t) exponent - 1].audio.snapToZero();
        oversamplers[(size_t) exponent - 1].key.snapToZero();
    }

    sumsOfSquares[0] = sumLeft;
    sumsOfSquares[1] = sumRight;
}

void DovuvaruvAudioProcessor::recoverFromValuesThatAreNotNumbers (juce::AudioBuffer<float>& buffer, int numChannels)
{
    // Something overflowed (an enormous input times the gains): every state it may have
    // reached starts again from silence, and the block is not passed on.
    compressor.reset();

    for (auto& paths : oversamplers)
    {
        paths.audio.reset();
        paths.key.reset();
    }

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
