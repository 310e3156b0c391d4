/*
 * Checks how CompressorEngine's setters shape its state and output, reading its private members
 * through EngineProbe. The two helpers push a whole stereo signal, or a run of silence, through
 * processStereo one frame at a time and in place. The tests cover the initial values, the knee
 * built from ratio and threshold, bit-identical output whatever the setter order, the attack,
 * release and prefilter tables, automatic release, what a new sample rate clears or keeps,
 * rejected rates and indexes, and the output-gain glide. Tests that process audio hold a
 * ScopedFloatingPointMode so the thread's floating-point mode is restored when each test ends.
 */
#include <gtest/gtest.h>

#include "CompressorEngine.h"
#include "CompressorEngineImpl.h"
#include "support/EngineProbe.h"
#include "support/FloatingPointMode.h"
#include "support/StereoSignals.h"

#include <algorithm>
#include <functional>
#include <string>

using veltraxon::test::ScopedFloatingPointMode;

namespace
{
void runSignal (CompressorEngine& engine, const veltraxon::test::StereoSignal& signal, std::vector<float>& outLeft, std::vector<float>& outRight)
{
    outLeft = signal.left;
    outRight = signal.right;

    for (size_t i = 0; i < outLeft.size(); ++i)
        engine.processStereo (&outLeft[i], &outRight[i], signal.key[i]);
}

// Feeds zero samples with a zero key, so the smoothers keep advancing toward their targets while
// no level reaches the detector.
void runSilence (CompressorEngine& engine, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
    {
        float l = 0.0f, r = 0.0f;
        engine.processStereo (&l, &r, 0.0f);
    }
}
} // namespace

TEST (CompressorEngineSettings, StartsWithTheInitialValues)
{
    CompressorEngine engine;

    EXPECT_EQ (engine.getGainDb(), 0.0f);
    EXPECT_EQ (EngineProbe::ratio (engine), 1.0f);
    EXPECT_EQ (EngineProbe::threshold (engine), 0.0f);
    EXPECT_EQ (EngineProbe::kneeWidth (engine), 0.0f);
    EXPECT_FALSE (EngineProbe::isKeyDetectionOn (engine));
    EXPECT_FALSE (EngineProbe::isPrefilterOn (engine));
    EXPECT_FALSE (EngineProbe::isAutomaticReleaseOn (engine));
    EXPECT_EQ (EngineProbe::outputGain (engine), 1.0f);
    EXPECT_EQ (EngineProbe::levelFloor (engine), -96.0f);
    // The floor amplitude is the -96 dB floor as a linear gain: 10^(-96/20) ≈ 1.5848926e-05.
    EXPECT_NEAR (EngineProbe::floorAmplitude (engine), 1.5848926e-05f, 1.0e-11f);
    EXPECT_EQ (EngineProbe::designSampleRate (engine), 44100.0f);
    EXPECT_EQ (EngineProbe::designFrequency (engine), 20.0f);
    // The prefilter starts designed at 20 Hz for 44100 Hz; the prefilter test gets this same a1
    // back after returning to index 0.
    EXPECT_NEAR (EngineProbe::leftPrefilter (engine).a1, -1.995727f, 1.0e-6f);
    EXPECT_EQ (EngineProbe::rightPrefilter (engine).b1, EngineProbe::leftPrefilter (engine).b1);
    // Coefficients of 1 make the envelope take its input in one step until attack and release
    // steps are chosen.
    EXPECT_EQ (EngineProbe::gainEnvelope (engine).getAttackCoefficient(), 1.0f);
    EXPECT_EQ (EngineProbe::gainEnvelope (engine).getReleaseCoefficient(), 1.0f);
    EXPECT_EQ (EngineProbe::ratioSmoother (engine).getCurrentValue(), 1.0f);
    EXPECT_EQ (EngineProbe::outputSmoother (engine).getCurrentValue(), 1.0f);
    EXPECT_EQ (EngineProbe::releaseTimeFollower (engine).getValue(), 0.0f);
}

