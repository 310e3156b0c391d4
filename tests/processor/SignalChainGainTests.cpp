/*
 * Tests the gain stages of the signal chain. These are the 20 ms fade-in on the first block, the
 * wet/dry mix with a dry copy delayed by the same oversampling filters, and the alignment of the
 * two paths at every factor. They also cover the engine threshold that follows from the threshold
 * knob, input gain and key, the automatic makeup gain, and how stepped knobs map onto the engine.
 * Each test renders through TestHost instances with fixed settings and compares outputs exactly or
 * against gains worked out from the knob values. throughOversampler and quietProgramme build the
 * expected signals; countDifferences counts exact mismatches.
 */
#include <gtest/gtest.h>

#include "ParameterIds.h"
#include "support/EngineProbe.h"
#include "support/Signals.h"
#include "support/TestHost.h"

#include <cmath>

using namespace veltraxon::test;

namespace
{
/** A copy of the input passed up and down through a fresh oversampler built as the plug-in builds its own. */
juce::AudioBuffer<float> throughOversampler (const juce::AudioBuffer<float>& input, int exponent, int blockSize)
{
    // The same filter type and flags the reference chain uses for its oversamplers.
    juce::dsp::Oversampling<float> oversampler ((size_t) input.getNumChannels(), (size_t) exponent,
                                                juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    oversampler.initProcessing ((size_t) blockSize);

    auto output = input;

    // Works through the input in chunks of blockSize, the last one shorter, while the filter state
    // carries across chunks as it would in a stream of blocks.
    for (int start = 0; start < output.getNumSamples(); start += blockSize)
    {
        auto block = juce::dsp::AudioBlock<float> (output).getSubBlock ((size_t) start, (size_t) juce::jmin (blockSize, output.getNumSamples() - start));
        oversampler.processSamplesUp (block);
        oversampler.processSamplesDown (block);
    }

    return output;
}

int countDifferences (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from)
{
    int differences = 0;

    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int i = from; i < a.getNumSamples(); ++i)
            differences += a.getSample (channel, i) != b.getSample (channel, i) ? 1 : 0;

    return differences;
}

/** A quiet, busy stereo programme that stays far below every threshold the tests use. */
juce::AudioBuffer<float> quietProgramme (int numSamples, double sampleRate)
{
    auto buffer = sineSignal (2, numSamples, sampleRate, 440.0, 0.01f);
    const auto overtone = sineSignal (1, numSamples, sampleRate, 1375.0, 0.004f);

    buffer.addFrom (0, 0, overtone, 0, 0, numSamples);
    // The overtone goes onto the right channel with its sign flipped, so the two channels differ.
    buffer.addFrom (1, 0, overtone, 0, 0, numSamples, -1.0f);
    return buffer;
}
} // namespace

TEST (SignalChain, TheFirstBlockFadesInOverTwentyMillisecondsButALaterPreparationStartsAtFullLevel)
{
    struct Row
    {
        double sampleRate;
        int rampSamples;
    };

    // Each ramp length is 20 ms at that rate: 882, 960 and 1920 samples.
    for (const auto& row : { Row { 44100.0, 882 }, Row { 48000.0, 960 }, Row { 96000.0, 1920 } })
    {
        SCOPED_TRACE (row.sampleRate);

        // Dry copy only: the output is the input times the dry and makeup ramps.
        TestHost host (1, row.sampleRate);
        host.setParameter (ParameterIds::wetDry, 100.0f);

        const auto output = host.render (constantSignal (1, 4096, 1.0f), 1024);
        const auto* samples = output.getReadPointer (0);

        // The ramp reaches exactly 1.0 on its last sample, and not a sample earlier.
        EXPECT_EQ (samples[row.rampSamples - 1], 1.0f);
        EXPECT_LT (samples[row.rampSamples - 2], 1.0f);
        // The dry and makeup gains both fade in from 0, so half way through each is at 0.5 and the
        // product is 0.25.
        EXPECT_NEAR (samples[row.rampSamples / 2 - 1], 0.25f, 1.0e-3f); // two ramps at half way
        // Even the first sample is already above zero.
        EXPECT_GT (samples[0], 0.0f);

        host.prepare();
        const auto afterPreparation = host.render (constantSignal (1, 512, 1.0f), 512);
        // After a fresh preparation the gains start at full level, with no fade.
        EXPECT_EQ (afterPreparation.getSample (0, 0), 1.0f);
    }
}

