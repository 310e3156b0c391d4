/*
 * Tests the smoothing building blocks. timeConstantCoefficient turns a time in milliseconds, a log
 * constant and a rate into a per-sample coefficient. TimeConstantSmoother glides toward a target
 * with it and lands exactly once a step stops moving. EnvelopeFollower uses the attack coefficient
 * for rising input and the release coefficient for falling input. CrestFactorDetector tracks a
 * peak and a mean and reports their ratio in decibels. The default rate is 44100 Hz; setSampleRate
 * recomputes coefficients and keeps values, except that the detector clears its peak and mean.
 */
#include <gtest/gtest.h>

#include "CompressorEngineSmoothing.h"
#include "support/Noise.h"

#include <cmath>

TEST (TimeConstantRule, GivesTheReferenceCoefficientsAt44100Hz)
{
    struct Case
    {
        const char* label;
        float timeMs;
        float logConstant;
        float expected;
        float halfLastDigit;
    };

    // Each tolerance is half a unit in the last printed digit of the expected value, so the result
    // must round to that value.
    const Case cases[] = {
        { "20 ms, 99 %", 20.0f, logConstant99Percent, 0.00520748f, 0.5e-8f },
        { "0.5 ms, 63 %", 0.5f, logConstant63Percent, 0.0444422f, 0.5e-7f },
        { "200 ms, 63 %", 200.0f, logConstant63Percent, 0.000113666f, 0.5e-9f },
        { "100 ms, 63 %", 100.0f, logConstant63Percent, 0.000227273f, 0.5e-9f },
        { "10 ms, 63 %", 10.0f, logConstant63Percent, 0.0022704f, 0.5e-7f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_NEAR (timeConstantCoefficient (c.timeMs, c.logConstant, 44100.0f), c.expected, c.halfLastDigit);
    }
}

TEST (TimeConstantRule, GivesOneForAZeroTimeOrAZeroRate)
{
    // A coefficient of 1 covers the whole distance in one step, so a zero time or a zero rate
    // means no smoothing at all.
    EXPECT_EQ (timeConstantCoefficient (0.0f, logConstant99Percent, 44100.0f), 1.0f);
    EXPECT_EQ (timeConstantCoefficient (0.0f, logConstant63Percent, 0.0f), 1.0f);
    EXPECT_EQ (timeConstantCoefficient (20.0f, logConstant99Percent, 0.0f), 1.0f);
}

//==============================================================================
TEST (TimeConstantSmoother, WithTimeZeroReturnsItsTargetFromTheFirstStep)
{
    // Time zero gives a coefficient of 1, so every step returns its target exactly, even when the
    // target jumps around.
    TimeConstantSmoother smoother (0.0f, logConstant99Percent, 0.0f);

    EXPECT_EQ (smoother.step (0.75f), 0.75f);
    EXPECT_EQ (smoother.step (-3.0f), -3.0f);
    EXPECT_EQ (smoother.step (12.5f), 12.5f);
}

TEST (TimeConstantSmoother, AtRestOnItsTargetStaysThere)
{
    TimeConstantSmoother smoother (20.0f, logConstant99Percent, 1.0f);

    // Construction leaves the previous value at -1, so the first step cannot land yet.
    EXPECT_EQ (smoother.getPreviousValue(), -1.0f);

    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (smoother.step (1.0f), 1.0f) << "step " << i;

    EXPECT_EQ (smoother.getPreviousValue(), 1.0f);
}

TEST (TimeConstantSmoother, LandsExactlyOnANewTargetWhenAStepNoLongerMovesIt)
{
    TimeConstantSmoother smoother (20.0f, logConstant99Percent, 1.0f);
    smoother.step (1.0f);
    // Two steps bring both the current and the previous value to 1.
    smoother.step (1.0f); // at rest: current and previous 1

    // So close that one step rounds back to 1: the smoother jumps to the target in that very step.
    const float nearTarget = std::nextafter (1.0f, 2.0f);
    // The step computes 1 again, equal to the previous value, and that stall is what snaps the
    // value onto the target.
    EXPECT_EQ (smoother.step (nearTarget), nearTarget);
    EXPECT_EQ (smoother.getPreviousValue(), nearTarget);
}

TEST (TimeConstantSmoother, GlidesToAFarTargetAndThenLandsOnItExactly)
{
    TimeConstantSmoother smoother (20.0f, logConstant99Percent, 0.0f);
    float value = 0.0f;
    int steps = 0;

    // The step cap keeps a smoother that never lands from hanging the test.
    while (value != 1.0f && steps < 100000)
    {
        value = smoother.step (1.0f);
        ++steps;
    }

    EXPECT_EQ (value, 1.0f);
    // More than 882 steps because 882 only reach 99 %; fewer than 20000 shows the landing rule
    // cuts off the remaining tail.
    EXPECT_GT (steps, 882);
    EXPECT_LT (steps, 20000);
    EXPECT_EQ (smoother.step (1.0f), 1.0f);
}

TEST (TimeConstantSmoother, Covers99PercentOfAStepIn20MsAt44100Hz)
{
    TimeConstantSmoother smoother (20.0f, logConstant99Percent, 0.0f);
    float value = 0.0f;

    // 20 ms at 44100 Hz is 882 samples: after 881 the value is still below 0.99, and the 882nd
    // brings it to about 0.99.
    for (int i = 0; i < 881; ++i)
        value = smoother.step (1.0f);

    EXPECT_LT (value, 0.99f);

    value = smoother.step (1.0f);
    EXPECT_NEAR (value, 0.99f, 2.0e-4f);
}

TEST (TimeConstantSmoother, AfterANewRateTakesOneStillStepBeforeLanding)
{
    struct Case
    {
        const char* label;
        float restValue;
        float expectedPrevious;
    };

    // After a new rate the previous value becomes the negated current value, or 1 when that is 0,
    // so it differs from the current value: -0.5 for 0.5, 12 for -12.
    const Case cases[] = {
        { "at rest on 0.5", 0.5f, -0.5f },
        { "at rest on -12", -12.0f, 12.0f },
        { "at rest on 0", 0.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        TimeConstantSmoother smoother (20.0f, logConstant99Percent, c.restValue);
        smoother.step (c.restValue);
        smoother.step (c.restValue);

        smoother.setSampleRate (96000.0f);
        EXPECT_EQ (smoother.getCurrentValue(), c.restValue);
        EXPECT_EQ (smoother.getPreviousValue(), c.expectedPrevious);
        EXPECT_EQ (smoother.getCoefficient(), timeConstantCoefficient (20.0f, logConstant99Percent, 96000.0f));

        // The first step keeps the value and the second lands on a target too close to move it.
        const float target = c.restValue == 0.0f ? 0.0f : std::nextafter (c.restValue, 100.0f);
        EXPECT_EQ (smoother.step (target), c.restValue);
        EXPECT_EQ (smoother.step (target), target);
    }
}

TEST (TimeConstantSmoother, KeepsItsValueMidGlideAcrossANewRate)
{
    TimeConstantSmoother at44 (20.0f, logConstant99Percent, 0.0f);

    for (int i = 0; i < 100; ++i)
        at44.step (1.0f);

    const float midGlide = at44.getCurrentValue();
    // Mid-glide the value carries over, and the next step keeps rising toward 1 with the
    // coefficient for 88.2 kHz.
    at44.setSampleRate (88200.0f);

    EXPECT_EQ (at44.getCurrentValue(), midGlide);
    EXPECT_EQ (at44.getSampleRate(), 88200.0f);
    EXPECT_GT (at44.step (1.0f), midGlide);
}

//==============================================================================
TEST (EnvelopeFollower, LeavesItsValueAloneWhenTheInputEqualsIt)
{
    EnvelopeFollower follower (10.0f, 100.0f, logConstant99Percent, 3.0f);

    // An input equal to the value leaves it unchanged, whichever coefficient applies.
    EXPECT_EQ (follower.step (3.0f), 3.0f);
    EXPECT_EQ (follower.step (3.0f), 3.0f);
}

TEST (EnvelopeFollower, UsesTheAttackTimeForRisingAndTheReleaseTimeForFallingInput)
{
    EnvelopeFollower follower (0.0f, 100.0f, logConstant99Percent, 0.0f);

    // Attack 0 takes any higher input at once.
    EXPECT_EQ (follower.step (6.0f), 6.0f);

    const float fallen = follower.step (0.0f);
    const float releaseCoefficient = timeConstantCoefficient (100.0f, logConstant99Percent, 44100.0f);
    // Falling from 6 toward 0, the value moves by the release coefficient times the distance: 6 +
    // c × (0 − 6) = 6 − 6c.
    EXPECT_FLOAT_EQ (fallen, 6.0f - 6.0f * releaseCoefficient);

    follower.setAttackTime (10.0f);
    EXPECT_EQ (follower.getAttackCoefficient(), timeConstantCoefficient (10.0f, logConstant99Percent, 44100.0f));

    const float risen = follower.step (10.0f);
    // With a 10 ms attack the rise toward 10 is only partial, so it lands strictly between the old
    // value and the input.
    EXPECT_GT (risen, fallen);
    EXPECT_LT (risen, 10.0f);
}

TEST (EnvelopeFollower, RecomputesBothCoefficientsForANewRateAndKeepsItsValue)
{
    // Attack 100 ms, release 10 ms, 63 % constant, starting value 250.
    EnvelopeFollower follower (100.0f, 10.0f, logConstant63Percent, 250.0f);
    follower.setSampleRate (48000.0f);

    EXPECT_EQ (follower.getValue(), 250.0f);
    EXPECT_EQ (follower.getAttackCoefficient(), timeConstantCoefficient (100.0f, logConstant63Percent, 48000.0f));
    EXPECT_EQ (follower.getReleaseCoefficient(), timeConstantCoefficient (10.0f, logConstant63Percent, 48000.0f));

    follower.setReleaseTime (0.0f);
    // Release time 0 gives a coefficient of 1, so the fall from 250 to 2 completes in a single
    // step.
    EXPECT_EQ (follower.getReleaseCoefficient(), 1.0f);
    EXPECT_EQ (follower.step (2.0f), 2.0f);
}

TEST (EnvelopeFollower, StepsWithANewReleaseTimeExactlyAsSettingItFirstWould)
{
    EnvelopeFollower lazy (1.0f, 50.0f, logConstant99Percent, 0.0f);
    EnvelopeFollower eager (1.0f, 50.0f, logConstant99Percent, 0.0f);

    veltraxon::test::LcgNoise noise (7u);
    auto next = [&noise] { return noise.nextUnit(); };

    // A zero release time on every fifth step and a rate change halfway cover both the zero-time
    // case and coefficient recomputation; ASSERT_EQ demands bit-identical results from both paths.
    for (int i = 0; i < 20000; ++i)
    {
        const float input = next() * 30.0f;
        const float releaseMs = i % 5 == 0 ? 0.0f : 100.0f + 2300.0f * next();

        if (i == 10000)
        {
            lazy.setSampleRate (96000.0f);
            eager.setSampleRate (96000.0f);
        }

        eager.setReleaseTime (releaseMs);
        const float expected = eager.step (input);
        ASSERT_EQ (lazy.stepWithReleaseTime (input, releaseMs), expected) << "step " << i;
        ASSERT_EQ (lazy.getReleaseTime(), eager.getReleaseTime()) << "step " << i;
        ASSERT_EQ (lazy.getReleaseCoefficient(), eager.getReleaseCoefficient()) << "step " << i;
    }
}

//==============================================================================
TEST (CrestFactorDetector, AnswersZeroDecibelsForSilenceAfterANewRate)
{
    CrestFactorDetector detector;

    for (int i = 0; i < 100; ++i)
        detector.step (i % 7 == 0 ? 0.5f : 0.01f);

    // A new rate clears the peak and the mean, so silence afterwards reports exactly 0 dB.
    detector.setSampleRate (48000.0f);
    EXPECT_EQ (detector.peak, 0.0f);
    EXPECT_EQ (detector.mean, 0.0f);

    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (detector.step (0.0f), 0.0f);
}

TEST (CrestFactorDetector, TakesANewPeakAtOnceAndFallsTowardZeroDecibelsOnASteadyInput)
{
    CrestFactorDetector detector;

    const float first = detector.step (0.25f);
    EXPECT_EQ (detector.peak, 0.25f);
    EXPECT_GT (first, 30.0f); // the mean has barely started to rise

    float previous = first;

    for (int i = 0; i < 44100 * 3; ++i)
    {
        const float crestFactor = detector.step (0.25f);
        // On a steady input the crest factor never rises, since the mean only climbs toward the
        // fixed peak.
        ASSERT_LE (crestFactor, previous) << "sample " << i;
        previous = crestFactor;
    }

    // The mean stops a few ulps short of the input, where one step no longer moves it.
    EXPECT_NEAR (previous, 0.0f, 5.0e-3f);
}

TEST (CrestFactorDetector, MeasuresPeakOverRmsOfAPulseTrain)
{
    // One pulse in every ten samples: peak over mean square is 10, or 10 dB.
    CrestFactorDetector detector;
    float crestFactor = 0.0f;

    // Four seconds let the mean settle many time constants past its start.
    for (int i = 0; i < 44100 * 4; ++i)
        crestFactor = detector.step (i % 10 == 0 ? 1.0f : 0.0f);

    EXPECT_NEAR (crestFactor, 10.0f, 0.05f);
}

TEST (CrestFactorDetector, UsesACoefficientOfOneForAZeroRate)
{
    CrestFactorDetector detector;
    // The default coefficient is the 200 ms, 63 % value at 44100 Hz from the reference table
    // above.
    EXPECT_NEAR (detector.coefficient, 0.000113666f, 1.0e-9f);

    detector.setSampleRate (0.0f);
    EXPECT_EQ (detector.coefficient, 1.0f);
    EXPECT_EQ (detector.step (0.5f), 0.0f); // peak and mean both follow at once
}
