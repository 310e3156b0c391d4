/*
 * Checks bit for bit that CompressorEngine's per-sample and block calls give the same output and
 * gain as ReferenceEngine, a plain per-sample chain built from the same biquad and smoothing
 * types: prefilter, crest-factor detector, automatic release follower, RMS smoother, soft-knee
 * gain computer, gain envelope and output smoother. EnginePair makes every setter call on both, so
 * their settings cannot drift apart. ReferenceRun adds a seeded signal, a seeded generator and a
 * floating-point mode that is set before either engine exists. The long-run drivers redraw
 * settings between blocks from that generator and stop at the first differing sample. The knee
 * tests sweep a key level slowly across the threshold and the knee bounds, and the block driver
 * also compares all carried-over state and the flush-to-zero bits after each block.
 */
#include <gtest/gtest.h>

#include "CompressorEngine.h"
#include "CompressorEngineBiquad.h"
#include "CompressorEngineSmoothing.h"
#include "support/EngineProbe.h"
#include "support/FloatingPointMode.h"
#include "support/StereoSignals.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#if defined(__SSE__)
    #include <xmmintrin.h>
#endif

using veltraxon::test::ScopedFloatingPointMode;

namespace
{
/** The per-sample path written out step by step, with nothing worked out once for two uses
    and nothing skipped: the engine's faster path must match it to the bit.
*/
struct ReferenceEngine
{
    // Designs at 20 Hz and 44.1 kHz, the initial designFrequency and designRate, so a reference
    // that never gets setSampleRate or setPrefilter still has coefficients.
    ReferenceEngine()
    {
        const auto design = makeBiquadCoefficients (4, 20.0f, 0.5f, 0.0f, 44100.0f);
        left.setCoefficients (design);
        right.setCoefficients (design);
    }

    void setSampleRate (float fs)
    {
        // Filter history is cleared before the redesign at the new rate, and every smoother gets
        // the rate, but no smoother is reset, so smoothed values carry across a rate change.
        left.clearState();
        right.clearState();
        designRate = fs;
        const auto design = makeBiquadCoefficients (4, designFrequency, 0.5f, 0.0f, designRate);
        left.setCoefficients (design);
        right.setCoefficients (design);
        envelope.setSampleRate (fs);
        rms.setSampleRate (fs);
        ratioSmoother.setSampleRate (fs);
        thresholdSmoother.setSampleRate (fs);
        crest.setSampleRate (fs);
        releaseFollower.setSampleRate (fs);
        output.setSampleRate (fs);
    }

    void setAttackIndex (int i)
    {
        // Callers pass 0 to 5; the times go straight to the gain envelope.
        const float times[] = { 0.1f, 0.3f, 1.0f, 3.0f, 10.0f, 30.0f };
        envelope.setAttackTime (times[i]);
    }

    void setReleaseIndex (int i)
    {
        // Index 5 stores a release time of 0 and turns on automatic, after which processStereo
        // overwrites the envelope's release time on every sample.
        const float times[] = { 100.0f, 300.0f, 600.0f, 1200.0f, 2400.0f, 0.0f };
        envelope.setReleaseTime (times[i]);
        automatic = i == 5;
    }

    void setRatioIndex (int i)
    {
        const float ratios[] = { 2.0f, 4.0f, 10.0f, 20.0f };
        const float widths[] = { 0.0f, 12.0f, 24.0f, 36.0f };
        ratio = ratios[i];
        width = widths[i];
        // Knee bounds use the current threshold and setThreshold uses the current width, so either
        // setter may come first; ratio index 2 at threshold -24 gives -36 to -12 dB.
        low = threshold - width * 0.5f;
        high = threshold + width * 0.5f;
    }

    void setThreshold (float t)
    {
        threshold = t;
        low = t - width * 0.5f;
        high = t + width * 0.5f;
    }

    void setPrefilter (int i)
    {
        const float frequencies[] = { 20.0f, 30.0f, 60.0f, 105.0f, 125.0f, 185.0f };
        // Only index 0 runs the prefilter, yet every index redesigns both sections at its
        // frequency, so the coefficients follow the index whether the filter runs or not.
        prefilterOn = i == 0;
        designFrequency = frequencies[i];
        const auto design = makeBiquadCoefficients (4, designFrequency, 0.5f, 0.0f, designRate);
        left.setCoefficients (design);
        right.setCoefficients (design);
    }