TEST (CompressorEngineSettings, BuildsTheKneeFromRatioAndThresholdInEitherOrder)
{
    // Each case pairs a sequence of setter calls with the ratio, knee width and knee bounds they
    // must produce.
    struct Case
    {
        std::string label;
        std::function<void (CompressorEngine&)> setUp;
        float ratio, width, low, high;
    };

    // Ratio indexes 0 to 3 give ratios 2, 4, 10 and 20 with knee widths 0, 12, 24 and 36 dB
    // centred on the threshold: threshold -10 with width 36 gives -10 - 18 = -28 and -10 + 18 = 8.
    // The paired orders show that both setters rebuild the knee, so neither leaves a stale bound.
    const Case cases[] = {
        { "threshold -20, then ratio index 0", [] (auto& e) { e.setThreshold (-20.0f); e.setRatioIndex (0); }, 2.0f, 0.0f, -20.0f, -20.0f },
        { "ratio index 3, then threshold -10", [] (auto& e) { e.setRatioIndex (3); e.setThreshold (-10.0f); }, 20.0f, 36.0f, -28.0f, 8.0f },
        { "threshold -10, then ratio index 3", [] (auto& e) { e.setThreshold (-10.0f); e.setRatioIndex (3); }, 20.0f, 36.0f, -28.0f, 8.0f },
        { "ratio index 1, then threshold -30", [] (auto& e) { e.setRatioIndex (1); e.setThreshold (-30.0f); }, 4.0f, 12.0f, -36.0f, -24.0f },
        { "ratio index 2 at threshold 0", [] (auto& e) { e.setRatioIndex (2); }, 10.0f, 24.0f, -12.0f, 12.0f },
        { "threshold moved after the ratio", [] (auto& e) { e.setThreshold (-40.0f); e.setRatioIndex (3); e.setThreshold (5.5f); }, 20.0f, 36.0f, -12.5f, 23.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // A fresh engine per case keeps an earlier case's threshold or ratio out of the next one.
        CompressorEngine engine;
        c.setUp (engine);

        EXPECT_EQ (EngineProbe::ratio (engine), c.ratio);
        EXPECT_EQ (EngineProbe::kneeWidth (engine), c.width);
        EXPECT_EQ (EngineProbe::kneeLow (engine), c.low);
        EXPECT_EQ (EngineProbe::kneeHigh (engine), c.high);
    }
}

TEST (CompressorEngineSettings, EndInTheSameStateAndSoundWhateverTheOrderOfTheSetters)
{
    ScopedFloatingPointMode mode;
    // Two seconds of signal at 48 kHz, the rate one of the setters applies.
    const auto signal = veltraxon::test::makeVariedSignal (96000, 48000.0f);

    // Seven setters, one of them setSampleRate, which must leave everything the other six set
    // intact whenever it runs.
    const std::vector<std::function<void (CompressorEngine&)>> setters = {
        [] (auto& e) { e.setThreshold (-24.0f); },
        [] (auto& e) { e.setRatioIndex (2); },
        [] (auto& e) { e.setAttackIndex (3); },
        [] (auto& e) { e.setReleaseIndex (5); },
        [] (auto& e) { e.setPrefilter (0); },
        [] (auto& e) { e.setOutputGainDb (1.0f); },
        [] (auto& e) { e.setSampleRate (48000.0f); },
    };

    // The identity order 0 to 6 produces the reference output; every permutation below is a
    // rearranged copy of it.
    std::vector<size_t> order (setters.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;

    std::vector<float> referenceLeft, referenceRight;
    {
        CompressorEngine engine;
        for (auto i : order)
            setters[i](engine);
        runSignal (engine, signal, referenceLeft, referenceRight);
    }

    int permutations = 0;

    // Every rotation and a reversal of each: the sample rate and the knee setters land in all positions.
    for (size_t rotation = 1; rotation < order.size(); ++rotation)
    {
        for (bool reversed : { false, true })
        {
            auto permuted = order;
            // Rotation r moves element r to the front: rotation 1 gives 1,2,3,4,5,6,0 and its
            // reversal 0,6,5,4,3,2,1, so setSampleRate (element 6) runs both before and after the
            // other setters.
            std::rotate (permuted.begin(), permuted.begin() + (long) rotation, permuted.end());
            if (reversed)
                std::reverse (permuted.begin(), permuted.end());

            SCOPED_TRACE ("rotation " + std::to_string (rotation) + (reversed ? " reversed" : ""));
            CompressorEngine engine;
            for (auto i : permuted)
                setters[i](engine);

            std::vector<float> left, right;
            runSignal (engine, signal, left, right);
            // Comparing whole vectors with EXPECT_EQ demands bit-identical samples, so any
            // coefficient derived from a rate or ratio that was not yet current would show up
            // here.
            EXPECT_EQ (left, referenceLeft);
            EXPECT_EQ (right, referenceRight);
            ++permutations;
        }
    }

    // Six rotations times two directions; confirms the loops really ran every permutation.
    EXPECT_EQ (permutations, 12);
}

TEST (CompressorEngineSettings, ChoosesTheStepsFromTheirTables)
{
    CompressorEngine engine;
    const auto& envelope = EngineProbe::gainEnvelope (engine);

    // Attack steps in milliseconds for indexes 0 to 5; a coefficient below the initial 1 shows a
    // nonzero time was applied.
    const float attackTimes[] = { 0.1f, 0.3f, 1.0f, 3.0f, 10.0f, 30.0f };
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE ("attack index " + std::to_string (i));
        engine.setAttackIndex (i);
        EXPECT_EQ (envelope.getAttackTime(), attackTimes[i]);
        EXPECT_LT (envelope.getAttackCoefficient(), 1.0f);
    }

    // Release indexes 0 to 4 are fixed times in milliseconds; index 5 switches to automatic
    // release instead, as the next test shows.
    const float releaseTimes[] = { 100.0f, 300.0f, 600.0f, 1200.0f, 2400.0f };
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE ("release index " + std::to_string (i));
        engine.setReleaseIndex (i);
        EXPECT_EQ (envelope.getReleaseTime(), releaseTimes[i]);
        EXPECT_FALSE (EngineProbe::isAutomaticReleaseOn (engine));
    }

    // The slower steps give smaller coefficients.
    engine.setAttackIndex (0);
    // Index 0 (0.1 ms) against index 5 (30 ms): the longer time must give the smaller per-sample
    // coefficient.
    const float fastAttack = envelope.getAttackCoefficient();
    engine.setAttackIndex (5);
    EXPECT_LT (envelope.getAttackCoefficient(), fastAttack);
}