TEST (SignalChain, WetDryMixesTheProcessedSignalWithADryCopyDelayedLikeIt)
{
    constexpr double rate = 44100.0;
    constexpr int length = 16384, settled = 4096, blockSize = 512;

    // A loud programme, so that the processed path really differs from the dry one.
    auto input = sineSignal (2, length, rate, 220.0, 0.8f);
    // The right channel plays at half the level of the left.
    input.applyGain (1, 0, length, 0.5f);

    for (int exponent : { 0, 2 })
    {
        SCOPED_TRACE (exponent == 0 ? "oversampling off" : "4x");

        auto renderWith = [&] (float wetDry, float makeupDb) {
            TestHost host (2, rate);
            host.setParameter (ParameterIds::oversampling, (float) exponent);
            // Knob 10 with input gain 0 puts the engine threshold at -10 dB, well below the 0.8
            // sine's level.
            host.setParameter (ParameterIds::threshold, 10.0f);
            host.setParameter (ParameterIds::wetDry, wetDry);
            host.setParameter (ParameterIds::makeupGain, makeupDb);
            return host.render (input, blockSize);
        };

        const auto wet = renderWith (0.0f, 0.0f);
        const auto dry = renderWith (100.0f, 0.0f);
        const auto half = renderWith (50.0f, 0.0f);
        const auto dryLouder = renderWith (100.0f, 6.0f);

        // The dry share is the input itself, not touched by the input gain or the engine, only
        // delayed by the same oversampling filters as the processed signal.
        const auto expectedDry = exponent == 0 ? input : throughOversampler (input, exponent, blockSize);
        EXPECT_EQ (countDifferences (dry, expectedDry, settled), 0);
        // The count must exceed one channel's settled sample count, so the paths differ on more
        // samples than one channel holds.
        EXPECT_GT (countDifferences (wet, dry, settled), length - settled);

        auto halfOfEach = wet;
        halfOfEach.applyGain (0.5f);
        halfOfEach.addFrom (0, 0, dry, 0, 0, length, 0.5f);
        halfOfEach.addFrom (1, 0, dry, 1, 0, length, 0.5f);
        // The 50% mix must equal half of each rendered path bit for bit.
        EXPECT_EQ (countDifferences (half, halfOfEach, settled), 0);

        // The makeup gain comes last and acts on the dry share too.
        for (int i = settled; i < length; i += 97)
            EXPECT_NEAR (dryLouder.getSample (0, i), dry.getSample (0, i) * 1.9952623f, 1.0e-5f);
    }
}

TEST (SignalChain, TheProcessedAndDryPathsStayInStepAtEveryOversamplingFactor)
{
    constexpr double rate = 48000.0;
    constexpr int length = 8192, clickAt = 5000;
    auto clicks = constantSignal (2, length, 0.0f);
    clicks.setSample (0, clickAt, 0.5f);
    clicks.setSample (1, clickAt, 0.5f);

    for (int exponent = 0; exponent <= 3; ++exponent)
    {
        SCOPED_TRACE (exponent);

        auto peakWith = [&] (float wetDry) {
            TestHost host (2, rate);
            host.setParameter (ParameterIds::oversampling, (float) exponent);
            host.setParameter (ParameterIds::wetDry, wetDry);
            // The index of the loudest sample on channel 0.
            return peakIndexOf (host.render (clicks, 256), 0);
        };

        const auto processedPeak = peakWith (0.0f);
        const auto dryPeak = peakWith (100.0f);

        // A separate host rendered the same way, only so its latency can be read after the render.
        TestHost host (2, rate);
        host.setParameter (ParameterIds::oversampling, (float) exponent);
        host.render (clicks, 256);

        EXPECT_EQ (processedPeak, dryPeak);

        // The filters' response peaks a little after their delay at low frequencies.
        EXPECT_GE (dryPeak - clickAt, host.getLatencySamples());
        EXPECT_LE (dryPeak - clickAt, host.getLatencySamples() + 2);
    }
}

