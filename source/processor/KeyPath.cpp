#include "KeyPath.h"

#include <algorithm>
#include <cmath>

KeyPath::KeyPath()
{
    for (int e = 1; e <= HalfBand::maxExponent; ++e)
        oversamplers[(size_t) e - 1].setFactorExponent (e);

    anchor = { ladder.getMemory(), oversamplers };
}

void KeyPath::prepare (double sampleRate, int maximumBlockSize)
{
    const auto blockSize = std::max (1, maximumBlockSize);
    windowSamples = (int) std::ceil (windowSeconds * sampleRate);

    // Room for two blocks more than a window: dropping the oldest block then still leaves a window.
    const auto capacity = windowSamples + 2 * blockSize;
    recorded.assign ((size_t) capacity, 0.0f);
    marks.assign ((size_t) capacity / 4 + 4, Mark {});
    filtered.assign ((size_t) blockSize, 0.0f);
    upsampled.assign ((size_t) blockSize << HalfBand::maxExponent, 0.0f);

    ladder.prepare ({ sampleRate, (juce::uint32) blockSize, 1 });
    reset();
}

void KeyPath::resetLadder() noexcept
{
    if (numMarks > 0)
        catchUp();

    ladder.reset();
}

void KeyPath::reset() noexcept
{
    ladder.reset();

    for (auto& oversampler : oversamplers)
        oversampler.reset();

    recordStart = recordLength = 0;
    firstMark = numMarks = 0;
}

const float* KeyPath::process (const float* input, int numSamples, const SignalChain::FreqRow& row, int exponent, bool keyNeeded) noexcept
{
    // The ladder at full resonance never forgets its history, so it never waits for a replay.
    const auto mustRun = keyNeeded || row.ladderResonance >= 1.0f;

    if (! mustRun && ! recorded.empty())
    {
        record (input, numSamples, row, exponent);
        return nullptr;
    }

    if (numMarks > 0)
        catchUp();

    runBlock (input, numSamples, row.ladderCutoffHz, row.ladderResonance, exponent);

    if (! keyNeeded)
        return nullptr;

    auto* key = exponent > 0 ? upsampled.data() : filtered.data();
    const auto count = numSamples << exponent;

    for (int i = 0; i < count; ++i)
        key[i] = key[i] * row.keyGain;

    return key;
}

void KeyPath::runBlock (const float* input, int numSamples, float cutoffHz, float resonance, int exponent) noexcept
{
    ladder.setCutoffFrequencyHz (cutoffHz);
    ladder.setResonance (resonance);
    ladder.process (input, filtered.data(), numSamples);

    if (exponent > 0)
    {
        auto& oversampler = oversamplers[(size_t) exponent - 1];
        oversampler.upBlock (filtered.data(), upsampled.data(), numSamples);
        oversampler.snapToZero();
    }
}

void KeyPath::record (const float* input, int numSamples, const SignalChain::FreqRow& row, int exponent) noexcept
{
    // The record holds one factor at a time, so that a cold start has only one oversampler to forget.
    if (numMarks > 0 && markAt (numMarks - 1).exponent != exponent)
        catchUp();

    if (numMarks == 0)
        anchor = { ladder.getMemory(), oversamplers };

    const auto capacity = (int) recorded.size();

    if ((recordLength + numSamples > capacity || numMarks == (int) marks.size()) && ! moveAnchorForward (numSamples))
    {
        // No cold start keeps a whole window: bring the path up to date and start a new record.
        catchUp();
        anchor = { ladder.getMemory(), oversamplers };
    }

    const Mark mark { numSamples, exponent, row.ladderCutoffHz, row.ladderResonance, ladder.getCutoffTarget(), ladder.getResonanceTarget(), ladder.glidesAtRest() };
    marks[(size_t) ((firstMark + numMarks) % (int) marks.size())] = mark;
    ++numMarks;

    const auto end = (recordStart + recordLength) % capacity;
    const auto firstPart = std::min (numSamples, capacity - end);
    std::copy (input, input + firstPart, recorded.data() + end);
    std::copy (input + firstPart, input + numSamples, recorded.data());

    recordLength += numSamples;

    // The glides move on as if the ladder had run.
    ladder.setCutoffFrequencyHz (row.ladderCutoffHz);
    ladder.setResonance (row.ladderResonance);
    ladder.advanceGlides (numSamples);
}

bool KeyPath::moveAnchorForward (int incoming) noexcept
{
    const auto capacity = (int) recorded.size();
    int dropped = 0, droppedSamples = 0;

    while (dropped < numMarks && (recordLength - droppedSamples + incoming > capacity || numMarks - dropped >= (int) marks.size()))
        droppedSamples += markAt (dropped++).length;

    // A cold start begins where the glides rest, so that it knows them exactly.
    while (dropped < numMarks && ! markAt (dropped).glidesAtRest)
        droppedSamples += markAt (dropped++).length;

    if (dropped == numMarks || recordLength - droppedSamples < windowSamples)
        return false;

    const auto& first = markAt (dropped);
    anchor.ladder = ladder.coldMemory (first.cutoffTarget, first.resonanceTarget);

    if (first.exponent > 0)
        anchor.oversamplers[(size_t) first.exponent - 1].reset();

    firstMark = (firstMark + dropped) % (int) marks.size();
    numMarks -= dropped;
    recordStart = (recordStart + droppedSamples) % capacity;
    recordLength -= droppedSamples;
    return true;
}

void KeyPath::catchUp() noexcept
{
    ladder.setMemory (anchor.ladder);
    oversamplers = anchor.oversamplers;

    const auto capacity = (int) recorded.size();
    auto position = recordStart;

    for (int m = 0; m < numMarks; ++m)
    {
        const auto& mark = markAt (m);
        ladder.setCutoffFrequencyHz (mark.cutoffHz);
        ladder.setResonance (mark.resonance);

        // The block may wrap around the end of the record.
        const auto firstPart = std::min (mark.length, capacity - position);
        ladder.process (recorded.data() + position, filtered.data(), firstPart);
        ladder.process (recorded.data(), filtered.data() + firstPart, mark.length - firstPart);
        position = (position + mark.length) % capacity;

        if (mark.exponent > 0)
        {
            auto& oversampler = oversamplers[(size_t) mark.exponent - 1];
            oversampler.upBlock (filtered.data(), upsampled.data(), mark.length);
            oversampler.snapToZero();
        }
    }

    recordStart = recordLength = 0;
    firstMark = numMarks = 0;
}
