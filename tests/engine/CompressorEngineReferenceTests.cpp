#include <gtest/gtest.h>

#include "CompressorEngine.h"
#include "CompressorEngineBiquad.h"
#include "CompressorEngineSmoothing.h"
#include "EngineTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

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
    ReferenceEngine()
    {
        const auto design = makeBiquadCoefficients (4, 20.0f, 0.5f, 0.0f, 44100.0f);
        left.setCoefficients (design);
        right.setCoefficients (design);
    }

    void setSampleRate (float fs)
    {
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
        const float times[] = { 0.1f, 0.3f, 1.0f, 3.0f, 10.0f, 30.0f };
        envelope.setAttackTime (times[i]);
    }

    void setReleaseIndex (int i)
    {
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
        prefilterOn = i == 0;
        designFrequency = frequencies[i];
        const auto design = makeBiquadCoefficients (4, designFrequency, 0.5f, 0.0f, designRate);
        left.setCoefficients (design);
        right.setCoefficients (design);
    }

    void setOutputGainDb (float g) { outputGain = powf (10.0f, g / 20.0f); }

    static void setDenormalBits()
    {
#if defined(__SSE__)
        _mm_setcsr (_mm_getcsr() | 0x8040u);
#endif
    }

    float detector (float l, float r, float key) const
    {
        return keyDetection ? std::fabs (key) : (std::fabs (l) + std::fabs (r)) * 0.5f;
    }

    void processStereo (float* l, float* r, float key)
    {
        if (prefilterOn)
        {
            setDenormalBits();
            *l = left.processSample (*l);
            setDenormalBits();
            *r = right.processSample (*r);
        }

        const float d = detector (*l, *r, key);
        const float cf = crest.step (d * d);

        if (automatic)
        {
            const float target = cf > 0.0f ? 100.0f + (2400.0f - 100.0f) / (cf + 1.0f) : 100.0f + (2400.0f - 100.0f);
            const float ms = releaseFollower.step (target);
            envelope.setReleaseTime (ms);
        }

        const float d2 = detector (*l, *r, key);
        const float x = sqrtf (std::max (rms.step (d2 * d2), 0.0f));
        const float level = x < powf (10.0f, -4.8f) ? -96.0f : 20.0f * log10f (x);
        const float tc = thresholdSmoother.step (threshold);
        const float rc = ratioSmoother.step (ratio);
        const float s = 1.0f - 1.0f / rc;
        const float t = (width > 0.0f && low < level && level < high) ? (((level - low) / width) * 0.5f * s) * (low - level)
                                                                     : (tc - level) * s;
        const float v = -std::min (0.0f, t);
        const float e = envelope.step (v);
        gain = -e;
        const float g = powf (10.0f, -e / 20.0f);
        *l *= g;
        *r *= g;

        const float o = output.step (outputGain);
        *l *= o;
        *r *= o;
    }

    void processMono (float* sample, float key)
    {
        float copy = *sample;
        processStereo (sample, &copy, key);
    }

    BiquadSection left, right;
    float designRate = 44100.0f, designFrequency = 20.0f;
    bool prefilterOn = false, keyDetection = false, automatic = false;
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
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

struct Scenario
{
    std::string label;
    uint32_t seed;
    bool mono;
    bool denormalsFlushedFromTheStart;
};

// Drives both engines block by block the way the chain does, with settings that wander
// between blocks, and stops at the first sample where they differ.
void expectIdenticalToReference (const Scenario& scenario)
{
    SCOPED_TRACE (scenario.label);
    ScopedFloatingPointMode mode;

#if defined(__SSE__)
    if (scenario.denormalsFlushedFromTheStart)
        _mm_setcsr (_mm_getcsr() | 0x8040u);
    else
        ScopedFloatingPointMode::clearDenormalBits();
#endif

    const int numSamples = 48000 * 8;
    const auto signal = veltraxon::test::makeVariedSignal (numSamples, 48000.0f, scenario.seed);

    CompressorEngine engine;
    ReferenceEngine reference;
    std::mt19937 random (scenario.seed);

    auto both = [&] (auto&& call)
    {
        call (engine);
        call (reference);
    };

    both ([] (auto& e) { e.setSampleRate (48000.0f); });
    both ([] (auto& e) { e.setOutputGainDb (1.0f); });

    bool keyDetection = false;
    int position = 0;
    int block = 0;

    while (position < numSamples)
    {
        const int length = std::min (numSamples - position, 16 + (int) (random() % 1024));
        const auto choice = random() % 16;

        if (choice == 0)
        {
            const float rates[] = { 44100.0f, 48000.0f, 96000.0f, 192000.0f, 352800.0f };
            const float rate = rates[random() % 5];
            both ([rate] (auto& e) { e.setSampleRate (rate); });
        }

        const int ratioIndex = (int) (random() % 4);
        const int attackIndex = (int) (random() % 6);
        const int releaseIndex = (block % 3 == 0) ? 5 : (int) (random() % 6);
        // Without flush-to-zero from the start, the first quarter runs with the prefilter off
        // so that the smoothers meet denormals.
        const bool prefilterHeldOff = ! scenario.denormalsFlushedFromTheStart && position < numSamples / 4;
        const int prefilterIndex = prefilterHeldOff ? 1 + (int) (random() % 5) : (choice == 1 ? (int) (random() % 6) : 0);
        const float threshold = -60.0f + (float) (random() % 7000) * 0.01f;

        if (choice == 2)
            keyDetection = ! keyDetection;

        both ([&] (auto& e) {
            e.setRatioIndex (ratioIndex);
            e.setAttackIndex (attackIndex);
            e.setReleaseIndex (releaseIndex);
            e.setPrefilter (prefilterIndex);
            e.setThreshold (threshold);
        });

        for (int i = position; i < position + length; ++i)
        {
            float l = signal.left[(size_t) i], r = signal.right[(size_t) i];
            float refL = l, refR = r;
            const float key = keyDetection ? signal.key[(size_t) i] : 0.0f;

            engine.setSidechainDetect (keyDetection);
            reference.keyDetection = keyDetection;

            if (scenario.mono)
            {
                engine.processMono (&l, key);
                reference.processMono (&refL, key);
            }
            else
            {
                engine.processStereo (&l, &r, key);
                reference.processStereo (&refL, &refR, key);
            }

            const bool same = bitsOf (l) == bitsOf (refL) && bitsOf (engine.getGainDb()) == bitsOf (reference.gain)
                              && (scenario.mono || bitsOf (r) == bitsOf (refR));

            if (! same)
            {
                ADD_FAILURE() << "first difference at sample " << i << " (block " << block << "): left " << l << " vs " << refL
                              << ", right " << r << " vs " << refR << ", gain " << engine.getGainDb() << " vs " << reference.gain;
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
