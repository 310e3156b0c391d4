#include "CompressorChain.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
constexpr double gainRampSeconds = 0.02;
constexpr int levelWindowMs = 300;
constexpr float sideChainThresholdOffsetDb = -10.0f;
constexpr float engineOutputGainDb = 1.0f;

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
double sumOfSquares (const float* samples, int numSamples) noexcept
{
    double sum = 0.0;

    for (int i = 0; i < numSamples; ++i)
        sum += (double) (samples[i] * samples[i]);

    return sum;
}

// Both channels in one pass: two chains of additions side by side take the time of one.
void sumsOfSquares (const float* left, const float* right, int numSamples, double (&sums)[2]) noexcept
{
    double sumLeft = 0.0, sumRight = 0.0;

    for (int i = 0; i < numSamples; ++i)
    {
        sumLeft += (double) (left[i] * left[i]);
        sumRight += (double) (right[i] * right[i]);
    }

    sums[0] = sumLeft;
    sums[1] = sumRight;
}

float rmsFromSumOfSquares (double sum, int numSamples) noexcept
{
    return numSamples > 0 ? (float) std::sqrt (sum / numSamples) : 0.0f;
}

void softClip (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        samples[i] = SignalChain::softClip (samples[i]);
}
} // namespace

//==============================================================================
CompressorChain::CompressorChain (CompressorEngine& engineToDrive)
    : engine (engineToDrive)
{
    for (int exponent = 1; exponent <= HalfBand::maxExponent; ++exponent)
        audioOversamplers[(size_t) exponent - 1].setFactorExponent (exponent);
}

void CompressorChain::prepare (const juce::dsp::ProcessSpec& spec, int newOversamplingIndex)
{
    sampleRate = spec.sampleRate;
    maxBlockSize = juce::jmax (1, (int) spec.maximumBlockSize);
    maxChannels = juce::jlimit (1, 2, (int) spec.numChannels);

    // Every factor starts afresh, whichever is chosen now.
    for (auto& oversampler : audioOversamplers)
        oversampler.reset();

    setOversamplingIndex (newOversamplingIndex);

    liftLeft.reset();
    liftRight.reset();

    engine.setSidechainDetect (false);
    engine.setAttackIndex (0);
    engine.setRatioIndex (0);
    engine.setReleaseIndex (0);
    engine.setOutputGainDb (engineOutputGainDb);

    keyPath.prepare (sampleRate, maxBlockSize);

    for (auto* gain : { &inputGain, &makeupGain, &dryGain, &wetGain })
    {
        gain->prepare (spec);
        gain->setRampDurationSeconds (gainRampSeconds);
    }

    for (auto& window : levelWindows)
        window.prepare ((float) sampleRate, (float) spec.maximumBlockSize, levelWindowMs);

    // Every block's room is found here, never on the audio thread.
    const auto maxUp = (size_t) maxBlockSize << HalfBand::maxExponent;
    dryBuffer.setSize (maxChannels, maxBlockSize, false, false, true);
    lanesIn.assign ((size_t) maxBlockSize, FourLanes::broadcast (0.0f));
    lanesUp.assign (maxUp, FourLanes::broadcast (0.0f));
    upLeft.assign (maxUp, 0.0f);
    upRight.assign (maxUp, 0.0f);

    // The engine is back on its first steps, and its high-pass waits for the next block.
    appliedRatioIndex = appliedAttackIndex = appliedReleaseIndex = 0;
    prefilterApplied = false;
}

void CompressorChain::reset() noexcept
{
    liftLeft.reset();
    liftRight.reset();
    keyPath.resetLadder();
}

void CompressorChain::setOversamplingIndex (int index) noexcept
{
    oversamplingIndex = juce::jlimit (0, HalfBand::maxExponent, index);
    engine.setSampleRate (oversamplingIndex == 0 ? (float) sampleRate : (float) (sampleRate * (double) (1 << oversamplingIndex)));
}