TEST (SignalChain, TheInputGainLowersTheEngineThresholdAndTheKeyLowersItTenDecibelsMore)
{
    struct Row
    {
        float thresholdKnob, inputGainDb;
        bool key;
        float expectedDb;
    };

    // Expected values are -knob - input gain, minus 10 with the key: knob 7.5 with -48 dB input
    // and the key gives -7.5 + 48 - 10 = 30.5.
    const Row rows[] = {
        { -10.0f, 0.0f, false, 10.0f },
        { -10.0f, 0.0f, true, 0.0f },
        { 24.0f, 24.0f, false, -48.0f },
        { 24.0f, 24.0f, true, -58.0f },
        { 0.0f, -6.0f, false, 6.0f },
        { 7.5f, -48.0f, true, 30.5f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << row.thresholdKnob << " / " << row.inputGainDb << (row.key ? " with the key" : ""));
        TestHost host;
        host.setParameter (ParameterIds::threshold, row.thresholdKnob);
        host.setParameter (ParameterIds::inputGain, row.inputGainDb);
        host.setParameter (ParameterIds::sideChain, row.key ? 1.0f : 0.0f);

        // A silent block is enough, because the threshold is set at the start of every block.
        juce::AudioBuffer<float> block (2, 64);
        block.clear();
        host.processBlock (block);

        EXPECT_FLOAT_EQ (EngineProbe::threshold (EngineProbe::engineOf (host.getProcessor())), row.expectedDb);
    }
}

TEST (SignalChain, AutomaticMakeupGainFollowsThresholdInputGainAndRatio)
{
    struct Row
    {
        float thresholdKnob, ratioStep, expectedDb;
    };

    // With input gain 0, nn is -knob; the automatic part is -2nn/12 at ratio step 1 and -2nn/9
    // above. Knob 20 gives 40/12 = 3.333 dB and 40/9 = 4.444 dB.
    const Row rows[] = {
        { -10.0f, 1.0f, -1.6666666f },
        { -10.0f, 2.0f, -2.2222223f },
        { -10.0f, 4.0f, -2.2222223f },
        { 20.0f, 1.0f, 3.3333333f },
        { 20.0f, 2.0f, 4.4444447f },
        { 20.0f, 3.0f, 4.4444447f },
    };

    constexpr double rate = 44100.0;
    const auto input = quietProgramme (16384, rate);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << "threshold " << row.thresholdKnob << ", ratio step " << row.ratioStep);

        auto renderWith = [&] (bool automatic) {
            TestHost host (2, rate);
            host.setParameter (ParameterIds::threshold, row.thresholdKnob);
            host.setParameter (ParameterIds::ratio, row.ratioStep);
            // Both renders carry 2 dB of manual makeup, so their ratio isolates the automatic
            // part.
            host.setParameter (ParameterIds::makeupGain, 2.0f);
            host.setParameter (ParameterIds::autoGain, automatic ? 1.0f : 0.0f);

            // Blocks longer than the ramp, so each block ends on the automatic value.
            return host.render (input, 1024);
        };

        const auto plain = renderWith (false);
        const auto automatic = renderWith (true);
        const auto expectedRatio = std::pow (10.0, row.expectedDb / 20.0);

        // Compares every seventh sample of the last 1000, well after the ramps have settled.
        for (int i = 16384 - 1000; i < 16384; i += 7)
            EXPECT_NEAR (automatic.getSample (0, i), plain.getSample (0, i) * expectedRatio, 2.0e-7);
    }
}

TEST (SignalChain, AutomaticMakeupWithNothingToCorrectChangesNothing)
{
    const auto input = quietProgramme (8192, 44100.0);

    auto renderWith = [&] (bool automatic) {
        TestHost host;
        // Threshold 3 with input gain -3 gives nn = -3 + 3 = 0, so the automatic makeup adds 0 dB.
        host.setParameter (ParameterIds::threshold, 3.0f);
        host.setParameter (ParameterIds::inputGain, -3.0f);
        host.setParameter (ParameterIds::makeupGain, -4.0f);
        host.setParameter (ParameterIds::autoGain, automatic ? 1.0f : 0.0f);
        return host.render (input, 300);
    };

    EXPECT_EQ (countDifferences (renderWith (true), renderWith (false), 0), 0);
}

