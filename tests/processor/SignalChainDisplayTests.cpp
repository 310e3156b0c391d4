/*
 * Checks what the processor publishes for display: the VU needle position, the per-channel meter
 * levels, and that blocks of zero samples change neither the audio nor any display value. The
 * needle tests trace its 15%-per-block approach to a target given by needleTargetForGainDb. The
 * meter tests fill the RMS windows block by block after a fresh preparation. The last test runs
 * two hosts side by side and compares them bit for bit.
 */
#include <gtest/gtest.h>

#include "ParameterIds.h"
#include "SignalChain.h"
#include "support/EngineProbe.h"
#include "support/Signals.h"
#include "support/TestHost.h"

#include <cmath>

using namespace veltraxon::test;

namespace
{
// The block is taken by value, so each call processes its own copy and the caller's buffer stays
// unchanged.
void process (TestHost& host, juce::AudioBuffer<float> block)
{
    host.processBlock (block);
}

float meter (TestHost& host, int channel)
{
    // Only slot 1 of meterLevels1 carries a level; the meter test expects the other slots to read
    // zero.
    return host.getProcessor().meterLevels1[channel][1].load();
}
} // namespace

TEST (SignalChainDisplay, TheNeedleRisesFifteenPercentOfTheWayPerBlockTowardItsRestingPlace)
{
    TestHost host;
    auto& needle = host.getProcessor().vuNeedlePosition;
    const auto silence = constantSignal (2, 512, 0.0f);

    // Silence gives 0 dB of gain change, so the target is 0.741922, and the first block from rest
    // moves 15% of the way: 0.15 × 0.741922 = 0.1112883. The second block gives 0.1112883 + 0.85 ×
    // 0.1112883 = 0.2058834.
    process (host, silence);
    EXPECT_NEAR (needle.load(), 0.1112883f, 2.0e-7f);

    process (host, silence);
    EXPECT_NEAR (needle.load(), 0.2058834f, 2.0e-7f);

    for (int block = 3; block <= 29; ++block)
        process (host, silence);

    // After 29 blocks the share of the way still left is 0.85^29, about 0.009, so the needle is
    // within 1% of the target but still below it.
    EXPECT_NEAR (needle.load(), 0.741922f, 0.01f * 0.741922f);
    EXPECT_LT (needle.load(), 0.741922f);

    for (int block = 30; block <= 200; ++block)
        process (host, silence);

    EXPECT_NEAR (needle.load(), 0.741922f, 1.0e-6f);
}

TEST (SignalChainDisplay, TheNeedleSettlesWhereTheGainChangeSendsIt)
{
    struct Row
    {
        float gainDb, position;
    };

    for (const auto& row : { Row { 0.0f, 0.741922f }, Row { -3.0f, 0.453276f }, Row { -10.0f, 0.157729f }, Row { -20.0f, 0.038827f } })
    {
        SCOPED_TRACE (row.gainDb);
        // needleTargetForGainDb is checked directly; it maps the engine's gain change to a resting
        // place with no smoothing.
        EXPECT_NEAR (SignalChain::needleTargetForGainDb (row.gainDb), row.position, 1.0e-6f);
    }

    // A loud compressed signal pulls the needle down from its resting place.
    TestHost host;
    // With input gain 0, knob 24 puts the engine threshold at -24 dB, and ratio step 4 picks the
    // steepest ratio, so a 0.9 sine is compressed hard.
    host.setParameter (ParameterIds::threshold, 24.0f);
    host.setParameter (ParameterIds::ratio, 4.0f);
    host.render (sineSignal (2, 44100, 44100.0, 500.0, 0.9f), 512);
    EXPECT_LT (host.getProcessor().vuNeedlePosition.load(), 0.3f);
}

