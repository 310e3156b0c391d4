/*
 * Tests the side-chain key path and the soft clip of the signal chain by driving TestHost
 * instances through parameter changes and rendered blocks. Each test sets its parameters on a
 * fresh host before rendering, then reads the engine's gain change through EngineProbe or compares
 * rendered audio. The helpers build stereo input from two mono signals, render and read the final
 * gain, or count exact sample mismatches. The last test counts the work the key path does per
 * block rather than checking sound.
 */
#include <gtest/gtest.h>

#include "ParameterIds.h"
#include "SignalChain.h"
#include "support/EngineProbe.h"
#include "support/Signals.h"
#include "support/TestHost.h"

#include <cmath>
#include <functional>
#include <vector>

using namespace veltraxon::test;

namespace
{
// Sample rate of every generated signal, and of the hosts that are built with an explicit rate.
constexpr double rate = 44100.0;

/** Channel 0 and channel 1 from two separate signals. */
juce::AudioBuffer<float> stereoOf (const juce::AudioBuffer<float>& left, const juce::AudioBuffer<float>& right)
{
    // Sized by the left signal; the right one must be at least as long, since its copy reads
    // left's sample count.
    juce::AudioBuffer<float> buffer (2, left.getNumSamples());
    buffer.copyFrom (0, 0, left, 0, 0, left.getNumSamples());
    buffer.copyFrom (1, 0, right, 0, 0, left.getNumSamples());
    return buffer;
}

/** The engine's gain change (dB) after a signal has run through a host. */
float gainAfter (TestHost& host, const juce::AudioBuffer<float>& input)
{
    // Renders in 512-sample blocks; the gain read is whatever the engine holds after the last
    // block, not an average.
    host.render (input, 512);
    return EngineProbe::engineOf (host.getProcessor()).getGainDb();
}

// Exact float comparison over a's channels and samples, so b must have at least as many of each.
int countDifferences (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    int differences = 0;

    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
            differences += a.getSample (channel, i) != b.getSample (channel, i) ? 1 : 0;

    return differences;
}
} // namespace

TEST (SignalChainKey, TheKeyIsChannelZeroAsItArrivedBeforeTheInputGain)
{
    // The same engine threshold both ways: the input gain lowers it by its own amount.
    // With the key taken before the input gain both compress alike; were it taken after,
    // the quieter one would compress less.
    const auto input = stereoOf (sineSignal (1, 22050, rate, 1000.0, 0.5f), sineSignal (1, 22050, rate, 700.0, 0.2f));

    // The oversampling parameter is an exponent: 2 makes the key path up-sample each block by 1 <<
    // 2 = 4, as the counting test below checks.
    for (int exponent : { 0, 2 })
    {
        for (int channels : { 1, 2 })
        {
            SCOPED_TRACE (testing::Message() << channels << " channel(s), oversampling " << exponent);

            // The two hosts differ only in input gain and threshold, which are set just below.
            TestHost quieter (channels, rate), plain (channels, rate);

            for (auto* host : { &quieter, &plain })
            {
                host->setParameter (ParameterIds::sideChain, 1.0f);
                host->setParameter (ParameterIds::ratio, 3.0f);
                host->setParameter (ParameterIds::oversampling, (float) exponent);
            }

            // Quieter: input -6 dB at threshold 0; plain: no input gain at threshold -6. Both end
            // at the same engine threshold relative to the key.
            quieter.setParameter (ParameterIds::inputGain, -6.0f);
            quieter.setParameter (ParameterIds::threshold, 0.0f);
            plain.setParameter (ParameterIds::threshold, -6.0f);

            int differentGains = 0;
            double worst = 0.0;

            // Blocks are fed by hand so that the gains can be compared after each one; the last
            // block is 22050 - 43 * 512 = 34 samples.
            for (int start = 0; start < input.getNumSamples(); start += 512)
            {
                const auto length = juce::jmin (512, input.getNumSamples() - start);
                juce::AudioBuffer<float> a (channels, length), b (channels, length);

                for (int channel = 0; channel < channels; ++channel)
                {
                    // With one channel only channel 0, the 1000 Hz sine, is copied, so the key is
                    // the same in both layouts.
                    a.copyFrom (channel, 0, input, channel, start, length);
                    b.copyFrom (channel, 0, input, channel, start, length);
                }

                quieter.processBlock (a);
                plain.processBlock (b);

                // Compared bit for bit: any block where the two engines disagree at all counts.
                differentGains += EngineProbe::engineOf (quieter.getProcessor()).getGainDb() != EngineProbe::engineOf (plain.getProcessor()).getGainDb() ? 1 : 0;

                // The first 4096 samples are skipped. Plain's output scaled by 0.50118723, which
                // is -6 dB, should then match quieter's output.
                if (start >= 4096)
                    for (int channel = 0; channel < channels; ++channel)
                        for (int i = 0; i < length; ++i)
                            worst = std::max (worst, (double) std::abs (a.getSample (channel, i) - b.getSample (channel, i) * 0.50118723f));
            }

            EXPECT_EQ (differentGains, 0);
            // Guards against a test that passes without compressing: plain must have cut more than
            // 5 dB.
            EXPECT_LT (EngineProbe::engineOf (plain.getProcessor()).getGainDb(), -5.0f);

            // The engine's detector high-pass rounds differently at another level; no more than that.
            EXPECT_LT (worst, 1.0e-3);
        }
    }
}