int CompressorChain::getLatencySamples() const noexcept
{
    return oversamplingIndex == 0 ? 0 : SignalChain::wholeLatencySamples (HalfBand::getLatencySamples (oversamplingIndex));
}

//==============================================================================
CompressorChain::Display CompressorChain::process (float* const* channels, int numChannels, int numSamples, const Settings& settings) noexcept
{
    const auto& freq = applySettings (settings);

    copyInput (channels, numChannels, numSamples);
    keyPath.setRow (freq);

    applyGain (inputGain, juce::dsp::AudioBlock<float> (channels, (size_t) numChannels, (size_t) numSamples));

    double sums[2] {};

    if (numChannels >= 2)
        sumsOfSquares (channels[0], channels[1], numSamples, sums);
    else if (numChannels == 1)
        sums[0] = sumOfSquares (channels[0], numSamples);

    if (numChannels > 0)
    {
        // With SideChain off the engine detects from the audio and never reads the key.
        engine.setSidechainDetect (settings.sideChain);

        if (oversamplingIndex == 0)
            runEngine (channels, numChannels, numSamples, freq, settings.softClip);
        else
            runEngineOversampled (channels, numChannels, numSamples, freq, settings.softClip);
    }

    applyLift (channels, numChannels, numSamples);
    mix (channels, numChannels, numSamples);

    return measure (channels, numChannels, numSamples, sums);
}

const SignalChain::FreqRow& CompressorChain::applySettings (const Settings& s) noexcept
{
    dryGain.setGainLinear (s.wetDryPercent / 100.0f);
    wetGain.setGainLinear (1.0f - s.wetDryPercent / 100.0f);
    inputGain.setGainLinear (inputGainLinear (s.inputGainDb));

    applyStep (s.ratio, 4, appliedRatioIndex, [this] (int index) { engine.setRatioIndex (index); });
    applyStep (s.attack, 6, appliedAttackIndex, [this] (int index) { engine.setAttackIndex (index); });
    applyStep (s.release, 6, appliedReleaseIndex, [this] (int index) { engine.setReleaseIndex (index); });

    // The input gain lowers the threshold by its own amount.
    makeupGain.setGainLinear (plainMakeupLinear (s.makeupDb));
    const auto threshold = (-s.threshold) - s.inputGainDb;

    if (s.autoGain && s.ratio >= 1.0f)
    {
        // Set after the plain makeup, so a non-zero correction restarts the ramp every block.
        const auto correction = s.ratio == 1.0f ? (threshold + threshold) / -12.0f : (threshold + threshold) / -9.0f;
        makeupGain.setGainLinear (automaticMakeupLinear (s.makeupDb + correction));
    }

    // The detector high-pass is switched on once; the same setting again changes nothing.
    if (! prefilterApplied)
    {
        engine.setPrefilter (0);
        prefilterApplied = true;
    }

    const auto& freq = SignalChain::getFreqRow (s.freq);
    liftLeft.setPeak (sampleRate, freq.bellFrequencyHz, freq.bellQ, s.lift);
    liftRight.setPeak (sampleRate, freq.bellFrequencyHz, freq.bellQ, s.lift);

    engine.setThreshold (s.sideChain ? threshold + sideChainThresholdOffsetDb : threshold);
    return freq;
}

void CompressorChain::copyInput (float* const* channels, int numChannels, int numSamples) noexcept
{
    for (int channel = 0; channel < numChannels; ++channel)
        replaceValuesThatAreNotNumbers (channels[channel], numSamples);

    // The dry copy, of the block as it arrived.
    dryBuffer.setSize (numChannels, numSamples, false, false, true);

    for (int channel = 0; channel < numChannels; ++channel)
        juce::FloatVectorOperations::copy (dryBuffer.getWritePointer (channel), channels[channel], numSamples);
}

