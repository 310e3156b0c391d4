/*
 * Tests CompressorEngine's per-sample processing: the static gain curve with its knee, the -96 dB
 * detection floor, release in silence, the parameter glide after construction, mono against
 * stereo, offset removal by the prefilter, the crest-factor-driven automatic release, the
 * floating-point control bits, and the reported gain. runConstant feeds one constant stereo pair
 * many times, setting key detection before each call, and returns the last output pair.
 * EngineProbe reads internal parts such as the prefilters, the followers and the output smoother.
 * The last test checks that CompressorEngineImpl::computeGain gives exactly the same result as
 * processStereo.
 */
#include <gtest/gtest.h>

#include "CompressorEngine.h"
#include "CompressorEngineImpl.h"
#include "support/EngineProbe.h"
#include "support/FloatingPointMode.h"
#include "support/StereoSignals.h"

#include <cmath>
#include <string>

using veltraxon::test::ScopedFloatingPointMode;

namespace
{
// Zero-initialised, so a run of zero samples returns silence.
struct ProcessedPair
{
    float left = 0.0f, right = 0.0f;
};

// Runs the engine the way the chain does: key detection set before every pair.
ProcessedPair runConstant (CompressorEngine& engine, int numSamples, float left, float right, float key, bool keyDetection)
{
    ProcessedPair out;

    for (int i = 0; i < numSamples; ++i)
    {
        // Reset on every pass because processStereo works in place; without the reset the gain
        // would compound from sample to sample.
        out = { left, right };
        engine.setSidechainDetect (keyDetection);
        engine.processStereo (&out.left, &out.right, keyDetection ? key : 0.0f);
    }

    // Only the final pair comes back, which is the settled output once numSamples is long enough.
    return out;
}
} // namespace