TEST (SignalChainDisplay, TheMetersShowEachChannelsLevelAfterTheInputGainOverAboutThreeHundredMilliseconds)
{
    // 44.1 kHz and blocks of 1024: the windows hold 12 blocks.
    TestHost host;
    host.setParameter (ParameterIds::inputGain, 6.0f);
    // 6 dB of input gain as a linear factor, 10^0.3, about 1.995.
    const auto gain = std::pow (10.0f, 0.3f);

    juce::AudioBuffer<float> block (2, 1024);
    juce::FloatVectorOperations::fill (block.getWritePointer (0), 0.25f, 1024);
    juce::FloatVectorOperations::fill (block.getWritePointer (1), 0.1f, 1024);

    // The first block fades the input gain in; a new preparation then empties the windows
    // and leaves the gain where it is.
    process (host, block);
    // prepare empties the windows but leaves the input gain at 6 dB with no new fade, so every
    // later block carries the full gain.
    host.prepare();

    for (int pushes = 1; pushes <= 14; ++pushes)
    {
        SCOPED_TRACE (pushes);
        process (host, block);

        // The expected level is the block RMS times sqrt(min(pushes, 12) / 12): 3 pushes give half
        // the level, and from 12 on the full level.
        const auto share = std::sqrt ((float) juce::jmin (pushes, 12) / 12.0f);
        EXPECT_NEAR (meter (host, 0), 0.25f * gain * share, 1.0e-6f);
        EXPECT_NEAR (meter (host, 1), 0.1f * gain * share, 1.0e-6f);
    }

    auto& processor = host.getProcessor();

    for (int channel = 0; channel < 2; ++channel)
    {
        EXPECT_EQ (processor.meterLevels1[channel][0].load(), 0.0f);
        EXPECT_EQ (processor.meterLevels2[channel][0].load(), 0.0f);
        EXPECT_EQ (processor.meterLevels2[channel][1].load(), 0.0f);
    }
}

TEST (SignalChainDisplay, AMonoInstanceShowsItsOnlyChannelOnBothMeters)
{
    TestHost host (1);
    process (host, constantSignal (1, 1024, 0.5f));
    // Checked before the preparation too, so the first, fading block also shows equal meters.
    EXPECT_EQ (meter (host, 1), meter (host, 0));
    host.prepare();

    for (int pushes = 1; pushes <= 14; ++pushes)
    {
        SCOPED_TRACE (pushes);
        process (host, constantSignal (1, 1024, 0.5f));

        EXPECT_EQ (meter (host, 1), meter (host, 0));
        EXPECT_NEAR (meter (host, 0), 0.5f * std::sqrt ((float) juce::jmin (pushes, 12) / 12.0f), 1.0e-6f);
    }
}

TEST (SignalChainDisplay, BlocksOfNoSamplesChangeNothingNotEvenTheMetersOrTheNeedle)
{
    // Two hosts hear the same blocks; one of them also gets runs of empty blocks, some right
    // after a change of settings. Everything after them must come out the same, bit for bit.
    TestHost plain, interrupted;
    const auto programme = sineSignal (2, 512 * 60, 44100.0, 220.0, 0.7f);
    // A stereo buffer with zero samples, handed in as a block of its own.
    juce::AudioBuffer<float> empty (2, 0);

    for (int block = 0; block < 60; ++block)
    {
        SCOPED_TRACE (block);

        for (auto* host : { &plain, &interrupted })
        {
            host->setParameter (ParameterIds::threshold, block < 20 ? 20.0f : 5.0f);
            host->setParameter (ParameterIds::oversampling, (float) ((block / 15) % 4));
            host->setParameter (ParameterIds::sideChain, (float) ((block / 10) % 2));
            host->setParameter (ParameterIds::freq, (float) (1 + (block / 7) % 5));
        }

        // Every sixth block, 30 empty blocks arrive right after the settings have changed, before
        // the matching real block.
        if (block % 6 == 0)
            for (int i = 0; i < 30; ++i)
                interrupted.processBlock (empty);

        juce::AudioBuffer<float> a (2, 512), b (2, 512);

        for (int channel = 0; channel < 2; ++channel)
        {
            a.copyFrom (channel, 0, programme, channel, block * 512, 512);
            b.copyFrom (channel, 0, programme, channel, block * 512, 512);
        }

        plain.processBlock (a);
        interrupted.processBlock (b);

        auto& p = plain.getProcessor();
        auto& q = interrupted.getProcessor();

        // Compares the raw bytes, and the ASSERT stops at the first block that differs.
        for (int channel = 0; channel < 2; ++channel)
            ASSERT_EQ (std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel), 512 * sizeof (float)), 0);

        ASSERT_EQ (p.vuNeedlePosition.load(), q.vuNeedlePosition.load());
        ASSERT_EQ (meter (plain, 0), meter (interrupted, 0));
        ASSERT_EQ (meter (plain, 1), meter (interrupted, 1));
        ASSERT_EQ (p.getLatencySamples(), q.getLatencySamples());
        // The key path's work counters must match too, so empty blocks do no filtering or
        // up-sampling of the key.
        ASSERT_EQ (EngineProbe::keyPathWorkOf (p).filtered, EngineProbe::keyPathWorkOf (q).filtered);
        ASSERT_EQ (EngineProbe::keyPathWorkOf (p).upsampled, EngineProbe::keyPathWorkOf (q).upsampled);
    }
}