TEST (CompressorEngineSettings, SwitchesAutomaticReleaseOnAndOffAndKeepsTheFollowersValue)
{
    ScopedFloatingPointMode mode;
    CompressorEngine engine;

    // Index 5 turns automatic release on and zeroes the envelope's own release time, so its
    // release coefficient is 1 until the follower supplies a time.
    engine.setReleaseIndex (5);
    EXPECT_TRUE (EngineProbe::isAutomaticReleaseOn (engine));
    EXPECT_EQ (EngineProbe::gainEnvelope (engine).getReleaseTime(), 0.0f);
    EXPECT_EQ (EngineProbe::gainEnvelope (engine).getReleaseCoefficient(), 1.0f);

    const auto signal = veltraxon::test::makeVariedSignal (20000, 44100.0f);
    std::vector<float> l, r;
    runSignal (engine, signal, l, r);

    const float followed = EngineProbe::releaseTimeFollower (engine).getValue();
    EXPECT_GT (followed, 0.0f);
    // While automatic release is on, the envelope's release time is exactly the follower's value
    // after processing.
    EXPECT_EQ (EngineProbe::gainEnvelope (engine).getReleaseTime(), followed);

    // A fixed step replaces the followed time at once with that step's 2400 ms.
    engine.setReleaseIndex (4);
    EXPECT_FALSE (EngineProbe::isAutomaticReleaseOn (engine));
    EXPECT_EQ (EngineProbe::gainEnvelope (engine).getReleaseTime(), 2400.0f);

    runSignal (engine, signal, l, r);
    // While automatic release is off, processing leaves the follower frozen at its last value and
    // the envelope on its fixed time.
    EXPECT_EQ (EngineProbe::releaseTimeFollower (engine).getValue(), followed);
    EXPECT_EQ (EngineProbe::gainEnvelope (engine).getReleaseTime(), 2400.0f);

    // Back on, the follower starts from where it stopped.
    engine.setReleaseIndex (5);
    float a = 0.1f, b = 0.1f;
    engine.processStereo (&a, &b, 0.0f);
    // One frame may move the follower, but staying within 1 % of the frozen value shows it resumes
    // from there rather than restarting from 0.
    EXPECT_NEAR (EngineProbe::releaseTimeFollower (engine).getValue(), followed, followed * 0.01f);
}

