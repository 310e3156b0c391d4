/*
 * Runs the plugin's processor in a test host and a ReferenceChain side by side over the same
 * input, block by block, and requires bit-identical audio, latency, VU needle and meter values,
 * plus equal compressor gain at the end. Each Scenario gives channels, rate, cycled block lengths
 * and an automation callback. The callback is called once with -1 before playback and then before
 * every block. A scenario can also ask for release or a new prepare before chosen blocks, or have
 * longer blocks handed over whole. expectSameAsReference keeps the reference prepared for the same
 * block size as the host, slicing blocks where the host does not prepare again.
 */
#include <gtest/gtest.h>

#include "ParameterIds.h"
#include "ReferenceChain.h"
#include "support/EngineProbe.h"
#include "support/StereoSignals.h"
#include "support/TestHost.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

using namespace veltraxon::test;

namespace
{
/** Changes parameters before a given block, as automation would. */
using Automation = std::function<void (TestHost&, int blockIndex)>;

/** The input of a scenario: channels, samples and rate in, the whole signal out. */
using Signal = std::function<juce::AudioBuffer<float> (int channels, int numSamples, double sampleRate)>;

// One run of the comparison; the tests fill it by aggregate initialisation in field order, so a
// scenario that sets a later field must also list every field before it.
struct Scenario
{
    const char* label;
    int channels;
    double sampleRate;
    std::vector<int> blockLengths; // cycled through until the signal ends
    Automation automation;
    int numSamples = 30000;
    std::vector<int> preparedAgainBefore {}; // blocks before which the host prepares again
    Signal signal = nullptr;                 // the varied programme when none
    bool hostPreparesForLongerBlocks = true; // else longer blocks go to the processor whole
    std::vector<int> releasedBefore {};      // blocks before which the host releases the instance
};

// Builds the default input from makeVariedSignal with the fixed seed 777u, so equal length and
// rate always give the same programme; a mono scenario gets only the left signal.
juce::AudioBuffer<float> makeProgramme (int channels, int numSamples, double sampleRate)
{
    const auto signal = makeVariedSignal (numSamples, (float) sampleRate, 777u);
    juce::AudioBuffer<float> buffer (channels, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        buffer.setSample (0, i, signal.left[(size_t) i]);

        if (channels > 1)
            buffer.setSample (1, i, signal.right[(size_t) i]);
    }

    return buffer;
}

// Applies the pairs in the order listed, one setParameter call each.
void set (TestHost& host, std::initializer_list<std::pair<const char*, float>> values)
{
    for (const auto& [id, value] : values)
        host.setParameter (id, value);
}

/** Runs the scenario through the processor in the test host and through the reference, block by block. */
void expectSameAsReference (const Scenario& scenario)
{
    // Tags every failure inside this run with the scenario's label.
    SCOPED_TRACE (scenario.label);

    TestHost host (scenario.channels, scenario.sampleRate);
    ReferenceChain reference (scenario.channels);

    // Settings chosen at -1 are in place before playback, so the prepare below sees them.
    if (scenario.automation)
        scenario.automation (host, -1);

    // The host prepared the processor on its construction, with the parameters as they were then.
    reference.prepare (scenario.sampleRate, TestHost::initialBlockSize, 0.0f);
    // The block size host and reference are both prepared for; it is also the slice length used
    // for the reference.
    int referencePrepared = TestHost::initialBlockSize;

    if (scenario.automation)
    {
        // Prepares the host again so parameters set at -1, such as oversampling, take effect in
        // the prepare, and the reference follows with the oversampling read back from the host.
        host.prepare();
        reference.prepare (scenario.sampleRate, TestHost::initialBlockSize, ChainSettings::readFrom (host).oversampling);
    }

    // When false, the host passes a block longer than prepared to the processor whole, and the
    // reference then works through it in prepared slices.
    host.setPreparesForLongerBlocks (scenario.hostPreparesForLongerBlocks);
    // The whole input is built once; each block copies its stretch from it.
    const auto input = scenario.signal != nullptr ? scenario.signal (scenario.channels, scenario.numSamples, scenario.sampleRate)
                                                  : makeProgramme (scenario.channels, scenario.numSamples, scenario.sampleRate);
    auto& processor = host.getProcessor();

    int blockIndex = 0, mismatchedBlocks = 0;

    // blockIndex advances every pass and start advances by the block's length at the bottom, so
    // the loop ends once every sample has been used.
    for (int start = 0; start < scenario.numSamples; ++blockIndex)
    {
        // Lengths cycle by block index and are clipped to what remains: with { 480, 17, 1024, 333
        // }, block 5 is 17 samples long, and the final block of 30000 samples takes only the
        // leftover.
        const auto length = juce::jmin (scenario.blockLengths[(size_t) blockIndex % scenario.blockLengths.size()], scenario.numSamples - start);

        // Automation runs before any release or prepare, so a prepare for this block already sees
        // this block's parameters.
        if (scenario.automation)
            scenario.automation (host, blockIndex);

        // True when this block's index is listed in the given schedule.
        auto before = [blockIndex] (const std::vector<int>& blocks) { return std::find (blocks.begin(), blocks.end(), blockIndex) != blocks.end(); };

        // Release comes before prepare, so a block listed in both schedules, such as block 60 in
        // the released-during-playback scenario, is released and then prepared.
        if (before (scenario.releasedBefore))
        {
            host.release();
            reference.release();
        }

        if (before (scenario.preparedAgainBefore))
        {
            // Both sides are prepared again at the same size, the one most recently in use.
            host.prepare (referencePrepared);
            reference.prepare (scenario.sampleRate, referencePrepared, ChainSettings::readFrom (host).oversampling);
        }

        // Two identical copies of the block: one for the processor, one for the reference.
        juce::AudioBuffer<float> ours (scenario.channels, length), theirs (scenario.channels, length);

        for (int channel = 0; channel < scenario.channels; ++channel)
        {
            ours.copyFrom (channel, 0, input, channel, start, length);
            theirs.copyFrom (channel, 0, input, channel, start, length);
        }

        // Mirrors the host's own prepare for a longer block, and records the new size so that this
        // block and later ones go to the reference in one piece.
        if (length > referencePrepared && scenario.hostPreparesForLongerBlocks)
        {
            referencePrepared = length;
            reference.prepare (scenario.sampleRate, length, ChainSettings::readFrom (host).oversampling);
        }

        // The host decides here whether to prepare again or hand the block over whole, as set up
        // by setPreparesForLongerBlocks.
        host.processBlock (ours);

        // A block longer than prepared goes through in prepared slices.
        for (int sliceStart = 0; sliceStart < length; sliceStart += referencePrepared)
        {
            // The slice refers to theirs' own channel data from sliceStart, so the reference
            // writes its output straight into theirs.
            juce::AudioBuffer<float> slice (theirs.getArrayOfWritePointers(), scenario.channels, sliceStart, juce::jmin (referencePrepared, length - sliceStart));
            // Settings are read from the host for each slice, the same values for every slice of
            // one block.
            reference.process (slice, ChainSettings::readFrom (host));
        }

        // Every bit, down to the sign of a zero.
        bool same = processor.getLatencySamples() == reference.latency
                    && processor.vuNeedlePosition.load() == reference.needle
                    && processor.meterLevels1[0][1].load() == reference.meter[0]
                    && processor.meterLevels1[1][1].load() == reference.meter[1];

        // Sample by sample with memcmp, so only equal bit patterns pass; once same is false the
        // comparison short-circuits.
        for (int channel = 0; channel < scenario.channels; ++channel)
            for (int i = 0; i < length; ++i)
                same = same && std::memcmp (ours.getReadPointer (channel) + i, theirs.getReadPointer (channel) + i, sizeof (float)) == 0;

        // Only the first mismatched block is reported in detail; later ones are just counted.
        if (! same && mismatchedBlocks++ == 0)
            ADD_FAILURE() << "first difference in block " << blockIndex << " (samples " << start << " to " << start + length << ")";

        start += length;
    }

    // The count makes a run with several bad blocks report them all as one number.
    EXPECT_EQ (mismatchedBlocks, 0);
    // The compressor's gain after the last block must match too; EngineProbe reaches the
    // processor's engine.
    EXPECT_EQ (EngineProbe::engineOf (processor).getGainDb(), reference.compressor.getGainDb());
}
} // namespace