TEST (SignalChainKey, OnlyChannelZeroServesAsTheKey)
{
    const auto loud = sineSignal (1, 22050, rate, 1000.0, 0.7f);
    const auto silent = constantSignal (1, 22050, 0.0f);

    auto gainWith = [&] (const juce::AudioBuffer<float>& input) {
        TestHost host;
        host.setParameter (ParameterIds::sideChain, 1.0f);
        host.setParameter (ParameterIds::threshold, 10.0f);
        return gainAfter (host, input);
    };

    // A silent channel 0 leaves the gain at exactly 0 dB however loud channel 1 is; swapped, it
    // cuts more than 6 dB.
    EXPECT_EQ (gainWith (stereoOf (silent, loud)), 0.0f);
    EXPECT_LT (gainWith (stereoOf (loud, silent)), -6.0f);
}

TEST (SignalChainKey, TheKeyIsHighPassedBeforeItReachesTheDetector)
{
    struct Row
    {
        double frequency;
        bool compresses;
    };

    // 10 Hz lies below the 30 Hz key high-pass and must not compress; 1000 Hz lies above it and
    // must.
    for (const auto& row : { Row { 10.0, false }, Row { 1000.0, true } })
    {
        SCOPED_TRACE (row.frequency);
        TestHost host;
        host.setParameter (ParameterIds::sideChain, 1.0f);
        host.setParameter (ParameterIds::freq, 1.0f); // 30 Hz
        host.setParameter (ParameterIds::threshold, 10.0f);

        // Channel 1 carries only a small constant, so any compression must come from the tone on
        // channel 0.
        const auto gain = gainAfter (host, stereoOf (sineSignal (1, 44100, rate, row.frequency, 0.5f), constantSignal (1, 44100, 0.01f)));

        if (row.compresses)
            EXPECT_LT (gain, -10.0f);
        else
            EXPECT_GT (gain, -0.5f);
    }
}

TEST (SignalChainKey, TheFreqStepsKeyGainScalesOnlyTheKey)
{
    // A key at -23 dB RMS: three times it crosses the -20 dB threshold, a tenth of it does not.
    const auto input = stereoOf (sineSignal (1, 22050, rate, 1000.0, 0.1f), sineSignal (1, 22050, rate, 440.0, 0.05f));

    // Returns the rendered audio and hands back the engine's final gain through the reference.
    auto renderWith = [&] (float freqStep, float& gainDb) {
        TestHost host;
        host.setParameter (ParameterIds::sideChain, 1.0f);
        host.setParameter (ParameterIds::threshold, 10.0f);
        host.setParameter (ParameterIds::freq, freqStep);
        auto output = host.render (input, 512);
        gainDb = EngineProbe::engineOf (host.getProcessor()).getGainDb();
        return output;
    };

    float timesThree = 0.0f, aTenth = 0.0f;
    renderWith (1.0f, timesThree);
    // Only the step-5 render is kept, for the level check that follows the gain checks.
    const auto output = renderWith (5.0f, aTenth);

    EXPECT_LT (timesThree, -3.0f);
    EXPECT_EQ (aTenth, 0.0f);

    // Without any gain change the audio leaves at the engine's +1 dB, never three times louder.
    EXPECT_NEAR (rmsOf (output, 1, 11025, 11025) / rmsOf (input, 1, 11025, 11025), 1.1220185, 0.01);
}