TEST (CompressorEngineSettings, RedesignsThePrefilterButSwitchesItOnOnlyForIndexZero)
{
    ScopedFloatingPointMode mode;
    CompressorEngine engine;

    engine.setPrefilter (0);
    const auto signal = veltraxon::test::makeVariedSignal (5000, 44100.0f);
    std::vector<float> l, r;
    runSignal (engine, signal, l, r);

    const auto statesBefore = EngineProbe::leftPrefilter (engine);
    // Guards the later comparisons: if the state were still all zero, they would pass without
    // proving that anything was kept.
    ASSERT_NE (statesBefore.x1, 0.0f);

    // Index 3 redesigns both sections at 105 Hz yet leaves the prefilter off; only index 0
    // switches it on.
    engine.setPrefilter (3);
    EXPECT_EQ (EngineProbe::designFrequency (engine), 105.0f);
    EXPECT_FALSE (EngineProbe::isPrefilterOn (engine));

    // A direct high-pass design at 105 Hz with the same extra arguments must match the engine's
    // sections exactly; element 1 corresponds to a1 and element 3 to b0.
    const auto at105 = makeBiquadCoefficients (biquadHighPass, 105.0f, 0.5f, 0.0f, 44100.0f);
    EXPECT_EQ (EngineProbe::leftPrefilter (engine).a1, at105[1]);
    EXPECT_EQ (EngineProbe::rightPrefilter (engine).b0, at105[3]);

    // While off, the sections neither filter nor move.
    float x = 0.25f, y = -0.25f;
    engine.processStereo (&x, &y, 0.0f);
    EXPECT_EQ (EngineProbe::leftPrefilter (engine).x1, statesBefore.x1);
    EXPECT_EQ (EngineProbe::leftPrefilter (engine).y1, statesBefore.y1);

    // Back at index 0 the 20 Hz design returns and the prefilter is on again, while x1, x2, y1 and
    // y2 keep their values from before it was switched off instead of being cleared.
    engine.setPrefilter (0);
    EXPECT_EQ (EngineProbe::designFrequency (engine), 20.0f);
    EXPECT_TRUE (EngineProbe::isPrefilterOn (engine));
    EXPECT_NEAR (EngineProbe::leftPrefilter (engine).a1, -1.995727f, 1.0e-6f);
    EXPECT_EQ (EngineProbe::leftPrefilter (engine).x1, statesBefore.x1);
    EXPECT_EQ (EngineProbe::leftPrefilter (engine).x2, statesBefore.x2);
    EXPECT_EQ (EngineProbe::leftPrefilter (engine).y1, statesBefore.y1);
    EXPECT_EQ (EngineProbe::leftPrefilter (engine).y2, statesBefore.y2);
}