// Fixed or briefly moving settings: plain defaults, set-once configurations, oversampling
// switching, Lift toggling and mid-run prepares.
TEST (SignalChain, SoundsExactlyLikeTheChainWrittenOutStepByStep)
{
    const Scenario scenarios[] = {
        { "defaults, stereo, 44.1 kHz, blocks of 512", 2, 44100.0, { 512 }, nullptr },
        { "defaults, mono, 48 kHz, uneven blocks", 1, 48000.0, { 480, 17, 1024, 333 }, nullptr },
        { "key from the filtered copy, soft clip, automatic release and makeup, stereo", 2, 48000.0, { 480 }, [] (TestHost& host, int block) {
             // Set before playback only; from block 0 on nothing changes.
             if (block == -1)
                 set (host, { { ParameterIds::sideChain, 1 }, { ParameterIds::freq, 1 }, { ParameterIds::threshold, 20 }, { ParameterIds::ratio, 2 }, { ParameterIds::attack, 3 }, { ParameterIds::release, 6 }, { ParameterIds::transX, 1 }, { ParameterIds::lift, 1.7f }, { ParameterIds::wetDry, 30 }, { ParameterIds::inputGain, 6 }, { ParameterIds::makeupGain, -3 }, { ParameterIds::autoGain, 1 } });
         } },
        { "key from the filtered copy at 4x, mono", 1, 44100.0, { 256 }, [] (TestHost& host, int block) {
             if (block == -1)
                 set (host, { { ParameterIds::sideChain, 1 }, { ParameterIds::freq, 2 }, { ParameterIds::threshold, 15 }, { ParameterIds::ratio, 3 }, { ParameterIds::oversampling, 2 }, { ParameterIds::transX, 1 } });
         } },
        { "oversampling switched during playback, with the knobs moving", 2, 44100.0, { 441, 1024 }, [] (TestHost& host, int block) {
             // Oversampling by block % 15: block 17 uses schedule[2], so factor 2.
             const float schedule[] = { 0, 0, 2, 2, 2, 0, 0, 2, 3, 1, 1, 0, 3, 3, 2 };
             if (block >= 0)
                 host.setParameter (ParameterIds::oversampling, schedule[block % 15]);
             // Changes at blocks 3, 6 and 9 stay in force afterwards, so later blocks combine them
             // with the moving factor.
             if (block == 3)
                 set (host, { { ParameterIds::freq, 4 }, { ParameterIds::lift, 2 }, { ParameterIds::wetDry, 50 }, { ParameterIds::threshold, 12 }, { ParameterIds::ratio, 4 } });
             if (block == 6)
                 set (host, { { ParameterIds::sideChain, 1 }, { ParameterIds::freq, 5 }, { ParameterIds::attack, 6 }, { ParameterIds::release, 5 }, { ParameterIds::autoGain, 1 } });
             if (block == 9)
                 set (host, { { ParameterIds::inputGain, -12 }, { ParameterIds::makeupGain, 9 }, { ParameterIds::freq, 3 }, { ParameterIds::transX, 1 }, { ParameterIds::wetDry, 100 } });
         } },
        { "8x at 96 kHz with automatic makeup at ratio step 1", 2, 96000.0, { 256 }, [] (TestHost& host, int block) {
             if (block == -1)
                 set (host, { { ParameterIds::oversampling, 3 }, { ParameterIds::autoGain, 1 }, { ParameterIds::threshold, 18 }, { ParameterIds::inputGain, 3 }, { ParameterIds::wetDry, 12.5f } });
         } },
        { "blocks of one sample at 2x", 2, 44100.0, { 1 }, [] (TestHost& host, int block) {
             // One-sample blocks; numSamples is cut to 3000, which makes 3000 blocks.
             if (block == -1)
                 set (host, { { ParameterIds::oversampling, 1 }, { ParameterIds::threshold, 10 }, { ParameterIds::ratio, 2 }, { ParameterIds::sideChain, 1 } });
         },
          3000 },
        { "Lift switched on and back to flat, with and without oversampling", 2, 48000.0, { 480 }, [] (TestHost& host, int block) {
             // Block 30 gets lift[6] = 1, oversampling 2 (block is past 24) and freq 1 + (30 / 12)
             // % 5 = 3.
             const float lift[] = { 1, 1, 1.8f, 1.8f, 1, 1, 1, 2, 1, 1, 1, 1 };
             if (block >= 0)
             {
                 host.setParameter (ParameterIds::lift, lift[block % 12]);
                 host.setParameter (ParameterIds::oversampling, block < 24 ? 0.0f : 2.0f);
                 host.setParameter (ParameterIds::freq, (float) (1 + (block / 12) % 5));
             }
         },
          48000 },
        { "a longer block makes the host prepare again on the audio thread", 2, 44100.0, { 1024, 1024, 3000, 700, 4100 }, [] (TestHost& host, int block) {
             if (block == -1)
                 set (host, { { ParameterIds::oversampling, 2 }, { ParameterIds::threshold, 14 }, { ParameterIds::ratio, 3 }, { ParameterIds::wetDry, 40 } });
         } },
    };

    // Each scenario runs on its own host and reference.
    for (const auto& scenario : scenarios)
        expectSameAsReference (scenario);
}