TEST (SignalChain, AutomaticMakeupRestartsItsRampEveryBlockSoShortBlocksApproachItGeometrically)
{
    constexpr double rate = 44100.0;
    // halfRamp is half of the 882-sample ramp at 44.1 kHz; the warm-up is four of those.
    constexpr int halfRamp = 441, warmUp = 4 * halfRamp;
    const auto input = constantSignal (2, warmUp + 4 * halfRamp, 0.01f);

    auto renderWith = [&] (bool automatic) {
        TestHost host (2, rate);
        host.setParameter (ParameterIds::threshold, 20.0f); // 4.4444447 dB of automatic makeup at ratio step 2
        host.setParameter (ParameterIds::ratio, 2.0f);
        host.setParameter (ParameterIds::wetDry, 100.0f);

        // The first render runs the same host to a steady state; the switch to automatic then
        // applies only to the second render.
        host.render (input, halfRamp);
        host.setParameter (ParameterIds::autoGain, automatic ? 1.0f : 0.0f);
        return host.render (input, halfRamp);
    };

    const auto plain = renderWith (false);
    const auto automatic = renderWith (true);
    const auto target = std::pow (10.0, 4.4444447 / 20.0);

    // Each block covers half of what is left of the way, in linear gain.
    for (int block = 1; block <= 3; ++block)
    {
        SCOPED_TRACE (block);
        const auto last = block * halfRamp - 1;
        // Each 441-sample block restarts the ramp from where the gain stands, covering half of
        // what is left: half the way after block 1, 0.75 after block 2, 0.875 after block 3.
        const auto covered = 1.0 - std::pow (0.5, block);
        EXPECT_NEAR (automatic.getSample (0, last) / plain.getSample (0, last), 1.0 + (target - 1.0) * covered, 1.0e-4);
    }
}

TEST (SignalChain, SteppedKnobsSetTheEngineOnEveryBlockAndOnlyOnWholeSteps)
{
    struct Row
    {
        float ratioStep, attackStep, releaseStep;
        float ratio, kneeDb, attackMs, releaseMs;
        bool automaticRelease;
    };

    // Ratio steps 1 to 4 give ratios 2, 4, 10 and 20 with knees of 0, 12, 24 and 36 dB. Release
    // step 6 turns automatic release on.
    const Row rows[] = {
        { 1, 1, 1, 2, 0, 0.1f, 100, false },
        { 2, 2, 2, 4, 12, 0.3f, 300, false },
        { 3, 6, 6, 10, 24, 30, 0, true },
        { 4, 4, 5, 20, 36, 3, 2400, false },
        { 3, 5, 4, 10, 24, 10, 1200, false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << row.ratioStep << " " << row.attackStep << " " << row.releaseStep);
        TestHost host;
        host.setParameter (ParameterIds::ratio, row.ratioStep);
        host.setParameter (ParameterIds::attack, row.attackStep);
        host.setParameter (ParameterIds::release, row.releaseStep);

        // A preparation puts the engine back on its first steps; the next block sets them again.
        host.prepare();
        // prepare has put the engine back on its first ratio step, ratio 2, whatever the knobs
        // say.
        ASSERT_EQ (EngineProbe::ratio (EngineProbe::engineOf (host.getProcessor())), 2.0f);

        juce::AudioBuffer<float> block (2, 32);
        block.clear();
        // One block is enough to apply the knob steps to the engine again.
        host.processBlock (block);

        const auto& engine = EngineProbe::engineOf (host.getProcessor());
        EXPECT_EQ (EngineProbe::ratio (engine), row.ratio);
        EXPECT_EQ (EngineProbe::kneeWidth (engine), row.kneeDb);
        EXPECT_FLOAT_EQ (EngineProbe::gainEnvelope (engine).getAttackTime(), row.attackMs);
        EXPECT_EQ (EngineProbe::isAutomaticReleaseOn (engine), row.automaticRelease);

        // The release time is checked only when automatic release is off.
        if (! row.automaticRelease)
        {
            EXPECT_EQ (EngineProbe::gainEnvelope (engine).getReleaseTime(), row.releaseMs);
        }
    }
}