    // Stored as a linear factor that the output smoother glides toward: 1 dB gives 10^0.05, about
    // 1.122.
    void setOutputGainDb (float g) { outputGain = powf (10.0f, g / 20.0f); }

    static void setDenormalBits()
    {
#if defined(__SSE__)
        // The mask is ORed into the current control word, so bits already set stay set; this runs
        // before each prefiltered sample, so the reference leaves the same mode behind as the
        // engine, which the block driver compares.
        _mm_setcsr (_mm_getcsr() | 0x8040u);
#endif
    }

    float detector (float l, float r, float key) const
    {
        // In mono both channels hold the same sample, so the mean of the magnitudes reduces to
        // |l|.
        return keyDetection ? std::fabs (key) : (std::fabs (l) + std::fabs (r)) * 0.5f;
    }

    void processStereo (float* l, float* r, float key)
    {
        // Filtering happens in place before detection, so the detector and the gain stage both see
        // the filtered audio.
        if (prefilterOn)
        {
            setDenormalBits();
            *l = left.processSample (*l);
            setDenormalBits();
            *r = right.processSample (*r);
        }

        const float d = detector (*l, *r, key);
        // The crest-factor detector is fed squared detector values.
        const float cf = crest.step (d * d);

        if (automatic)
        {
            // Maps crest factor to a release target in ms: cf 1 gives 100 + 2300/2 = 1250, a large
            // cf nears 100, and cf of 0 or below gives 2400; the follower smooths the target, and
            // the result sets the release time before this sample's envelope step.
            const float target = cf > 0.0f ? 100.0f + (2400.0f - 100.0f) / (cf + 1.0f) : 100.0f + (2400.0f - 100.0f);
            const float ms = releaseFollower.step (target);
            envelope.setReleaseTime (ms);
        }

        // Computed again rather than reusing d, as the step-by-step path repeats each step; l and
        // r are unchanged since, so d2 equals d.
        const float d2 = detector (*l, *r, key);
        // The max keeps sqrtf's argument non-negative.
        const float x = sqrtf (std::max (rms.step (d2 * d2), 0.0f));
        // The floor 10^-4.8 is exactly -96 dB, so the pinned value meets the logarithm with no
        // step and log10f never sees zero.
        const float level = x < powf (10.0f, -4.8f) ? -96.0f : 20.0f * log10f (x);
        const float tc = thresholdSmoother.step (threshold);
        const float rc = ratioSmoother.step (ratio);
        const float s = 1.0f - 1.0f / rc;
        // The knee term uses the unsmoothed low and width; the straight line uses the smoothed
        // threshold. Example with threshold -24, ratio 10 (s 0.9), width 24: level -30 gives
        // (6/24)·0.5·0.9·(-6) = -0.675, and level -6 gives (-24 + 6)·0.9 = -16.2 once tc has
        // settled.
        const float t = (width > 0.0f && low < level && level < high) ? (((level - low) / width) * 0.5f * s) * (low - level)
                                                                      : (tc - level) * s;
        // Below the threshold t is positive and is clipped to 0, so v is the wanted reduction in
        // dB and is never negative.
        const float v = -std::min (0.0f, t);
        const float e = envelope.step (v);
        // The negated envelope is what the tests compare with the engine's getGainDb.
        gain = -e;
        // e of 6 dB gives a factor of about 0.501.
        const float g = powf (10.0f, -e / 20.0f);
        *l *= g;
        *r *= g;

        // The output smoother advances once per sample whether or not the gain changed.
        const float o = output.step (outputGain);
        *l *= o;
        *r *= o;
    }

    void processMono (float* sample, float key)
    {
        // The right channel is a throwaway copy, so both channels are equal and only the left
        // result is kept, while the right filter's state still advances.
        float copy = *sample;
        processStereo (sample, &copy, key);
    }