// Everything moving at once, long key silences, key switching, and repeated prepares while
// playing.
TEST (SignalChain, SoundsExactlyLikeTheChainWrittenOutStepByStepWhileEverythingMoves)
{
    // Every knob moves every block, each on its own cycle, over its whole range.
    auto everyKnob = [] (TestHost& host, int block) {
        // Nothing is set before playback; the first changes arrive with block 0.
        if (block < 0)
            return;

        // A ramp from low at phase 0 to high at period - 1, then wrapping: for period 7 and block
        // 10 the phase is 3 / 6, giving 50 for wetDry.
        auto cycle = [block] (int period, float low, float high) {
            const auto phase = (float) (block % period) / (float) (period - 1);
            return low + (high - low) * phase;
        };

        // Stepped knobs change on their own divisors: ratio 1 to 4 every block, oversampling 0 to
        // 3 every six blocks.
        set (host, { { ParameterIds::wetDry, cycle (7, 0.0f, 100.0f) }, { ParameterIds::inputGain, cycle (5, -24.0f, 18.0f) }, { ParameterIds::threshold, cycle (11, -10.0f, 24.0f) }, { ParameterIds::ratio, (float) (1 + block % 4) }, { ParameterIds::attack, (float) (1 + (block / 2) % 6) }, { ParameterIds::release, (float) (1 + (block / 3) % 6) }, { ParameterIds::makeupGain, cycle (9, -12.0f, 12.0f) }, { ParameterIds::freq, (float) (1 + (block / 4) % 5) }, { ParameterIds::lift, cycle (6, 1.0f, 2.0f) }, { ParameterIds::autoGain, (float) ((block / 5) % 2) }, { ParameterIds::sideChain, (float) ((block / 3) % 2) }, { ParameterIds::transX, (float) ((block / 7) % 2) }, { ParameterIds::oversampling, (float) ((block / 6) % 4) } });
    };

    // SideChain off for longer than the key path keeps (about a second), the Freq and the
    // factor changing meanwhile, then on.
    auto longSilenceOfTheKey = [] (TestHost& host, int block) {
        if (block == -1)
            set (host, { { ParameterIds::sideChain, 1 }, { ParameterIds::threshold, 18 }, { ParameterIds::ratio, 3 }, { ParameterIds::oversampling, 1 } });
        // With 512-sample blocks at 44.1 kHz, blocks 10 to 250 keep SideChain off for 122880
        // samples, about 2.8 s.
        if (block == 10)
            host.setParameter (ParameterIds::sideChain, 0);
        if (block == 60)
            host.setParameter (ParameterIds::freq, 3);
        if (block == 120)
            set (host, { { ParameterIds::freq, 2 }, { ParameterIds::oversampling, 2 } });
        if (block == 250)
            host.setParameter (ParameterIds::sideChain, 1);
        // A short gap of five blocks, with the factor back at 0, before SideChain returns.
        if (block == 270)
            set (host, { { ParameterIds::sideChain, 0 }, { ParameterIds::oversampling, 0 } });
        if (block == 275)
            host.setParameter (ParameterIds::sideChain, 1);
    };

    // SideChain switched at every factor, at the fully resonant step too.
    auto keySwitching = [] (TestHost& host, int block) {
        if (block == -1)
            set (host, { { ParameterIds::threshold, 20 }, { ParameterIds::ratio, 2 }, { ParameterIds::release, 6 } });
        if (block >= 0)
        {
            // SideChain toggles every 9 blocks and the factor every 23, so they change out of
            // step.
            host.setParameter (ParameterIds::sideChain, (float) ((block / 9) % 2));
            host.setParameter (ParameterIds::oversampling, (float) ((block / 23) % 4));
            // Freq holds at 5 for 40 blocks, then steps among 1 to 4 every 17 blocks: block 45
            // gives 1 + (45 / 17) % 4 = 3.
            host.setParameter (ParameterIds::freq, (block / 40) % 2 == 0 ? 5.0f : (float) (1 + (block / 17) % 4));
        }
    };

    const Scenario scenarios[] = {
        { "every knob automated, stereo, blocks of 512", 2, 48000.0, { 512 }, everyKnob, 80000 },
        { "every knob automated, mono, blocks of 7", 1, 44100.0, { 7 }, everyKnob, 12000 },
        { "every factor in turn, stereo, blocks of 1", 2, 48000.0, { 1 }, [] (TestHost& host, int block) {
             // With one-sample blocks the factor changes every 500 samples and SideChain every
             // 1300; 8000 samples cover all four factors four times.
             if (block >= 0)
                 set (host, { { ParameterIds::oversampling, (float) ((block / 500) % 4) }, { ParameterIds::sideChain, (float) ((block / 1300) % 2) }, { ParameterIds::threshold, 16 } });
         },
          8000 },
        { "SideChain off for longer than the key path keeps, stereo", 2, 44100.0, { 512 }, longSilenceOfTheKey, 512 * 300 },
        { "SideChain off for longer than the key path keeps, mono, 96 kHz", 1, 96000.0, { 512 }, longSilenceOfTheKey, 512 * 300 },
        { "SideChain switched at every factor and at full resonance, stereo, uneven blocks", 2, 48000.0, { 480, 7, 512, 1 }, keySwitching, 150000 },
        { "SideChain switched, mono, blocks of 4096 (prepared again for them)", 1, 48000.0, { 4096 }, keySwitching, 4096 * 40 },
        { "prepared again during playback, with the key resting", 2, 48000.0, { 512, 300 }, [] (TestHost& host, int block) {
             if (block == -1)
                 set (host, { { ParameterIds::oversampling, 3 }, { ParameterIds::threshold, 14 }, { ParameterIds::freq, 2 } });
             // SideChain is off for blocks 0 to 29 and on for 30 to 59, so the prepare before
             // block 15 comes with the key off, those before 45, 100 and 101 with it on.
             if (block >= 0)
                 host.setParameter (ParameterIds::sideChain, (float) ((block / 30) % 2));
         },
          150000,
          { 15, 45, 100, 101 } },
    };

    // Each scenario runs on its own host and reference.
    for (const auto& scenario : scenarios)
        expectSameAsReference (scenario);
}

