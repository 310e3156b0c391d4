/*
 * Builds the detector's key for each block. The ladder high-passes channel 0 into filtered. When
 * the exponent is above 0, the oversampler for that exponent up-samples filtered into upsampled.
 * The whole key is then scaled by the row's key gain. Each oversampler is fixed to its own
 * exponent here and keeps its state from block to block. Both process() and the rider path add
 * their samples to work.
 */
#include "KeyPath.h"

#include <algorithm>

KeyPath::KeyPath()
{
    for (int e = 1; e <= HalfBand::maxExponent; ++e)
        oversamplers[(size_t) e - 1].setFactorExponent (e);
}

void KeyPath::prepare (double sampleRate, int maximumBlockSize)
{
    const auto blockSize = std::max (1, maximumBlockSize);
    filtered.assign ((size_t) blockSize, 0.0f);
    // Sized for the highest exponent, so the key fits at every exponent the block may use.
    upsampled.assign ((size_t) blockSize << HalfBand::maxExponent, 0.0f);

    ladder.prepare ({ sampleRate, (juce::uint32) blockSize, 1 });
    reset();
}

void KeyPath::resetLadder() noexcept
{
    ladder.reset();
}

void KeyPath::reset() noexcept
{
    ladder.reset();

    for (auto& oversampler : oversamplers)
        oversampler.reset();
}

void KeyPath::setRow (const SignalChain::FreqRow& row) noexcept
{
    ladder.setCutoffFrequencyHz (row.ladderCutoffHz);
    ladder.setResonance (row.ladderResonance);
}

bool KeyPath::canRide (int exponent) const noexcept
{
    // Exponent 0 reads no oversampler, so only the ladder's glides decide.
    return ladder.glidesAtRest() && (exponent == 0 || oversamplers[(size_t) exponent - 1].hasFixedDesign());
}

void KeyPath::countWork (int numSamples, int exponent) noexcept
{
    work.filtered += numSamples;
    work.upsampled += exponent > 0 ? (int64_t) numSamples << exponent : 0;
}

const float* KeyPath::process (const float* input, int numSamples, const SignalChain::FreqRow& row, int exponent) noexcept
{
    setRow (row);
    ladder.process (input, filtered.data(), numSamples);

    auto* key = filtered.data();

    if (exponent > 0)
    {
        auto& oversampler = oversamplers[(size_t) exponent - 1];
        oversampler.upBlock (filtered.data(), upsampled.data(), numSamples);
        oversampler.snapToZero();
        key = upsampled.data();
    }

    // Key length at the engine's rate: 64 samples at exponent 2 give 256.
    const auto count = numSamples << exponent;

    for (int i = 0; i < count; ++i)
        key[i] = key[i] * row.keyGain;

    countWork (numSamples, exponent);
    return key;
}