// The side chain is never switched on here, so freq only reaches the bell through lift.
TEST (SignalChainKey, WithTheKeyOffFreqMovesOnlyTheBell)
{
    juce::AudioBuffer<float> input (2, 16384);

    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        // The sine arguments are in radians per sample: two tones on channel 0, one on channel 1.
        input.setSample (0, i, 0.6f * std::sin ((float) i * 0.01f) + 0.3f * std::sin ((float) i * 0.37f));
        input.setSample (1, i, 0.5f * std::sin ((float) i * 0.023f));
    }

    auto renderWith = [&] (float freqStep, float lift) {
        TestHost host;
        host.setParameter (ParameterIds::threshold, 14.0f);
        host.setParameter (ParameterIds::ratio, 2.0f);
        host.setParameter (ParameterIds::freq, freqStep);
        host.setParameter (ParameterIds::lift, lift);
        return host.render (input, 512);
    };

    // A flat bell: the ladder filter and the key gain leave no trace.
    const auto first = renderWith (1.0f, 1.0f);

    for (float step : { 2.0f, 3.0f, 4.0f, 5.0f })
    {
        SCOPED_TRACE (step);
        EXPECT_EQ (countDifferences (renderWith (step, 1.0f), first), 0);
        // With lift 2 the bell is audible, so every other step must differ from step 1.
        EXPECT_GT (countDifferences (renderWith (step, 2.0f), renderWith (1.0f, 2.0f)), 0);
    }
}

TEST (SignalChainKey, LiftRaisesTheRowsBellFrequencyBySixDecibelsAtMost)
{
    struct Row
    {
        float freqStep;
        double frequency, expectedGain;
    };

    // Lift 2 against lift 1 should double the level (+6 dB) at each step's frequency; 5000 Hz at
    // step 5 should stay at 1.
    const Row rows[] = {
        { 1, 40.0, 2.0 }, { 2, 60.0, 2.0 }, { 3, 80.0, 2.0 }, { 4, 100.0, 2.0 }, { 5, 150.0, 2.0 }, { 5, 5000.0, 1.0 }, // far from the narrowest bell: untouched
    };

    // Three seconds of signal; only the last second is measured, after the filters have settled.
    constexpr int length = 3 * 44100;

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << "Freq " << row.freqStep << " at " << row.frequency << " Hz");
        const auto input = sineSignal (2, length, rate, row.frequency, 0.05f);

        auto levelWith = [&] (float lift) {
            TestHost host;
            host.setParameter (ParameterIds::freq, row.freqStep);
            host.setParameter (ParameterIds::lift, lift);
            return rmsOf (host.render (input, 1024), 0, length - 44100, 44100);
        };

        // The tolerance is 1% of the expected ratio.
        EXPECT_NEAR (levelWith (2.0f) / levelWith (1.0f), row.expectedGain, 0.01 * row.expectedGain);
    }
}

TEST (SignalChainSoftClip, FollowsTheArctangentCurve)
{
    struct Row
    {
        float input, expected;
    };

    // Each row matches (4 / pi) * atan(x); for example, atan(1) = pi / 4 gives 1. The outputs for
    // 0.5 and 2 sum to 2, and small inputs have a slope of 4 / pi.
    const Row rows[] = {
        { 1.0f, 1.0f }, { -1.0f, -1.0f }, { 0.5f, 0.5903344f }, { 2.0f, 1.4096656f }, { 0.0f, 0.0f }, { 1.0e-4f, 1.2732395e-4f }, // 4 / pi near silence, about +2.1 dB
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.input);
        // A relative 2e-7 tolerance for values of magnitude 1 and above, with a tiny absolute
        // floor for the near-silent row.
        EXPECT_NEAR (SignalChain::softClip (row.input), row.expected, 2.0e-7f * std::max (1.0f, std::abs (row.expected)) + 1.0e-11f);
    }

    // Inputs up to near the float maximum must stay within the curve's bound of ±2.
    for (float huge : { 1.0e3f, 1.0e12f, 3.0e38f })
    {
        EXPECT_LE (SignalChain::softClip (huge), 2.0f);
        EXPECT_GE (SignalChain::softClip (-huge), -2.0f);
    }
}

TEST (SignalChainSoftClip, KeepsEvenAVeryHotInputWithinTwo)
{
    // A ±1 square wave that flips every 50 samples.
    auto square = constantSignal (2, 22050, 1.0f);

    for (int i = 0; i < square.getNumSamples(); ++i)
        if ((i / 50) % 2 == 1)
            for (int channel = 0; channel < 2; ++channel)
                square.setSample (channel, i, -1.0f);

    auto peakWith = [&] (bool clip) {
        TestHost host;
        // +24 dB drives the square far above 2, so the limit can only come from the soft clip.
        host.setParameter (ParameterIds::inputGain, 24.0f);
        host.setParameter (ParameterIds::transX, clip ? 1.0f : 0.0f);
        const auto output = host.render (square, 512);
        return output.getMagnitude (0, output.getNumSamples());
    };

    // Both checks are needed: the peak stays within 2 with transX at 1 and exceeds 2 with it at 0.
    EXPECT_LE (peakWith (true), 2.0f);
    EXPECT_GT (peakWith (false), 2.0f);
}