namespace
{
/** A steady tone over a small DC offset: a ladder started cold would settle elsewhere. */
juce::AudioBuffer<float> toneOverAnOffset (int channels, int numSamples, double sampleRate)
{
    // Each channel carries the same 150 Hz sine of amplitude 0.3 over a constant 0.002.
    juce::AudioBuffer<float> buffer (channels, numSamples);

    for (int channel = 0; channel < channels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (channel, i, 0.002f + 0.3f * (float) std::sin (juce::MathConstants<double>::twoPi * 150.0 * i / sampleRate));

    return buffer;
}
} // namespace

// Key changes: long steady stretches before SideChain turns on, Freq and factor moving while it is
// off, releases, and long blocks handed over whole.
TEST (SignalChain, SoundsExactlyLikeTheChainWrittenOutStepByStepThroughEveryChangeOfTheKey)
{
    // SideChain off for long steady stretches, then on: the key must be the warm one.
    auto offThenOn = [] (int onBlock) {
        // Returns automation that keeps SideChain off before onBlock and on from it.
        return [onBlock] (TestHost& host, int block) {
            if (block == -1)
                set (host, { { ParameterIds::freq, 2 }, { ParameterIds::threshold, 20 }, { ParameterIds::ratio, 3 } });
            if (block >= 0)
                host.setParameter (ParameterIds::sideChain, block >= onBlock ? 1.0f : 0.0f);
        };
    };

    // While SideChain is off: the factor changes, Freq glides from step to step and reaches 5.
    auto changesWhileOff = [] (TestHost& host, int block) {
        if (block == -1)
            set (host, { { ParameterIds::threshold, 18 }, { ParameterIds::ratio, 2 } });
        if (block >= 0)
        {
            // Freq steps through this table every 20 blocks, reaching 5 at table entries 3 and 4.
            const float freq[] = { 1, 4, 4, 5, 5, 2, 3, 3 };
            host.setParameter (ParameterIds::freq, freq[(block / 20) % 8]);
            host.setParameter (ParameterIds::oversampling, (float) ((block / 45) % 4));
            // SideChain is on only in the third of each three 70-block stretches, blocks 140 to
            // 209, 350 to 419 and so on.
            host.setParameter (ParameterIds::sideChain, (block / 70) % 3 == 2 ? 1.0f : 0.0f);
        }
    };

    // Freq under automation, a step every few blocks, with SideChain coming and going.
    auto freqAutomation = [] (TestHost& host, int block) {
        if (block >= 0)
        {
            // Freq moves every 3 blocks, SideChain every 50; threshold is set again on every block
            // to the same value.
            host.setParameter (ParameterIds::freq, (float) (1 + (block / 3) % 5));
            host.setParameter (ParameterIds::sideChain, (float) ((block / 50) % 2));
            host.setParameter (ParameterIds::threshold, 16);
        }
    };

    // Long blocks that the host hands over whole: every factor, with SideChain, Freq and the
    // factor switching from one long block to the next.
    auto longBlocks = [] (TestHost& host, int block) {
        if (block >= 0)
        {
            // Each long block has a different factor, and Lift steps 1, 1.25, 1.5, 1.75, 2 across
            // blocks.
            host.setParameter (ParameterIds::oversampling, (float) (block % 4));
            host.setParameter (ParameterIds::sideChain, (float) ((block / 3) % 2));
            host.setParameter (ParameterIds::freq, (float) (1 + (block / 2) % 5));
            host.setParameter (ParameterIds::threshold, (float) (10 + block % 7));
            host.setParameter (ParameterIds::lift, 1.0f + (float) (block % 5) / 4.0f);
        }
    };

    // The 2.5 s labels hold up: 235 blocks of 512 at 48 kHz are 120320 samples, and 940 blocks of
    // 512 at 192 kHz are 481280. The last two scenarios pass false, so the reference stays at its
    // first prepared size and slices the long blocks.
    const Scenario scenarios[] = {
        { "a steady tone over an offset, SideChain off for 2.5 s, then on", 2, 48000.0, { 512 }, offThenOn (235), 48000 * 4, {}, toneOverAnOffset },
        { "the same in mono at 192 kHz, 8x", 1, 192000.0, { 512 }, [offThenOn] (TestHost& host, int block) {
             offThenOn (940) (host, block);
             if (block == -1)
                 host.setParameter (ParameterIds::oversampling, 3);
         },
          192000 * 3,
          {},
          toneOverAnOffset },
        { "a fresh instance playing for 2 s, SideChain never touched, then on", 2, 44100.0, { 441 }, offThenOn (200), 44100 * 3 },
        { "factor and Freq changes while SideChain is off, stereo", 2, 48000.0, { 480 }, changesWhileOff, 480 * 420 },
        { "factor and Freq changes while SideChain is off, blocks of 1, 3 and 7", 1, 48000.0, { 1, 3, 7, 3 }, changesWhileOff, 48000 },
        { "Freq automated every few blocks", 2, 96000.0, { 256 }, freqAutomation, 256 * 300 },
        { "released during playback, then prepared again", 2, 48000.0, { 512 }, changesWhileOff, 512 * 200, { 60, 121 }, nullptr, true, { 30, 60, 120 } },
        { "blocks of twice and five times the prepared length, handed over whole", 2, 48000.0, { 2048, 5120, 1024, 3000, 700 }, longBlocks, 48000 * 3, {}, nullptr, false },
        { "the same in mono", 1, 44100.0, { 5120, 2048, 333 }, longBlocks, 44100 * 2, {}, nullptr, false },
    };

    // Each scenario runs on its own host and reference.
    for (const auto& scenario : scenarios)
        expectSameAsReference (scenario);
}