TEST (CompressorEngineSettings, ANewRateClearsFiltersAndCrestFactorButKeepsEveryValue)
{
    ScopedFloatingPointMode mode;
    CompressorEngine engine;

    // Puts state into every part a new rate could touch, including automatic release so the
    // follower holds a value.
    engine.setPrefilter (0);
    engine.setThreshold (-30.0f);
    engine.setRatioIndex (2);
    engine.setReleaseIndex (5);
    engine.setOutputGainDb (1.0f);

    const auto signal = veltraxon::test::makeVariedSignal (30000, 44100.0f);
    std::vector<float> l, r;
    runSignal (engine, signal, l, r);

    const float gain = engine.getGainDb();
    const float envelope = EngineProbe::gainEnvelope (engine).getValue();
    const float rms = EngineProbe::rmsSmoother (engine).getCurrentValue();
    const float ratio = EngineProbe::ratioSmoother (engine).getCurrentValue();
    const float threshold = EngineProbe::thresholdSmoother (engine).getCurrentValue();
    const float output = EngineProbe::outputSmoother (engine).getCurrentValue();
    const float follower = EngineProbe::releaseTimeFollower (engine).getValue();
    // Ensures compression actually happened and the crest-factor mean is nonzero, so the clearing
    // and keeping checked below are meaningful.
    ASSERT_LT (gain, 0.0f);
    ASSERT_GT (EngineProbe::crestFactorDetector (engine).mean, 0.0f);

    // A new rate clears only the prefilter delay states and the crest-factor peak and mean; the
    // gain, envelope, RMS, ratio, threshold and output smoothers and the follower carry their
    // values over unchanged.
    engine.setSampleRate (96000.0f);

    for (const auto* section : { &EngineProbe::leftPrefilter (engine), &EngineProbe::rightPrefilter (engine) })
    {
        EXPECT_EQ (section->x1, 0.0f);
        EXPECT_EQ (section->x2, 0.0f);
        EXPECT_EQ (section->y1, 0.0f);
        EXPECT_EQ (section->y2, 0.0f);
    }

    EXPECT_EQ (EngineProbe::crestFactorDetector (engine).peak, 0.0f);
    EXPECT_EQ (EngineProbe::crestFactorDetector (engine).mean, 0.0f);
    EXPECT_EQ (engine.getGainDb(), gain);
    EXPECT_EQ (EngineProbe::gainEnvelope (engine).getValue(), envelope);
    EXPECT_EQ (EngineProbe::rmsSmoother (engine).getCurrentValue(), rms);
    EXPECT_EQ (EngineProbe::ratioSmoother (engine).getCurrentValue(), ratio);
    EXPECT_EQ (EngineProbe::thresholdSmoother (engine).getCurrentValue(), threshold);
    EXPECT_EQ (EngineProbe::outputSmoother (engine).getCurrentValue(), output);
    EXPECT_EQ (EngineProbe::releaseTimeFollower (engine).getValue(), follower);

    // Every time-based part takes the new rate, and the prefilter is redesigned at 20 Hz for 96
    // kHz.
    EXPECT_EQ (EngineProbe::designSampleRate (engine), 96000.0f);
    EXPECT_EQ (EngineProbe::leftPrefilter (engine).a1, makeBiquadCoefficients (biquadHighPass, 20.0f, 0.5f, 0.0f, 96000.0f)[1]);
    EXPECT_EQ (EngineProbe::ratioSmoother (engine).getSampleRate(), 96000.0f);
    EXPECT_EQ (EngineProbe::gainEnvelope (engine).getSampleRate(), 96000.0f);
    EXPECT_EQ (EngineProbe::crestFactorDetector (engine).sampleRate, 96000.0f);
    EXPECT_EQ (EngineProbe::releaseTimeFollower (engine).getSampleRate(), 96000.0f);
    EXPECT_EQ (EngineProbe::outputSmoother (engine).getSampleRate(), 96000.0f);

    // The settings survive the new rate: threshold -30, ratio index 2's 24 dB knee, prefilter on
    // and automatic release on.
    EXPECT_EQ (EngineProbe::threshold (engine), -30.0f);
    EXPECT_EQ (EngineProbe::kneeWidth (engine), 24.0f);
    EXPECT_TRUE (EngineProbe::isPrefilterOn (engine));
    EXPECT_TRUE (EngineProbe::isAutomaticReleaseOn (engine));
}