TEST (SignalChainKey, TheKeyPathWorksExactlyEachBlocksSamplesInEveryBlockWhateverHappens)
{
    // Counted, not timed: a block that worked more than its own samples would be paying for
    // another's (a catch-up or a replay), one that worked fewer would leave work for later.
    struct Row
    {
        const char* label;
        int channels;
        double sampleRate;
        std::vector<int> blockLengths; // cycled through
        int numBlocks;
        std::function<void (TestHost&, int block)> events;
    };

    const Row rows[] = {
        { "SideChain switched on and off", 2, 48000.0, { 512 }, 200, [] (TestHost& host, int block) { host.setParameter (ParameterIds::sideChain, (float) ((block / 7) % 2)); } },
        { "Freq from 1 to 4 and to 5, SideChain off", 2, 48000.0, { 64 }, 3000, [] (TestHost& host, int block) {
             // The step changes every 150 blocks, cycling through jumps to 4 and to 5 and back.
             const float steps[] = { 1, 4, 1, 5, 4, 5 };
             host.setParameter (ParameterIds::freq, steps[(block / 150) % 6]);
         } },
        { "the factor changing, SideChain off and on", 1, 44100.0, { 7 }, 20000, [] (TestHost& host, int block) {
             // The exponent cycles through 0 to 3 every 900 blocks; the side chain toggles every
             // 2100 blocks.
             host.setParameter (ParameterIds::oversampling, (float) ((block / 900) % 4));
             host.setParameter (ParameterIds::sideChain, (float) ((block / 2100) % 2));
         } },
        { "the first two seconds of a fresh instance", 2, 96000.0, { 512 }, 380, nullptr },
        { "blocks of 1, 3, 7 and 512", 2, 192000.0, { 1, 3, 7, 512, 3, 1 }, 3000, [] (TestHost& host, int block) {
             host.setParameter (ParameterIds::oversampling, (float) ((block / 500) % 4));
             host.setParameter (ParameterIds::freq, (float) (1 + (block / 300) % 5));
         } },
        { "released and prepared again", 2, 48000.0, { 512 }, 120, [] (TestHost& host, int block) {
             // Blocks 20 to 29 of each cycle run on a released host; at 30 it is released again
             // and prepared for 512.
             if (block % 40 == 20)
                 host.release();
             if (block % 40 == 30)
             {
                 host.release();
                 host.prepare (512);
             }
             host.setParameter (ParameterIds::oversampling, (float) ((block / 30) % 4));
         } },
        { "blocks longer than prepared, handed over whole", 2, 48000.0, { 2048, 5120, 700 }, 60, [] (TestHost& host, int block) {
             // The host no longer prepares ahead for longer blocks, so 2048 and 5120 samples reach
             // the processor whole.
             host.setPreparesForLongerBlocks (false);
             host.setParameter (ParameterIds::oversampling, (float) (block % 4));
             host.setParameter (ParameterIds::sideChain, (float) ((block / 2) % 2));
         } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.label);
        TestHost host (row.channels, row.sampleRate);
        auto& processor = host.getProcessor();
        // 5120 samples, the longest block length used, so each copy stays within the programme.
        const auto programme = sineSignal (row.channels, 5120, row.sampleRate, 90.0, 0.6f);
        int wrongBlocks = 0;

        for (int block = 0; block < row.numBlocks; ++block)
        {
            if (row.events != nullptr)
                row.events (host, block);

            const auto length = row.blockLengths[(size_t) block % row.blockLengths.size()];
            // Read after the events and before processing, so it is the exponent in force for this
            // block.
            const auto exponent = (int) host.getParameterValue (ParameterIds::oversampling);
            juce::AudioBuffer<float> audio (row.channels, length);

            for (int channel = 0; channel < row.channels; ++channel)
                audio.copyFrom (channel, 0, programme, channel, 0, length);

            const auto before = EngineProbe::keyPathWorkOf (processor);
            host.processBlock (audio);
            const auto after = EngineProbe::keyPathWorkOf (processor);

            // Exact means the filter worked the block's own samples and the up-sampler worked
            // length << exponent of them. For example, 7 samples at exponent 2 gives 28, and
            // exponent 0 gives none.
            const auto exact = after.filtered - before.filtered == length
                               && after.upsampled - before.upsampled == (exponent > 0 ? (int64_t) length << exponent : 0);

            // Only the first wrong block is described; the count still takes in every wrong block.
            if (! exact && wrongBlocks++ == 0)
                ADD_FAILURE() << "block " << block << " of " << length << " samples: filtered " << after.filtered - before.filtered << ", up-sampled "
                              << after.upsampled - before.upsampled;
        }

        EXPECT_EQ (wrongBlocks, 0);
    }
}