    /** Forgets the signal the way the engine's reset does; every setting stays. */
    void reset()
    {
        left.clearState();
        right.clearState();
        gain = 0.0f;
        envelope.reset (0.0f);
        rms.reset (0.0f);
        // Ratio, threshold and output smoothers restart on their targets rather than on 0, so no
        // glide follows a reset; designRate, the coefficients and every flag stay as they were.
        ratioSmoother.reset (ratio);
        thresholdSmoother.reset (threshold);
        crest.peak = 0.0f;
        crest.mean = 0.0f;
        releaseFollower.reset (0.0f);
        output.reset (outputGain);
    }

    BiquadSection left, right;
    float designRate = 44100.0f, designFrequency = 20.0f;
    bool prefilterOn = false, keyDetection = false, automatic = false;
    // low and high are the knee bounds that setThreshold and setRatioIndex keep in step; ratio 1
    // makes s zero, so there is no reduction until setRatioIndex.
    float ratio = 1.0f, threshold = 0.0f, width = 0.0f, low = 0.0f, high = 0.0f, gain = 0.0f, outputGain = 1.0f;
    EnvelopeFollower envelope { 0.0f, 0.0f, logConstant99Percent, 0.0f };
    TimeConstantSmoother rms { 0.5f, logConstant63Percent, 0.0f };
    TimeConstantSmoother ratioSmoother { 20.0f, logConstant99Percent, 1.0f };
    TimeConstantSmoother thresholdSmoother { 20.0f, logConstant99Percent, 0.0f };
    TimeConstantSmoother output { 20.0f, logConstant99Percent, 1.0f };
    CrestFactorDetector crest;
    EnvelopeFollower releaseFollower { 100.0f, 10.0f, logConstant63Percent, 0.0f };
};

uint32_t bitsOf (float value)
{
    uint32_t bits;
    // Copying the bytes gives the exact bit pattern, so +0 and -0 or differing NaNs count as
    // different where == would not.
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

struct Scenario
{
    std::string label;
    uint32_t seed;
    bool mono;
    // When false, the mode starts with the bits cleared and only the prefilter's own setting turns
    // them on.
    bool denormalsFlushedFromTheStart;
};

/** The caller's floating-point mode, put back afterwards; in between, flush-to-zero on or off. */
struct ScenarioFloatingPointMode
{
    // As a member, scoped is constructed before this body runs, so it is in place before either
    // branch changes the mode.
    explicit ScenarioFloatingPointMode (bool denormalsFlushedFromTheStart)
    {
#if defined(__SSE__)
        if (denormalsFlushedFromTheStart)
            _mm_setcsr (_mm_getcsr() | 0x8040u);
        else
            ScopedFloatingPointMode::clearDenormalBits();
#endif
    }

    ScopedFloatingPointMode scoped;
};

/** The engine and the step-by-step path side by side. */
struct EnginePair
{
    /** Makes the same call on both. */
    template <typename Call>
    void both (Call&& call)
    {
        // The engine is called first; the generic lambda is instantiated once for each type, so
        // both need the same setter names.
        call (engine);
        call (reference);
    }

    CompressorEngine engine;
    ReferenceEngine reference;
};

/** Both engines on eight seconds of a varied signal at 48 kHz, set up alike. The mode comes first,
    as a host sets it before its first call, and goes last.
*/
struct ReferenceRun : ScenarioFloatingPointMode
    , EnginePair
{
    // Bases are built in the order listed, so the mode is set before either engine is constructed
    // and is restored after both are gone.
    ReferenceRun (uint32_t seed, bool denormalsFlushedFromTheStart)
        : ScenarioFloatingPointMode (denormalsFlushedFromTheStart)
        , signal (veltraxon::test::makeVariedSignal (numSamples, 48000.0f, seed))
        , random (seed)
    {
        both ([] (auto& e) { e.setSampleRate (48000.0f); });
        both ([] (auto& e) { e.setOutputGainDb (1.0f); });
    }

    // 384000 samples.
    static constexpr int numSamples = 48000 * 8;

    const veltraxon::test::StereoSignal signal;
    // Seeded like the signal, and every setting is drawn from it, so a seed replays the same run
    // exactly.
    std::mt19937 random;
};

/** Steps in a creep of the key through the last decibel below a threshold and its knee bound. */
constexpr int kneeCrossingSteps = 40000;

/** The key's level in dB at a step of that creep, where a shortcut around the logarithm would first go wrong. */
float kneeCrossingLevelDb (float threshold, int ratioIndex, int step)
{
    const float widths[] = { 0.0f, 12.0f, 24.0f, 36.0f };
    const float lowestDb = threshold - widths[ratioIndex] * 0.5f - 1.0f;
    // Rises by w/2 + 1.2 dB over the steps, ending 0.2 dB above the threshold: threshold -24 with
    // width 12 sweeps from -31 to about -23.8, passing the lower bound -30 near step 5556.
    return lowestDb + (float) step * (widths[ratioIndex] * 0.5f + 1.2f) / (float) kneeCrossingSteps;
}

// Drives both engines block by block the way the chain does, with settings that wander
// between blocks, and stops at the first sample where they differ.
void expectIdenticalToReference (const Scenario& scenario)
{
    SCOPED_TRACE (scenario.label);
    ReferenceRun run (scenario.seed, scenario.denormalsFlushedFromTheStart);

    bool keyDetection = false;
    int position = 0;
    int block = 0;

    while (position < run.numSamples)
    {
        // Blocks of 16 to 1039 samples, clipped at the end of the signal.
        const int length = std::min (run.numSamples - position, 16 + (int) (run.random() % 1024));
        // 0 changes the rate, 1 draws a random prefilter and 2 toggles key detection; each lands
        // one time in 16.
        const auto choice = run.random() % 16;

        if (choice == 0)
        {
            const float rates[] = { 44100.0f, 48000.0f, 96000.0f, 192000.0f, 352800.0f };
            const float rate = rates[run.random() % 5];
            run.both ([rate] (auto& e) { e.setSampleRate (rate); });
        }

        const int ratioIndex = (int) (run.random() % 4);
        const int attackIndex = (int) (run.random() % 6);
        // Every third block uses automatic release, so the release follower runs often.
        const int releaseIndex = (block % 3 == 0) ? 5 : (int) (run.random() % 6);
        // Without flush-to-zero from the start, the first quarter runs with the prefilter off
        // so that the smoothers meet denormals.
        const bool prefilterHeldOff = ! scenario.denormalsFlushedFromTheStart && position < run.numSamples / 4;
        // Held off means indices 1 to 5, all with the filter off; otherwise index 0 runs it unless
        // choice 1 draws any index. The draws happen only on their branch, so changing this line
        // shifts all later draws for a seed.
        const int prefilterIndex = prefilterHeldOff ? 1 + (int) (run.random() % 5) : (choice == 1 ? (int) (run.random() % 6) : 0);
        // Threshold from -60 to +9.99 dB in 0.01 dB steps.
        const float threshold = -60.0f + (float) (run.random() % 7000) * 0.01f;

        if (choice == 2)
            keyDetection = ! keyDetection;

        // All setters run every block, even with unchanged values, and both engines get the same
        // values because the draws happen once, beforehand.
        run.both ([&] (auto& e) {
            e.setRatioIndex (ratioIndex);
            e.setAttackIndex (attackIndex);
            e.setReleaseIndex (releaseIndex);
            e.setPrefilter (prefilterIndex);
            e.setThreshold (threshold);
        });

        for (int i = position; i < position + length; ++i)
        {
            float l = run.signal.left[(size_t) i], r = run.signal.right[(size_t) i];
            float refL = l, refR = r;
            // The reference ignores the key while key detection is off.
            const float key = keyDetection ? run.signal.key[(size_t) i] : 0.0f;

            run.engine.setSidechainDetect (keyDetection);
            run.reference.keyDetection = keyDetection;

            if (scenario.mono)
            {
                run.engine.processMono (&l, key);
                run.reference.processMono (&refL, key);
            }
            else
            {
                run.engine.processStereo (&l, &r, key);
                run.reference.processStereo (&refL, &refR, key);
            }

            // Left output and gain are always compared, right only in stereo.
            const bool same = bitsOf (l) == bitsOf (refL) && bitsOf (run.engine.getGainDb()) == bitsOf (run.reference.gain)
                              && (scenario.mono || bitsOf (r) == bitsOf (refR));

            if (! same)
            {
                ADD_FAILURE() << "first difference at sample " << i << " (block " << block << "): left " << l << " vs " << refL
                              << ", right " << r << " vs " << refR << ", gain " << run.engine.getGainDb() << " vs " << run.reference.gain;
                // Stops at the first difference, since later samples would differ too.
                return;
            }
        }

        position += length;
        ++block;
    }
}
} // namespace

TEST (CompressorEngineReference, MatchesTheStepByStepPathToTheBitOverALongVariedSignal)
{
    // Two scenarios leave denormals on until the prefilter runs, one stereo and one mono.
    const Scenario scenarios[] = {
        { "stereo, seed 1, flush-to-zero from the start", 1u, false, true },
        { "stereo, seed 2, denormals allowed until the prefilter runs", 2u, false, false },
        { "stereo, seed 3", 3u, false, true },
        { "mono, seed 4", 4u, true, true },
        { "mono, seed 5, denormals allowed until the prefilter runs", 5u, true, false },
    };

    for (const auto& scenario : scenarios)
        expectIdenticalToReference (scenario);
}

TEST (CompressorEngineReference, MatchesTheStepByStepPathWhereTheLevelCrossesTheThresholdAndTheKnee)
{
    ScopedFloatingPointMode mode;

    // A key that creeps up through the last decibel below each threshold and knee bound,
    // where a shortcut around the logarithm would first go wrong.
    for (const float threshold : { -47.3f, -24.0f, -6.02f, 0.0f, 11.5f })
    {
        // Index 0 has no knee; 1 and 3 have widths of 12 and 36 dB.
        for (const int ratioIndex : { 0, 1, 3 })
        {
            SCOPED_TRACE ("threshold " + std::to_string (threshold) + ", ratio index " + std::to_string (ratioIndex));
            EnginePair pair;
            auto& [engine, reference] = pair;

            pair.both ([&] (auto& e) {
                e.setSampleRate (48000.0f);
                e.setThreshold (threshold);
                e.setRatioIndex (ratioIndex);
                e.setAttackIndex (0);
                // Fastest attack with a 100 ms release, so the gain follows the key closely.
                e.setReleaseIndex (0);
            });

            // Set once for the reference; the engine's flag is set on every step.
            reference.keyDetection = true;

            for (int i = 0; i < kneeCrossingSteps; ++i)
            {
                const float levelDb = kneeCrossingLevelDb (threshold, ratioIndex, i);
                // The key is the linear amplitude of levelDb, and with key detection the detector
                // takes its magnitude as the level.
                const float key = std::pow (10.0f, levelDb / 20.0f);
                // The audio is a fresh ±0.5 on each step, so only the key moves the level.
                float l = 0.5f, r = -0.5f, refL = l, refR = r;

                engine.setSidechainDetect (true);
                engine.processStereo (&l, &r, key);
                reference.processStereo (&refL, &refR, key);

                if (bitsOf (l) != bitsOf (refL) || bitsOf (engine.getGainDb()) != bitsOf (reference.gain))
                {
                    ADD_FAILURE() << "first difference at step " << i << " (" << levelDb << " dB): gain " << engine.getGainDb()
                                  << " vs " << reference.gain;
                    break;
                }
            }
        }
    }
}

TEST (CompressorEngineReference, BlocksMatchTheStepByStepPathWhereTheLevelCrossesTheThresholdAndTheKnee)
{
    ScopedFloatingPointMode mode;

    // The same creeping key as above, through the block calls, where the gain computer takes
    // four samples at once and skips the logarithm below the threshold and the knee.
    for (const float threshold : { -47.3f, -24.0f, -6.02f, 0.0f, 11.5f })
    {
        for (const int ratioIndex : { 0, 1, 2, 3 })
        {
            SCOPED_TRACE ("threshold " + std::to_string (threshold) + ", ratio index " + std::to_string (ratioIndex));
            EnginePair pair;
            auto& [engine, reference] = pair;

            pair.both ([&] (auto& e) {
                e.setSampleRate (48000.0f);
                e.setThreshold (threshold);
                e.setRatioIndex (ratioIndex);
                e.setAttackIndex (0);
                // Ratio index 2 runs with automatic release, so the release follower is crossed as
                // well.
                e.setReleaseIndex (ratioIndex == 2 ? 5 : 0);
            });

            engine.setSidechainDetect (true);
            reference.keyDetection = true;

            const int steps = kneeCrossingSteps;
            std::vector<float> keys ((size_t) steps), left ((size_t) steps, 0.5f), right ((size_t) steps, -0.5f);

            for (int i = 0; i < steps; ++i)
                keys[(size_t) i] = std::pow (10.0f, kneeCrossingLevelDb (threshold, ratioIndex, i) / 20.0f);

            // Blocks of 509: 78 full blocks, then one of 298.
            for (int start = 0; start < steps; start += 509)
                engine.processStereoBlock (left.data() + start, right.data() + start, keys.data() + start, std::min (509, steps - start));

            // The reference runs after the engine has finished, on its own copies of the same
            // inputs.
            for (int i = 0; i < steps; ++i)
            {
                float refL = 0.5f, refR = -0.5f;
                reference.processStereo (&refL, &refR, keys[(size_t) i]);

                if (bitsOf (left[(size_t) i]) != bitsOf (refL) || bitsOf (right[(size_t) i]) != bitsOf (refR))
                {
                    ADD_FAILURE() << "first difference at step " << i << ": " << left[(size_t) i] << " vs " << refL;
                    break;
                }
            }

            // The block call leaves only its last gain, so the gain is compared once, at the end.
            EXPECT_EQ (bitsOf (engine.getGainDb()), bitsOf (reference.gain));
        }
    }
}

namespace
{
struct BlockScenario
{
    std::string label;
    uint32_t seed;
    bool mono;
    int blockSize; // 0: sizes drawn from 1, 7, 512 and 4096 and in between
    bool denormalsFlushedFromTheStart;
};

// Everything that carries over from one block to the next, so that state which the output
// shows only much later (a smoother's previous value, a stale release time) is caught at once.
std::string firstStateDifference (const CompressorEngine& engine, const ReferenceEngine& reference)
{
    // The order of this list decides which difference is reported; std::to_string prints six
    // decimals, so values that differ only in low bits can print alike.
    const std::pair<const char*, std::pair<float, float>> values[] = {
        { "gain", { engine.getGainDb(), reference.gain } },
        { "envelope", { EngineProbe::gainEnvelope (engine).getValue(), reference.envelope.getValue() } },
        { "envelope release time", { EngineProbe::gainEnvelope (engine).getReleaseTime(), reference.envelope.getReleaseTime() } },
        { "envelope release coefficient", { EngineProbe::gainEnvelope (engine).getReleaseCoefficient(), reference.envelope.getReleaseCoefficient() } },
        { "release-time follower", { EngineProbe::releaseTimeFollower (engine).getValue(), reference.releaseFollower.getValue() } },
        { "crest peak", { EngineProbe::crestFactorDetector (engine).peak, reference.crest.peak } },
        { "crest mean", { EngineProbe::crestFactorDetector (engine).mean, reference.crest.mean } },
        { "rms", { EngineProbe::rmsSmoother (engine).getCurrentValue(), reference.rms.getCurrentValue() } },
        { "rms previous", { EngineProbe::rmsSmoother (engine).getPreviousValue(), reference.rms.getPreviousValue() } },
        { "threshold", { EngineProbe::thresholdSmoother (engine).getCurrentValue(), reference.thresholdSmoother.getCurrentValue() } },
        { "threshold previous", { EngineProbe::thresholdSmoother (engine).getPreviousValue(), reference.thresholdSmoother.getPreviousValue() } },
        { "ratio", { EngineProbe::ratioSmoother (engine).getCurrentValue(), reference.ratioSmoother.getCurrentValue() } },
        { "ratio previous", { EngineProbe::ratioSmoother (engine).getPreviousValue(), reference.ratioSmoother.getPreviousValue() } },
        { "output", { EngineProbe::outputSmoother (engine).getCurrentValue(), reference.output.getCurrentValue() } },
        { "output previous", { EngineProbe::outputSmoother (engine).getPreviousValue(), reference.output.getPreviousValue() } },
        { "left x1", { EngineProbe::leftPrefilter (engine).x1, reference.left.x1 } },
        { "left x2", { EngineProbe::leftPrefilter (engine).x2, reference.left.x2 } },
        { "left y1", { EngineProbe::leftPrefilter (engine).y1, reference.left.y1 } },
        { "left y2", { EngineProbe::leftPrefilter (engine).y2, reference.left.y2 } },
        { "right x1", { EngineProbe::rightPrefilter (engine).x1, reference.right.x1 } },
        { "right x2", { EngineProbe::rightPrefilter (engine).x2, reference.right.x2 } },
        { "right y1", { EngineProbe::rightPrefilter (engine).y1, reference.right.y1 } },
        { "right y2", { EngineProbe::rightPrefilter (engine).y2, reference.right.y2 } },
    };

    for (const auto& [name, pair] : values)
        if (bitsOf (pair.first) != bitsOf (pair.second))
            return std::string (name) + " " + std::to_string (pair.first) + " vs " + std::to_string (pair.second);

    // Empty means every value matched bit for bit.
    return {};
}

// Drives the engine's block calls and the step-by-step path over the same signal, with every
// setter called between blocks at random moments (some long stretches without any, so the
// smoothers come to rest), key detection switched, new rates and resets, and stops at the
// first sample where they differ.
void expectBlocksIdenticalToReference (const BlockScenario& scenario)
{
    SCOPED_TRACE (scenario.label);
    ReferenceRun run (scenario.seed, scenario.denormalsFlushedFromTheStart);
    // Index 0 runs the prefilter, 2 leaves it off, so denormal scenarios start unfiltered.
    const int firstPrefilter = scenario.denormalsFlushedFromTheStart ? 0 : 2;
    run.both ([firstPrefilter] (auto& e) { e.setPrefilter (firstPrefilter); });

    bool keyDetection = false;
    int position = 0;
    int nextChange = 0;
    int block = 0;
    std::vector<float> left, right;

    while (position < run.numSamples)
    {
        // Settings change only when a block starts at or past nextChange, so a block may run
        // beyond it.
        if (position >= nextChange)
        {
            // Mostly short stretches, now and then one long enough for every smoother to rest.
            nextChange = position + (run.random() % 4 == 0 ? 20000 + (int) (run.random() % 20000) : 1 + (int) (run.random() % 3000));
            const bool prefilterHeldOff = ! scenario.denormalsFlushedFromTheStart && position < run.numSamples / 4;
            // One draw picks the setters by its residues: ratio 1/2, attack 1/3, release 2/5,
            // threshold 3/7, output 1/11, prefilter 3/13, key 3/17, rate 1/29, reset 1/31; several
            // can fire together.
            const auto pick = run.random();

            if (pick % 2 == 0)
            {
                const int index = (int) (run.random() % 4);
                run.both ([index] (auto& e) { e.setRatioIndex (index); });
            }

            if (pick % 3 == 0)
            {
                const int index = (int) (run.random() % 6);
                run.both ([index] (auto& e) { e.setAttackIndex (index); });
            }

            if (pick % 5 < 2)
            {
                const int index = (int) (run.random() % 6);
                run.both ([index] (auto& e) { e.setReleaseIndex (index); });
            }

            if (pick % 7 < 3)
            {
                const float threshold = -60.0f + (float) (run.random() % 7000) * 0.01f;
                run.both ([threshold] (auto& e) { e.setThreshold (threshold); });
            }

            if (pick % 11 == 0)
            {
                const float outputDb = -12.0f + (float) (run.random() % 2400) * 0.01f;
                run.both ([outputDb] (auto& e) { e.setOutputGainDb (outputDb); });
            }

            if (pick % 13 < 3 || prefilterHeldOff)
            {
                // Held off picks 1 to 5; otherwise one time in three any index, else 0.
                const int index = prefilterHeldOff ? 1 + (int) (run.random() % 5) : (run.random() % 3 == 0 ? (int) (run.random() % 6) : 0);
                run.both ([index] (auto& e) { e.setPrefilter (index); });
            }

            if (pick % 17 < 3)
                keyDetection = ! keyDetection;

            if (pick % 29 == 0)
            {
                const float rates[] = { 44100.0f, 48000.0f, 96000.0f, 192000.0f, 384000.0f };
                const float rate = rates[run.random() % 5];
                run.both ([rate] (auto& e) { e.setSampleRate (rate); });
            }

            if (pick % 31 == 0)
                run.both ([] (auto& e) { e.reset(); });
        }

        int length = scenario.blockSize;

        if (length == 0)
        {
            // The last size is drawn anew from 1 to 700 each block.
            const int sizes[] = { 1, 7, 512, 4096, 1 + (int) (run.random() % 700) };
            length = sizes[run.random() % 5];
        }

        length = std::min (length, run.numSamples - position);

        // The engine works in place on copies; the reference reads the original signal.
        left.assign (run.signal.left.begin() + position, run.signal.left.begin() + position + length);
        right.assign (run.signal.right.begin() + position, run.signal.right.begin() + position + length);
        // A null key tells the engine block call that there is no key; the reference gets 0 per
        // sample instead.
        const float* key = keyDetection ? run.signal.key.data() + position : nullptr;

        run.engine.setSidechainDetect (keyDetection);
        run.reference.keyDetection = keyDetection;

        // A host that leaves denormals on: each block starts without the bits, so a block that
        // failed to set them for its prefiltered samples would show.
        if (! scenario.denormalsFlushedFromTheStart)
            ScopedFloatingPointMode::clearDenormalBits();

        if (scenario.mono)
            run.engine.processMonoBlock (left.data(), key, length);
        else
            run.engine.processStereoBlock (left.data(), right.data(), key, length);

        // The engine's bits are captured here and compared after the reference has run the same
        // samples from the same starting mode.
        const auto engineModeBits = ScopedFloatingPointMode::denormalBits();

        if (! scenario.denormalsFlushedFromTheStart)
            ScopedFloatingPointMode::clearDenormalBits();

        for (int i = 0; i < length; ++i)
        {
            float refL = run.signal.left[(size_t) (position + i)];
            float refR = run.signal.right[(size_t) (position + i)];
            const float keyValue = keyDetection ? key[i] : 0.0f;

            if (scenario.mono)
                run.reference.processMono (&refL, keyValue);
            else
                run.reference.processStereo (&refL, &refR, keyValue);

            const bool same = bitsOf (left[(size_t) i]) == bitsOf (refL) && (scenario.mono || bitsOf (right[(size_t) i]) == bitsOf (refR));

            if (! same)
            {
                ADD_FAILURE() << "first difference at sample " << position + i << " (block " << block << ", length " << length
                              << "): left " << left[(size_t) i] << " vs " << refL << ", right " << right[(size_t) i] << " vs " << refR;
                return;
            }
        }

        // State is checked after every block, so a difference that shows in the output only later
        // is caught at once.
        const auto difference = firstStateDifference (run.engine, run.reference);

        if (! difference.empty() || engineModeBits != ScopedFloatingPointMode::denormalBits())
        {
            ADD_FAILURE() << "after block " << block << " (ending at sample " << position + length << "): "
                          << (difference.empty() ? "flush-to-zero bits" : difference);
            return;
        }

        position += length;
        ++block;
    }
}
} // namespace

TEST (CompressorEngineReference, BlocksMatchTheStepByStepPathToTheBitWhateverTheirLengthAndSettings)
{
    const BlockScenario scenarios[] = {
        { "stereo, blocks of 1", 11u, false, 1, true },
        { "stereo, blocks of 7", 12u, false, 7, true },
        { "stereo, blocks of 512", 13u, false, 512, true },
        { "stereo, blocks of 4096", 14u, false, 4096, true },
        { "stereo, mixed blocks, denormals allowed until the prefilter runs", 15u, false, 0, false },
        { "stereo, mixed blocks", 16u, false, 0, true },
        { "mono, blocks of 1", 21u, true, 1, true },
        { "mono, blocks of 7", 22u, true, 7, true },
        { "mono, blocks of 512", 23u, true, 512, true },
        { "mono, blocks of 4096", 24u, true, 4096, true },
        { "mono, mixed blocks, denormals allowed until the prefilter runs", 25u, true, 0, false },
    };

    for (const auto& scenario : scenarios)
        expectBlocksIdenticalToReference (scenario);
}