TEST (CompressorEngineProcessing, ReducesByTheStraightLineOrTheKneeOnceSettled)
{
    ScopedFloatingPointMode mode;

    struct Case
    {
        const char* label;
        float key;
        int ratioIndex;
        float expectedGainDb;
    };

    // Threshold -30 dB; ratio index 1 is 4:1 with a 12 dB knee from -36 to -24 dB.
    const Case cases[] = {
        { "key 0.1 (-20 dB) above the knee", 0.1f, 1, -7.5f },
        { "key 10^-1.5 (-30 dB) inside the knee", 0.031622777f, 1, -1.125f },
        { "key 0.001 (-60 dB) below the knee", 0.001f, 1, 0.0f },
        { "key 0.1 at 2:1 without a knee", 0.1f, 0, -5.0f },
        { "key 1 (0 dB) at 20:1 above its 36 dB knee", 1.0f, 3, -28.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        CompressorEngine engine;
        engine.setSampleRate (48000.0f);
        engine.setThreshold (-30.0f);
        engine.setRatioIndex (c.ratioIndex);
        engine.setAttackIndex (0);
        engine.setReleaseIndex (0);
        // 1 dB of output gain is a factor of 10^(1/20) = 1.1220185, the constant used in the
        // expected output below.
        engine.setOutputGainDb (1.0f);

        // Detection follows the key, not the 0.5 and -0.25 audio, so one second lets the envelope
        // settle on the key's level alone.
        const auto out = runConstant (engine, 48000, 0.5f, -0.25f, c.key, true);

        // Worked values at a -30 dB threshold. At 4:1, a -20 dB key is 10 dB over, giving 10 ×
        // (1/4 − 1) = -7.5 dB. At -30 dB the key is 6 dB into the 12 dB knee, giving (−0.75) × 6²
        // / 24 = -1.125 dB. At 2:1, the same -20 dB key gives 10 × (−0.5) = -5 dB. At 20:1, a 0 dB
        // key is 30 dB over, giving 30 × (−0.95) = -28.5 dB.
        EXPECT_NEAR (engine.getGainDb(), c.expectedGainDb, 1.0e-3f);

        const float expectedFactor = std::pow (10.0f, c.expectedGainDb / 20.0f) * 1.1220185f;
        EXPECT_NEAR (out.left, 0.5f * expectedFactor, 1.0e-4f);
        EXPECT_NEAR (out.right, -0.25f * expectedFactor, 1.0e-4f);
    }
}

TEST (CompressorEngineProcessing, ReadsSilenceAsTheMinus96DecibelFloor)
{
    ScopedFloatingPointMode mode;

    // Below a -100 dB threshold even silence is 4 dB too loud: at 2:1 that asks for 2 dB.
    CompressorEngine engine;
    engine.setThreshold (-100.0f);
    engine.setRatioIndex (0);
    engine.setAttackIndex (0);

    runConstant (engine, 44100, 0.0f, 0.0f, 0.0f, false);
    EXPECT_NEAR (engine.getGainDb(), -2.0f, 1.0e-4f);

    // A detector just under the floor amplitude reads the same.
    runConstant (engine, 44100, 1.5e-5f, 1.5e-5f, 0.0f, false);
    // 20 log10(1.5e-5) is about -96.5 dB, just under the floor amplitude 10^(-96/20) ≈ 1.585e-5,
    // so the detector reads -96 dB.
    EXPECT_NEAR (engine.getGainDb(), -2.0f, 1.0e-4f);

    runConstant (engine, 44100, 1.0e-3f, 1.0e-3f, 0.0f, false);
    EXPECT_NEAR (engine.getGainDb(), -20.0f, 1.0e-3f); // -60 dB is 40 dB over
}

TEST (CompressorEngineProcessing, ReleasesBackToNoGainChangeInSilence)
{
    ScopedFloatingPointMode mode;
    CompressorEngine engine;
    engine.setSampleRate (44100.0f);
    engine.setThreshold (-20.0f);
    engine.setRatioIndex (3);
    engine.setAttackIndex (0);
    engine.setReleaseIndex (0); // 100 ms

    // Half a second at 0.9 (about -0.9 dB) sits some 19 dB over the -20 dB threshold; at ratio
    // index 3 this gives well over 10 dB of reduction.
    runConstant (engine, 22050, 0.9f, 0.9f, 0.0f, false);
    const float compressed = engine.getGainDb();
    ASSERT_LT (compressed, -10.0f);

    float previous = compressed;

    // 4410 samples is 100 ms at 44.1 kHz. Within that span the gain may only rise back toward 0
    // dB, never dip.
    for (int i = 0; i < 4410; ++i)
    {
        runConstant (engine, 1, 0.0f, 0.0f, 0.0f, false);
        ASSERT_GE (engine.getGainDb(), previous) << "sample " << i;
        previous = engine.getGainDb();
    }

    // 99 % of the way back within the 100 ms release.
    EXPECT_NEAR (engine.getGainDb(), compressed * 0.01f, std::abs (compressed) * 0.002f);

    // After three more seconds the gain must approach 0 dB from below without passing above it.
    runConstant (engine, 44100 * 3, 0.0f, 0.0f, 0.0f, false);
    EXPECT_LE (engine.getGainDb(), 0.0f);
    EXPECT_GT (engine.getGainDb(), -1.0e-6f);
}

TEST (CompressorEngineProcessing, GlidesIntoCompressionAfterConstruction)
{
    ScopedFloatingPointMode mode;
    CompressorEngine engine;
    engine.setThreshold (-40.0f);
    engine.setRatioIndex (0);
    engine.setAttackIndex (0);

    // The ratio starts at 1 and the threshold at 0 dB, so the first sample asks for next to nothing.
    runConstant (engine, 1, 0.5f, 0.5f, 0.0f, false);
    EXPECT_GT (engine.getGainDb(), -0.2f);

    runConstant (engine, 44100, 0.5f, 0.5f, 0.0f, false);
    // 0.5 is about -6.02 dB, so it is 33.98 dB over the -40 dB threshold; at 2:1 this settles near
    // -16.99 dB.
    EXPECT_NEAR (engine.getGainDb(), (-40.0f - 20.0f * std::log10 (0.5f)) * 0.5f, 1.0e-3f);
}

TEST (CompressorEngineProcessing, MonoMatchesStereoWithTheSampleOnBothChannels)
{
    ScopedFloatingPointMode mode;
    const auto signal = veltraxon::test::makeVariedSignal (48000, 48000.0f);

    for (const bool automaticRelease : { false, true })
    {
        SCOPED_TRACE (automaticRelease ? "automatic release" : "fixed release");
        CompressorEngine mono, stereo;

        // Both engines get identical settings, with the prefilter on and, when automaticRelease is
        // set, release index 5.
        for (auto* engine : { &mono, &stereo })
        {
            engine->setSampleRate (48000.0f);
            engine->setThreshold (-30.0f);
            engine->setRatioIndex (1);
            engine->setAttackIndex (1);
            engine->setReleaseIndex (automaticRelease ? 5 : 1);
            engine->setPrefilter (0);
        }

        for (size_t i = 0; i < signal.left.size(); ++i)
        {
            float m = signal.left[i];
            float l = m, r = m;
            mono.setSidechainDetect (false);
            mono.processMono (&m, 0.0f);
            stereo.setSidechainDetect (false);
            stereo.processStereo (&l, &r, 0.0f);

            // Exact equality: the mono path must produce bit-identical output and gain, not merely
            // close values.
            ASSERT_EQ (m, l) << "sample " << i;
            ASSERT_EQ (mono.getGainDb(), stereo.getGainDb()) << "sample " << i;
        }

        // The right section ran on the copy.
        EXPECT_EQ (EngineProbe::rightPrefilter (mono).y1, EngineProbe::rightPrefilter (stereo).y1);
    }
}

TEST (CompressorEngineProcessing, RemovesASteadyOffsetBeforeDetectionAndFromTheOutput)
{
    ScopedFloatingPointMode mode;
    CompressorEngine engine;
    engine.setSampleRate (44100.0f);
    engine.setThreshold (-20.0f);
    engine.setRatioIndex (3);
    engine.setAttackIndex (0);
    engine.setReleaseIndex (0);
    engine.setPrefilter (0);

    // Two seconds of a constant ±0.5 with the prefilter on; without the prefilter this offset
    // alone would be read as loud.
    const auto out = runConstant (engine, 44100 * 2, 0.5f, -0.5f, 0.0f, false);

    EXPECT_NEAR (out.left, 0.0f, 1.0e-5f);
    EXPECT_NEAR (out.right, 0.0f, 1.0e-5f);
    EXPECT_GT (engine.getGainDb(), -0.01f); // a -6 dB offset would otherwise be squashed by 13 dB
}

TEST (CompressorEngineProcessing, DrivesTheAutomaticReleaseFromTheCrestFactor)
{
    ScopedFloatingPointMode mode;

    struct Case
    {
        const char* label;
        int pulseEvery; // 0: silence
        float expectedReleaseMs;
        float tolerance;
    };

    // A pulse in every N samples has a crest factor of 10 log10 (N) dB.
    const Case cases[] = {
        { "crest factor 10 dB", 10, 309.09f, 0.1f },
        { "crest factor 20 dB", 100, 209.52f, 0.5f },
        { "silence: crest factor 0 dB", 0, 2400.0f, 0.6f }, // a follower stops where a step no longer moves it
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        CompressorEngine engine;
        engine.setSampleRate (44100.0f);
        engine.setThreshold (-20.0f);
        engine.setRatioIndex (1);
        engine.setReleaseIndex (5);

        for (int i = 0; i < 44100 * 5; ++i)
        {
            // A full-scale key pulse every pulseEvery samples and zero otherwise; the 0.1 audio
            // never reaches detection.
            const float key = c.pulseEvery > 0 && i % c.pulseEvery == 0 ? 1.0f : 0.0f;
            float l = 0.1f, r = 0.1f;
            engine.setSidechainDetect (true);
            engine.processStereo (&l, &r, key);

            // The chain's once-per-block call leaves no trace.
            if (i % 512 == 0)
                engine.setReleaseIndex (5);
        }

        // After five seconds the follower has settled. The gain envelope's release time must equal
        // the follower's value exactly, so the automatic release really drives the envelope.
        EXPECT_NEAR (EngineProbe::releaseTimeFollower (engine).getValue(), c.expectedReleaseMs, c.tolerance);
        EXPECT_EQ (EngineProbe::gainEnvelope (engine).getReleaseTime(), EngineProbe::releaseTimeFollower (engine).getValue());
    }
}

TEST (CompressorEngineProcessing, LengthensTheAutomaticReleaseFromZeroAtFirst)
{
    ScopedFloatingPointMode mode;
    CompressorEngine engine;
    engine.setReleaseIndex (5);
    const auto& follower = EngineProbe::releaseTimeFollower (engine);

    // Rising toward 2400 ms with a 100 ms time: 63 % after 4410 samples.
    runConstant (engine, 4410, 0.0f, 0.0f, 0.0f, false);
    // A first-order rise covers 1 − e^-1 ≈ 63.2 % of the way in one time constant; 4410 samples is
    // 100 ms at the default rate, so 2400 × 0.633 with a 0.5 % margin.
    EXPECT_NEAR (follower.getValue(), 2400.0f * 0.633f, 2400.0f * 0.005f);
}

TEST (CompressorEngineProcessing, SetsFlushToZeroOnlyWhileThePrefilterRuns)
{
#if ! defined(__SSE__)
    // The bits checked below live in the SSE control register, so the test cannot run without SSE.
    GTEST_SKIP() << "no SSE control register";
#endif
    ScopedFloatingPointMode mode;
    // The bits start cleared, so anything set afterwards comes from the engine.
    ScopedFloatingPointMode::clearDenormalBits();

    CompressorEngine engine;
    // 1e-39 is below the smallest normal float (about 1.18e-38), so it is a subnormal input.
    float l = 1.0e-39f, r = 0.0f;
    engine.processStereo (&l, &r, 0.0f);
    EXPECT_EQ (ScopedFloatingPointMode::denormalBits(), 0u);

    engine.setPrefilter (0);
    engine.processStereo (&l, &r, 0.0f);
    // With the prefilter on, processing leaves flush-to-zero (0x8000) and denormals-are-zero
    // (0x0040) set.
    EXPECT_EQ (ScopedFloatingPointMode::denormalBits(), 0x8040u);
}

TEST (CompressorEngineProcessing, ReportsTheGainOfTheLastSample)
{
    ScopedFloatingPointMode mode;
    CompressorEngine engine;
    // A new engine reports no gain change before its first sample.
    EXPECT_EQ (engine.getGainDb(), 0.0f);

    engine.setThreshold (-30.0f);
    engine.setRatioIndex (2);
    engine.setAttackIndex (3);

    const auto signal = veltraxon::test::makeVariedSignal (1024, 44100.0f);

    for (size_t i = 0; i < signal.left.size(); ++i)
    {
        float l = signal.left[i], r = signal.right[i];
        const float before = l;
        engine.processStereo (&l, &r, 0.0f);

        // The output is the input times the reported gain and the output smoother.
        const float outputGain = EngineProbe::outputSmoother (engine).getCurrentValue();
        // The tolerance is an absolute floor plus a relative part, so quiet and loud samples are
        // judged fairly.
        ASSERT_NEAR (l, before * std::pow (10.0f, engine.getGainDb() / 20.0f) * outputGain, 1.0e-6f + std::abs (before) * 1.0e-5f)
            << "sample " << i;
    }

    EXPECT_LT (engine.getGainDb(), 0.0f);
}

TEST (CompressorEngineProcessing, ComputesTheGainAsTheStereoPathDoesWithoutPrefilterAndOutputGain)
{
    ScopedFloatingPointMode mode;
    const auto signal = veltraxon::test::makeVariedSignal (20000, 44100.0f);

    // Neither engine sets a prefilter or output gain, so processStereo and computeGain should
    // agree bit for bit.
    CompressorEngineImpl whole, core;

    for (auto* engine : { &whole, &core })
    {
        engine->setThreshold (-35.0f);
        engine->setRatioIndex (2);
        engine->setAttackIndex (1);
        engine->setReleaseIndex (2);
    }

    for (size_t i = 0; i < signal.left.size(); ++i)
    {
        float l = signal.left[i], r = signal.right[i];
        float coreL = l, coreR = r;

        whole.processStereo (&l, &r, 0.0f);
        core.computeGain (&coreL, &coreR, 0.0f);

        ASSERT_EQ (coreL, l) << "sample " << i;
        ASSERT_EQ (coreR, r) << "sample " << i;
        ASSERT_EQ (core.getGainDb(), whole.getGainDb()) << "sample " << i;
    }

    // Confirms that real compression took place, so the equality checks above were not just
    // comparing unity gain.
    EXPECT_LT (core.getGainDb(), -1.0f);
}