TEST (CompressorEngineSettings, IgnoresARateThatIsNotAPositiveNumber)
{
    ScopedFloatingPointMode mode;
    CompressorEngine engine;
    engine.setPrefilter (0);
    engine.setSampleRate (48000.0f);

    // Zero, negative, NaN and infinite rates are each rejected, leaving the 48 kHz design in
    // place, and a processed frame must still come out finite.
    for (const float bad : { 0.0f, -44100.0f, std::nanf (""), INFINITY })
    {
        SCOPED_TRACE (bad);
        engine.setSampleRate (bad);
        EXPECT_EQ (EngineProbe::designSampleRate (engine), 48000.0f);

        float l = 0.5f, r = 0.5f;
        engine.processStereo (&l, &r, 0.0f);
        EXPECT_TRUE (std::isfinite (l));
        EXPECT_TRUE (std::isfinite (r));
    }
}

TEST (CompressorEngineSettings, IgnoresIndexesOutsideTheirTables)
{
    CompressorEngine engine;
    // Known starting steps: attack 1 ms, release 300 ms, ratio 4 with a 12 dB knee, prefilter on
    // at 20 Hz.
    engine.setAttackIndex (2);
    engine.setReleaseIndex (1);
    engine.setRatioIndex (1);
    engine.setPrefilter (0);

    // -1, 6 and 100 fall outside every table; 6 is one past the last attack and release index.
    for (const int bad : { -1, 6, 100 })
    {
        SCOPED_TRACE (bad);
        engine.setAttackIndex (bad);
        engine.setReleaseIndex (bad);
        engine.setRatioIndex (bad);
        engine.setPrefilter (bad);
    }

    // Index 4 is past the ratio table too, so the ratio stays at index 1's value of 4.
    engine.setRatioIndex (4);

    EXPECT_EQ (EngineProbe::gainEnvelope (engine).getAttackTime(), 1.0f);
    EXPECT_EQ (EngineProbe::gainEnvelope (engine).getReleaseTime(), 300.0f);
    EXPECT_EQ (EngineProbe::ratio (engine), 4.0f);
    EXPECT_EQ (EngineProbe::kneeWidth (engine), 12.0f);
    EXPECT_TRUE (EngineProbe::isPrefilterOn (engine));
    EXPECT_EQ (EngineProbe::designFrequency (engine), 20.0f);
}

TEST (CompressorEngineSettings, OutputGainOfOneDecibelIsReachedWithin20Ms)
{
    ScopedFloatingPointMode mode;
    CompressorEngine engine;
    engine.setOutputGainDb (1.0f);
    // 1 dB as linear gain: 10^(1/20) ≈ 1.1220185.
    EXPECT_NEAR (EngineProbe::outputGain (engine), 1.1220185f, 1.0e-7f);

    // 20 ms at 44100 Hz is 882 samples: after 881 the smoother is still short of 99 % of the
    // 0.1220185 step, and the 882nd sample reaches it.
    runSilence (engine, 881);
    const float step = 1.1220185f - 1.0f;
    EXPECT_LT (EngineProbe::outputSmoother (engine).getCurrentValue(), 1.0f + 0.99f * step);

    runSilence (engine, 1);
    EXPECT_NEAR (EngineProbe::outputSmoother (engine).getCurrentValue(), 1.0f + 0.99f * step, 1.0e-5f);

    // And the smoother finally lands on the target itself.
    runSilence (engine, 10000);
    EXPECT_EQ (EngineProbe::outputSmoother (engine).getCurrentValue(), EngineProbe::outputGain (engine));
}
