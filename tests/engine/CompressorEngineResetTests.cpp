/*
 * Checks that reset() clears the signal state of a CompressorEngine while keeping its settings and
 * rate. The first test poisons an engine with NaN and infinity, resets it, and requires it to play
 * a varied signal exactly like a fresh engine with the same settings that has heard one second of
 * silence, with and without key detection. The second test reads the settings and smoother states
 * through EngineProbe right after a reset.
 */
#include <gtest/gtest.h>

#include "CompressorEngine.h"
#include "CompressorEngineImpl.h"
#include "support/EngineProbe.h"
#include "support/FloatingPointMode.h"
#include "support/StereoSignals.h"

#include <cmath>
#include <limits>

using namespace veltraxon::test;

namespace
{
constexpr float sampleRate = 48000.0f;

// Threshold -24 with ratio index 2 gives ratio 10 and knee -36 to -12; index 0 turns the prefilter
// on.
void applySettings (CompressorEngine& engine)
{
    engine.setSampleRate (sampleRate);
    engine.setThreshold (-24.0f);
    engine.setRatioIndex (2);
    engine.setAttackIndex (1);
    engine.setReleaseIndex (2);
    engine.setOutputGainDb (1.0f);
    engine.setPrefilter (0);
}

void processSilence (CompressorEngine& engine, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
    {
        float left = 0.0f, right = 0.0f;
        // Zero key and zero audio, so the smoothers settle on their targets and the envelope on no
        // reduction.
        engine.processStereo (&left, &right, 0.0f);
    }
}
} // namespace

TEST (CompressorEngineReset, AnEngineResetAfterValuesThatAreNotNumbersPlaysLikeOneThatHeardOnlySilence)
{
    ScopedFloatingPointMode mode;
    const auto signal = makeVariedSignal (24000, sampleRate);

    for (bool keyDetection : { false, true })
    {
        SCOPED_TRACE (keyDetection ? "key detection" : "detection from the audio");

        CompressorEngine poisoned;
        applySettings (poisoned);
        poisoned.setSidechainDetect (keyDetection);

        // 4000 samples first, so the state is far from rest when the poison arrives.
        for (size_t i = 0; i < 4000; ++i)
        {
            float left = signal.left[i], right = signal.right[i];
            poisoned.processStereo (&left, &right, signal.key[i]);
        }

        const float notANumber = std::numeric_limits<float>::quiet_NaN();
        float left = notANumber, right = std::numeric_limits<float>::infinity();
        // NaN on the left and key and infinity on the right reach every detector path.
        poisoned.processStereo (&left, &right, notANumber);

        // Poisoned for good: silence now comes out as something that is not a number.
        left = right = 0.0f;
        poisoned.processStereo (&left, &right, 0.0f);
        // Shows the state itself is poisoned, not just the last output.
        ASSERT_FALSE (std::isfinite (left));

        poisoned.reset();
        EXPECT_EQ (poisoned.getGainDb(), 0.0f);

        // A new engine with the same settings, whose smoothers have long landed on them.
        CompressorEngine fresh;
        applySettings (fresh);
        fresh.setSidechainDetect (keyDetection);
        // 48000 samples, one second at this rate.
        processSilence (fresh, 48000);

        // Both switch to automatic release, so that the release-time follower is compared too.
        for (auto* engine : { &poisoned, &fresh })
            engine->setReleaseIndex (5);

        int differences = 0;

        for (size_t i = 0; i < signal.left.size(); ++i)
        {
            float a[] = { signal.left[i], signal.right[i] };
            float b[] = { signal.left[i], signal.right[i] };
            poisoned.processStereo (&a[0], &a[1], signal.key[i]);
            fresh.processStereo (&b[0], &b[1], signal.key[i]);

            // != counts any NaN as a difference, since NaN never equals itself.
            if (a[0] != b[0] || a[1] != b[1] || poisoned.getGainDb() != fresh.getGainDb())
                ++differences;
        }

        EXPECT_EQ (differences, 0);
    }
}

TEST (CompressorEngineReset, KeepsEverySettingAndTheRate)
{
    ScopedFloatingPointMode mode;
    CompressorEngine engine;
    applySettings (engine);
    engine.setReleaseIndex (5);
    engine.setSidechainDetect (true);

    float left = std::numeric_limits<float>::quiet_NaN(), right = 0.0f;
    // A NaN input before the reset; the checks after it find the settings as applied.
    engine.processStereo (&left, &right, 0.5f);
    engine.reset();

    EXPECT_EQ (EngineProbe::ratio (engine), 10.0f);
    EXPECT_EQ (EngineProbe::kneeWidth (engine), 24.0f);
    EXPECT_EQ (EngineProbe::threshold (engine), -24.0f);
    EXPECT_EQ (EngineProbe::kneeLow (engine), -36.0f);
    EXPECT_EQ (EngineProbe::kneeHigh (engine), -12.0f);
    EXPECT_TRUE (EngineProbe::isKeyDetectionOn (engine));
    EXPECT_TRUE (EngineProbe::isAutomaticReleaseOn (engine));
    EXPECT_TRUE (EngineProbe::isPrefilterOn (engine));
    EXPECT_EQ (EngineProbe::designSampleRate (engine), sampleRate);
    EXPECT_EQ (EngineProbe::gainEnvelope (engine).getSampleRate(), sampleRate);
    // 1 dB gives 10^(1/20), about 1.1220185.
    EXPECT_NEAR (EngineProbe::outputGain (engine), 1.1220185f, 1.0e-6f);

    // Smoothers restart on their settings, while the signal state returns to 0.
    EXPECT_EQ (EngineProbe::ratioSmoother (engine).getCurrentValue(), 10.0f);
    EXPECT_EQ (EngineProbe::thresholdSmoother (engine).getCurrentValue(), -24.0f);
    EXPECT_EQ (EngineProbe::outputSmoother (engine).getCurrentValue(), EngineProbe::outputGain (engine));
    EXPECT_EQ (EngineProbe::rmsSmoother (engine).getCurrentValue(), 0.0f);
    EXPECT_EQ (EngineProbe::gainEnvelope (engine).getValue(), 0.0f);
    EXPECT_EQ (EngineProbe::releaseTimeFollower (engine).getValue(), 0.0f);
    EXPECT_EQ (EngineProbe::crestFactorDetector (engine).peak, 0.0f);
    EXPECT_EQ (EngineProbe::crestFactorDetector (engine).mean, 0.0f);
    EXPECT_EQ (EngineProbe::leftPrefilter (engine).y1, 0.0f);
    EXPECT_EQ (EngineProbe::rightPrefilter (engine).x1, 0.0f);
}