void CompressorChain::driveEngine (float* left, float* right, int numSamples, const SignalChain::FreqRow& freq) noexcept
{
    switch (oversamplingIndex)
    {
        case 1:
            driveEngineAt<1> (left, right, numSamples, freq);
            break;
        case 2:
            driveEngineAt<2> (left, right, numSamples, freq);
            break;
        case 3:
            driveEngineAt<3> (left, right, numSamples, freq);
            break;
        default:
            driveEngineAt<0> (left, right, numSamples, freq);
            break;
    }
}

template <int exponent>
void CompressorChain::driveEngineAt (float* left, float* right, int numSamples, const SignalChain::FreqRow& freq) noexcept
{
    // The key is channel 0 as it arrived, which the dry copy holds until the mix.
    const auto* input = dryBuffer.getReadPointer (0);
    const auto upSamples = numSamples << exponent;

    if (keyPath.canRide (exponent))
    {
        auto rider = keyPath.startRide<exponent> (input, numSamples, freq.keyGain);

        if (right != nullptr)
            engine.processStereoBlock (left, right, upSamples, rider);
        else
            engine.processMonoBlock (left, upSamples, rider);

        keyPath.finishRide (rider);
        return;
    }

    const auto* key = keyPath.process (input, numSamples, freq, exponent);

    if (right != nullptr)
        engine.processStereoBlock (left, right, key, upSamples);
    else
        engine.processMonoBlock (left, key, upSamples);
}

void CompressorChain::runEngine (float* const* channels, int numChannels, int numSamples, const SignalChain::FreqRow& freq, bool clip) noexcept
{
    driveEngine (channels[0], numChannels >= 2 ? channels[1] : nullptr, numSamples, freq);

    if (clip)
    {
        const auto engineSamples = numSamples << oversamplingIndex;

        if (numChannels >= 2)
            softClip (channels[1], engineSamples);

        softClip (channels[0], engineSamples);
    }
}

void CompressorChain::runEngineOversampled (float* const* channels, int numChannels, int numSamples, const SignalChain::FreqRow& freq, bool clip) noexcept
{
    const auto stereo = numChannels >= 2;
    const auto upSamples = numSamples << oversamplingIndex;
    auto& oversampler = audioOversamplers[(size_t) oversamplingIndex - 1];
    auto* left = channels[0];
    auto* right = stereo ? channels[1] : nullptr;
    auto* dryLeft = dryBuffer.getWritePointer (0);
    auto* dryRight = stereo ? dryBuffer.getWritePointer (1) : nullptr;

    // The block and its dry copy go up together as four lanes.
    for (int i = 0; i < numSamples; ++i)
        lanesIn[(size_t) i] = stereo ? FourLanes::of (left[i], right[i], dryLeft[i], dryRight[i]) : FourLanes::of (left[i], dryLeft[i], 0.0f, 0.0f);

    oversampler.upBlock (lanesIn.data(), lanesUp.data(), numSamples);

    // The engine takes each signal as plain samples; the dry lanes wait where they are.
    // Up-sampled blocks are a whole number of pairs long.
    FourLanes::splitFirstTwo (lanesUp.data(), upLeft.data(), upRight.data(), upSamples);

    // Mono: the second lane is the dry copy, which the engine must not touch.
    float* upChannels[] = { upLeft.data(), upRight.data() };
    runEngine (upChannels, stereo ? 2 : 1, numSamples, freq, clip);

    if (stereo)
        FourLanes::mergeFirstTwo (upLeft.data(), upRight.data(), lanesUp.data(), upSamples);
    else
        for (int j = 0; j < upSamples; ++j)
            lanesUp[(size_t) j] = lanesUp[(size_t) j].withFirstTwo (upLeft[(size_t) j], lanesUp[(size_t) j].second());

    oversampler.downBlock (lanesUp.data(), lanesIn.data(), numSamples);
    oversampler.snapToZero();

    for (int i = 0; i < numSamples; ++i)
    {
        float down[4];
        lanesIn[(size_t) i].store (down);
        left[i] = down[0];

        if (stereo)
        {
            right[i] = down[1];
            dryLeft[i] = down[2];
            dryRight[i] = down[3];
        }
        else
        {
            dryLeft[i] = down[1];
        }
    }
}

