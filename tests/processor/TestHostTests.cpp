/*
 * Tests TestHost, the harness that lays out, prepares and drives the processor. It checks the mono
 * and stereo layouts and the sample rate, re-preparing only when a block is longer than any
 * before, rendering a whole signal in blocks of any length, bypass passing the input through
 * unchanged, and a state save and restore between two hosts.
 */
#include <gtest/gtest.h>

#include "ParameterIds.h"
#include "support/TestHost.h"

using namespace veltraxon::test;

namespace
{
// Each channel is a sawtooth that restarts every 500 samples, scaled by the channel number, so the
// channels differ. For example, channel 1 at sample 250 is 2 × 0.001 × 250 = 0.5, and the peak is
// 0.998.
juce::AudioBuffer<float> ramp (int numChannels, int numSamples)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (channel, i, (float) (channel + 1) * 0.001f * (float) (i % 500));

    return buffer;
}

// Buffers must match in shape and in every sample exactly, with no tolerance.
bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (channel, i) != b.getSample (channel, i))
                return false;

    return true;
}
} // namespace

TEST (TestHost, LaysOutMonoAndStereoInstancesAndPreparesThemForTheHostsBlockSize)
{
    for (int channels : { 1, 2 })
    {
        SCOPED_TRACE (channels);
        TestHost host (channels, 48000.0);
        auto& processor = host.getProcessor();

        EXPECT_EQ (processor.getTotalNumInputChannels(), channels);
        EXPECT_EQ (processor.getTotalNumOutputChannels(), channels);
        EXPECT_EQ (processor.getSampleRate(), 48000.0);
        EXPECT_EQ (processor.getBlockSize(), TestHost::initialBlockSize);
        EXPECT_EQ (host.getPreparedBlockSize(), TestHost::initialBlockSize);
    }
}

TEST (TestHost, PreparesAgainOnlyBeforeABlockLongerThanAnyBefore)
{
    TestHost host;

    struct Row
    {
        int blockLength, preparedAfterwards;
    };

    // Starting from a prepared size of 1024: blocks of 512 and 1024 keep it, 1500 raises it, 1200
    // and 0 leave 1500, and 4096 raises it again.
    const Row rows[] = { { 512, 1024 }, { 1024, 1024 }, { 1500, 1500 }, { 1200, 1500 }, { 0, 1500 }, { 4096, 4096 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.blockLength);
        juce::AudioBuffer<float> block (2, row.blockLength);
        block.clear();
        host.processBlock (block);
        EXPECT_EQ (host.getPreparedBlockSize(), row.preparedAfterwards);
        EXPECT_EQ (host.getProcessor().getBlockSize(), row.preparedAfterwards);
    }
}

TEST (TestHost, RendersAWholeSignalInBlocksOfAnyLength)
{
    const auto input = ramp (2, 5000);

    // The sizes include a single sample, sizes that do not divide 5000, and sizes larger than the
    // whole signal. The output must still be exactly 5000 samples.
    for (int blockSize : { 1, 64, 1000, 1024, 4999, 8192 })
    {
        SCOPED_TRACE (blockSize);
        TestHost host;
        const auto output = host.render (input, blockSize);
        EXPECT_EQ (output.getNumChannels(), 2);
        EXPECT_EQ (output.getNumSamples(), 5000);
    }

    TestHost mono (1);
    // A mono host given a stereo input renders with its own channel count.
    EXPECT_EQ (mono.render (input, 256).getNumChannels(), 1);
}

TEST (TestHost, TheDefaultBypassLeavesTheInputInPlace)
{
    for (int channels : { 1, 2 })
    {
        SCOPED_TRACE (channels);
        TestHost host (channels);
        // A nonzero input gain means the output would differ from the input if bypass let
        // processing through.
        host.setParameter (ParameterIds::inputGain, 12.0f);
        host.setBypassed (true);

        const auto input = ramp (channels, 3000);
        // 700 does not divide 3000, so the last block is shorter and is checked as well.
        EXPECT_TRUE (sameSamples (host.render (input, 700), input));
    }
}

TEST (TestHost, SavesAndRestoresStateLikeAHostProject)
{
    TestHost first;
    first.setParameter (ParameterIds::lift, 1.75f);
    // Requires the change to reach the state before saving, so a failed restore points at the
    // round trip and not at timing.
    EXPECT_TRUE (first.waitForStateToCatchUp());

    TestHost second;
    second.restoreState (first.saveState());
    // The tolerance allows for rounding in the stored value.
    EXPECT_NEAR (second.getParameterValue (ParameterIds::lift), 1.75f, 1.0e-4f);
}