void CompressorChain::applyLift (float* const* channels, int numChannels, int numSamples) noexcept
{
    BellFilter* bells[] = { &liftLeft, &liftRight };

    for (int channel = 0; channel < juce::jmin (numChannels, 2); ++channel)
    {
        auto& bell = *bells[channel];
        auto* samples = channels[channel];

        // A flat bell gives each sample back plus zero, and keeps what a filter must remember.
        if (bell.isTransparent())
        {
            bell.passThrough (samples, numSamples);
            continue;
        }

        for (int i = 0; i < numSamples; ++i)
            samples[i] = bell.processSample (samples[i]);
    }
}

void CompressorChain::mix (float* const* channels, int numChannels, int numSamples) noexcept
{
    juce::dsp::AudioBlock<float> block (channels, (size_t) numChannels, (size_t) numSamples);
    juce::dsp::AudioBlock<float> dryBlock (dryBuffer.getArrayOfWritePointers(), (size_t) numChannels, (size_t) numSamples);

    if (dryGain.isSmoothing() || wetGain.isSmoothing() || makeupGain.isSmoothing())
    {
        applyGain (dryGain, dryBlock);
        applyGain (wetGain, block);

        for (int channel = 0; channel < numChannels; ++channel)
            juce::FloatVectorOperations::add (channels[channel], dryBuffer.getReadPointer (channel), numSamples);

        applyGain (makeupGain, block);
        return;
    }

    // Steady gains: the same products and sum in one pass instead of four.
    const auto dry = dryGain.getGainLinear(), wet = wetGain.getGainLinear(), makeup = makeupGain.getGainLinear();

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* out = channels[channel];
        const auto* in = dryBuffer.getReadPointer (channel);

        for (int i = 0; i < numSamples; ++i)
            out[i] = (out[i] * wet + in[i] * dry) * makeup;
    }
}

CompressorChain::Display CompressorChain::measure (float* const* channels, int numChannels, int numSamples, const double (&sums)[2]) noexcept
{
    // The levels after the input gain: channel 0, and channel 1 or channel 0 again.
    Display display;
    levelWindows[0].push (rmsFromSumOfSquares (sums[0], numChannels > 0 ? numSamples : 0));
    display.levels[0] = levelWindows[0].getRms();

    if (numChannels >= 2)
    {
        levelWindows[1].push (rmsFromSumOfSquares (sums[1], numSamples));
        display.levels[1] = levelWindows[1].getRms();
    }
    else
    {
        display.levels[1] = display.levels[0];
    }

    bool healthy = std::isfinite (engine.getGainDb());

    for (int channel = 0; channel < numChannels && healthy; ++channel)
        healthy = allFinite (channels[channel], numSamples) && std::isfinite (display.levels[juce::jmin (channel, 1)]);

    if (! healthy)
    {
        recoverFromValuesThatAreNotNumbers (channels, numChannels, numSamples);
        display.levels[0] = display.levels[1] = 0.0f;
    }

    display.gainDb = engine.getGainDb();
    return display;
}

void CompressorChain::recoverFromValuesThatAreNotNumbers (float* const* channels, int numChannels, int numSamples) noexcept
{
    // Something overflowed (an enormous input times the gains): every state it may have
    // reached starts again from silence, and the block is not passed on.
    recoveries.store (recoveries.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    engine.reset();

    for (auto& oversampler : audioOversamplers)
        oversampler.reset();

    keyPath.reset();
    liftLeft.reset();
    liftRight.reset();

    for (auto& window : levelWindows)
        for (size_t slot = 0; slot < window.getNumSlots(); ++slot)
            window.push (0.0f);

    for (int channel = 0; channel < numChannels; ++channel)
        juce::FloatVectorOperations::clear (channels[channel], numSamples);
}
