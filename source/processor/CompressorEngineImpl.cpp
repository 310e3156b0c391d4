#include "CompressorEngineImpl.h"
#include "PerSample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 1)
    #include <xmmintrin.h>
#endif

#if defined(__SSE2__) || defined(_M_X64)
    #include <emmintrin.h>
#endif

namespace
{
constexpr float attackTimesMs[] = { 0.1f, 0.3f, 1.0f, 3.0f, 10.0f, 30.0f };
constexpr float releaseTimesMs[] = { 100.0f, 300.0f, 600.0f, 1200.0f, 2400.0f, 0.0f };
constexpr float ratios[] = { 2.0f, 4.0f, 10.0f, 20.0f };
constexpr float kneeWidthsDb[] = { 0.0f, 12.0f, 24.0f, 36.0f };
constexpr float prefilterFrequenciesHz[] = { 20.0f, 30.0f, 60.0f, 105.0f, 125.0f, 185.0f };
constexpr int automaticReleaseIndex = 5;

template <typename Table>
constexpr bool isIndexOf (const Table& table, int index) noexcept
{
    return index >= 0 && index < (int) (sizeof (table) / sizeof (table[0]));
}

// The prefilter must never run into denormals, whatever mode the caller left; the
// caller's own mode comes back when its scope ends (the processor's block scope).
// Writing the control register stalls the pipeline, so it is written only when a bit is missing.
inline void enableFlushToZeroAndDenormalsAreZero() noexcept
{
#if defined(__SSE__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 1)
    const unsigned int mode = _mm_getcsr();

    if ((mode & 0x8040u) != 0x8040u)
        _mm_setcsr (mode | 0x8040u);
#elif defined(__aarch64__)
    unsigned long long fpcr;
    __asm__ __volatile__("mrs %0, fpcr"
                         : "=r"(fpcr));

    if ((fpcr & (1ull << 24)) == 0)
        __asm__ __volatile__("msr fpcr, %0"
                             :
                             : "r"(fpcr | (1ull << 24)));
#endif
}

// Square roots of max (x, 0) as sqrtf gives them: sqrtps rounds exactly as sqrtss does, and
// maxps with 0 first passes -0 and NaN through as std::max (x, 0) does.
inline void squareRootsOfNonNegative (const float* values, float* roots, int numValues) noexcept
{
    int i = 0;
#if defined(__SSE2__) || defined(_M_X64)
    const __m128 zero = _mm_setzero_ps();

    for (; i + 4 <= numValues; i += 4)
        _mm_storeu_ps (roots + i, _mm_sqrt_ps (_mm_max_ps (zero, _mm_loadu_ps (values + i))));
#endif

    for (; i < numValues; ++i)
        roots[i] = sqrtf (std::max (values[i], 0.0f));
}

// The arithmetic around the math calls of a stage, four lanes at a time where SSE2 is there:
// each lane gets exactly the single-precision result of the same operation on one float.

// sqrt (numerator / denominator) for each value.
inline void rootsOfQuotients (const float* numerators, const float* denominators, float* roots, int numValues) noexcept
{
    int i = 0;
#if defined(__SSE2__) || defined(_M_X64)
    for (; i + 4 <= numValues; i += 4)
        _mm_storeu_ps (roots + i, _mm_sqrt_ps (_mm_div_ps (_mm_loadu_ps (numerators + i), _mm_loadu_ps (denominators + i))));
#endif

    for (; i < numValues; ++i)
        roots[i] = sqrtf (numerators[i] / denominators[i]);
}

// The automatic release's target for each crest factor in dB: shortest + range / (cf + 1) ms,
// or shortest + range where the crest factor is not above 0.
inline void releaseTargetsMs (const float* crestFactorsDb, float shortest, float range, float* targets, int numValues) noexcept
{
    int i = 0;
#if defined(__SSE2__) || defined(_M_X64)
    const __m128 shortestMs = _mm_set1_ps (shortest);
    const __m128 rangeMs = _mm_set1_ps (range);
    const __m128 longestMs = _mm_set1_ps (shortest + range);

    for (; i + 4 <= numValues; i += 4)
    {
        const __m128 crest = _mm_loadu_ps (crestFactorsDb + i);
        const __m128 above = _mm_cmpgt_ps (crest, _mm_setzero_ps());
        const __m128 target = _mm_add_ps (shortestMs, _mm_div_ps (rangeMs, _mm_add_ps (crest, _mm_set1_ps (1.0f))));
        _mm_storeu_ps (targets + i, _mm_or_ps (_mm_and_ps (above, target), _mm_andnot_ps (above, longestMs)));
    }
#endif

    for (; i < numValues; ++i)
        targets[i] = crestFactorsDb[i] > 0.0f ? shortest + range / (crestFactorsDb[i] + 1.0f) : shortest + range;
}

// The argument of expf in timeConstantCoefficient for each time in ms: k / ((t x 0.001) x fs).
inline void timeConstantExponents (const float* timesMs, float logConstant, float sampleRate, float* exponents, int numValues) noexcept
{
    int i = 0;
#if defined(__SSE2__) || defined(_M_X64)
    const __m128 k = _mm_set1_ps (logConstant);
    const __m128 rate = _mm_set1_ps (sampleRate);

    for (; i + 4 <= numValues; i += 4)
        _mm_storeu_ps (exponents + i, _mm_div_ps (k, _mm_mul_ps (_mm_mul_ps (_mm_loadu_ps (timesMs + i), _mm_set1_ps (0.001f)), rate)));
#endif

    for (; i < numValues; ++i)
        exponents[i] = logConstant / ((timesMs[i] * 0.001f) * sampleRate);
}

// -reduction / 20 for each reduction in dB: the exponent of 10 in the linear gain.
inline void gainExponents (const float* reductionsDb, float* exponents, int numValues) noexcept
{
    int i = 0;
#if defined(__SSE2__) || defined(_M_X64)
    for (; i + 4 <= numValues; i += 4)
        _mm_storeu_ps (exponents + i, _mm_div_ps (_mm_xor_ps (_mm_loadu_ps (reductionsDb + i), _mm_set1_ps (-0.0f)), _mm_set1_ps (20.0f)));
#endif

    for (; i < numValues; ++i)
        exponents[i] = -reductionsDb[i] / 20.0f;
}

// A bound a little above 20 log10 (x) in dB, for a positive normal x: the exponent plus the
// mantissa's fraction falls short of log2 (x) by at most 0.0861. Infinity and NaN get no bound.
inline float levelUpperBoundDb (float x) noexcept
{
    uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));

    if ((bits & 0x7f800000u) == 0x7f800000u)
        return INFINITY;

    const float log2Estimate = (float) bits * (1.0f / 8388608.0f) - 127.0f;
    return (log2Estimate + 0.0875f) * 6.0206f + 0.01f;
}
} // namespace

//==============================================================================
CompressorCore::CompressorCore() noexcept
    : floorAmplitude (powf (10.0f, -4.8f))
{
}

void CompressorCore::setSampleRate (float newSampleRate) noexcept
{
    gainEnvelope.setSampleRate (newSampleRate);
    rmsSmoother.setSampleRate (newSampleRate);
    ratioSmoother.setSampleRate (newSampleRate);
    thresholdSmoother.setSampleRate (newSampleRate);
}

void CompressorCore::reset() noexcept
{
    gain = 0.0f;
    lastReduction = 0.0f;
    lastLinearGain = 1.0f;
    gainEnvelope.reset (0.0f);
    rmsSmoother.reset (0.0f);
    ratioSmoother.reset (ratio);
    thresholdSmoother.reset (threshold);
}

VELTRAXON_PER_SAMPLE float CompressorCore::detectorValue (float left, float right, float key) const noexcept
{
    if (keyDetection)
        return std::fabs (key);

    return (std::fabs (left) + std::fabs (right)) * 0.5f;
}

VELTRAXON_PER_SAMPLE float CompressorCore::wantedReduction (float squaredDetector) noexcept
{
    const float amplitude = sqrtf (std::max (rmsSmoother.step (squaredDetector), 0.0f));
    const float smoothedThreshold = thresholdSmoother.step (threshold);
    const float smoothedRatio = ratioSmoother.step (ratio);
    const float slope = 1.0f - 1.0f / smoothedRatio;
    return wantedReductionAt (amplitude, smoothedThreshold, slope);
}

VELTRAXON_PER_SAMPLE float CompressorCore::wantedReductionAt (float amplitude, float smoothedThreshold, float slope) const noexcept
{
    // Below the knee and below the smoothed threshold every level asks for no reduction,
    // so the logarithm is needed only near or above them.
    const bool belowFloor = amplitude < floorAmplitude;
    const float levelBound = belowFloor ? levelFloor : levelUpperBoundDb (amplitude);
    float wanted = -0.0f;

    if (! (slope >= 0.0f && levelBound < smoothedThreshold && (kneeWidth <= 0.0f || levelBound <= kneeLow)))
    {
        const float level = belowFloor ? levelFloor : 20.0f * log10f (amplitude);

        // The knee bounds follow the set threshold at once; the straight parts glide with it.
        float change;

        if (kneeWidth > 0.0f && kneeLow < level && level < kneeHigh)
            change = (((level - kneeLow) / kneeWidth) * 0.5f * slope) * (kneeLow - level);
        else
            change = (smoothedThreshold - level) * slope;

        wanted = -std::min (0.0f, change);
    }

    return wanted;
}

void CompressorCore::wantedReductions (const float* amplitudes, const float* smoothedThresholds, const float* slopes, float* wanted, int numValues) const noexcept
{
    // Where a level sits near the threshold, a branch per sample would guess wrong half the time,
    // so four samples at once take both sides and keep the one that wantedReductionAt would take.
    // Only the logarithms are called one by one, for the samples that need them.
    int i = 0;

#if defined(__SSE2__) || defined(_M_X64)
    int needsLog[stageLength];
    float levels[stageLength];
    unsigned int skips[stageLength];

    while (i + 4 <= numValues)
    {
        const int lanes = std::min (stageLength, (numValues - i) & ~3);
        int numLogs = 0;

        const __m128 floorAmp = _mm_set1_ps (floorAmplitude);
        const __m128 floorDb = _mm_set1_ps (levelFloor);
        const __m128 zero = _mm_setzero_ps();
        const __m128 low = _mm_set1_ps (kneeLow);
        const __m128 high = _mm_set1_ps (kneeHigh);
        const __m128 width = _mm_set1_ps (kneeWidth);
        const __m128 hasKnee = _mm_cmpgt_ps (width, zero);
        const __m128i exponentMask = _mm_set1_epi32 (0x7f800000);

        for (int j = 0; j < lanes; j += 4)
        {
            const __m128 amplitude = _mm_loadu_ps (amplitudes + i + j);
            const __m128 belowFloor = _mm_cmplt_ps (amplitude, floorAmp);

            // levelUpperBoundDb, lane by lane: the same operations on the same bits.
            const __m128i bits = _mm_castps_si128 (amplitude);
            const __m128 notFinite = _mm_castsi128_ps (_mm_cmpeq_epi32 (_mm_and_si128 (bits, exponentMask), exponentMask));
            __m128 bound = _mm_sub_ps (_mm_mul_ps (_mm_cvtepi32_ps (bits), _mm_set1_ps (1.0f / 8388608.0f)), _mm_set1_ps (127.0f));
            bound = _mm_add_ps (_mm_mul_ps (_mm_add_ps (bound, _mm_set1_ps (0.0875f)), _mm_set1_ps (6.0206f)), _mm_set1_ps (0.01f));
            bound = _mm_or_ps (_mm_and_ps (notFinite, _mm_set1_ps (INFINITY)), _mm_andnot_ps (notFinite, bound));
            bound = _mm_or_ps (_mm_and_ps (belowFloor, floorDb), _mm_andnot_ps (belowFloor, bound));

            const __m128 slope = _mm_loadu_ps (slopes + i + j);
            const __m128 threshold = _mm_loadu_ps (smoothedThresholds + i + j);
            const __m128 belowKnee = _mm_or_ps (_mm_cmple_ps (width, zero), _mm_cmple_ps (bound, low));
            const __m128 skip = _mm_and_ps (_mm_and_ps (_mm_cmpge_ps (slope, zero), _mm_cmplt_ps (bound, threshold)), belowKnee);
            const __m128 needLog = _mm_andnot_ps (_mm_or_ps (skip, belowFloor), _mm_castsi128_ps (_mm_set1_epi32 (-1)));

            _mm_storeu_ps (levels + j, floorDb);
            _mm_storeu_si128 ((__m128i*) (skips + j), _mm_castps_si128 (skip));
            const int needMask = _mm_movemask_ps (needLog);

            for (int lane = 0; lane < 4; ++lane)
            {
                needsLog[numLogs] = j + lane;
                numLogs += (needMask >> lane) & 1;
            }
        }

        for (int k = 0; k < numLogs; ++k)
            levels[needsLog[k]] = 20.0f * log10f (amplitudes[i + needsLog[k]]);

        for (int j = 0; j < lanes; j += 4)
        {
            const __m128 level = _mm_loadu_ps (levels + j);
            const __m128 slope = _mm_loadu_ps (slopes + i + j);
            const __m128 threshold = _mm_loadu_ps (smoothedThresholds + i + j);
            const __m128 inKnee = _mm_and_ps (hasKnee, _mm_and_ps (_mm_cmplt_ps (low, level), _mm_cmplt_ps (level, high)));
            const __m128 kneeChange = _mm_mul_ps (_mm_mul_ps (_mm_mul_ps (_mm_div_ps (_mm_sub_ps (level, low), width), _mm_set1_ps (0.5f)), slope),
                                                  _mm_sub_ps (low, level));
            const __m128 straightChange = _mm_mul_ps (_mm_sub_ps (threshold, level), slope);
            const __m128 change = _mm_or_ps (_mm_and_ps (inKnee, kneeChange), _mm_andnot_ps (inKnee, straightChange));
            const __m128 negativeZero = _mm_set1_ps (-0.0f);
            const __m128 reduction = _mm_xor_ps (_mm_min_ps (change, zero), negativeZero);
            const __m128 skip = _mm_castsi128_ps (_mm_loadu_si128 ((const __m128i*) (skips + j)));
            _mm_storeu_ps (wanted + i + j, _mm_or_ps (_mm_and_ps (skip, negativeZero), _mm_andnot_ps (skip, reduction)));
        }

        i += lanes;
    }
#endif

    for (; i < numValues; ++i)
        wanted[i] = wantedReductionAt (amplitudes[i], smoothedThresholds[i], slopes[i]);
}

VELTRAXON_PER_SAMPLE float CompressorCore::linearGainFor (float wanted, const float* automaticReleaseMs) noexcept
{
    const float reduction = automaticReleaseMs != nullptr ? gainEnvelope.stepWithReleaseTime (wanted, *automaticReleaseMs)
                                                          : gainEnvelope.step (wanted);
    gain = -reduction;

    // The envelope often rests (on 0 dB above all), and then the gain is the same as before.
    if (! (reduction == lastReduction))
    {
        lastReduction = reduction;
        lastLinearGain = powf (10.0f, -reduction / 20.0f);
    }

    return lastLinearGain;
}

void CompressorCore::computeGain (float* left, float* right, float key) noexcept
{
    const float l = *left;
    const float r = *right;
    const float detector = detectorValue (l, r, key);
    const float linearGain = linearGainFor (wantedReduction (detector * detector), nullptr);
    *left = l * linearGain;
    *right = r * linearGain;
}

//==============================================================================
CompressorEngineImpl::CompressorEngineImpl() noexcept
{
    redesignPrefilter();
}

void CompressorEngineImpl::redesignPrefilter() noexcept
{
    const auto design = designBiquad (designType, designFrequency, designQ, designGain, designSampleRate);
    leftPrefilter.setDesign (design);
    rightPrefilter.setDesign (design);
}

void CompressorEngineImpl::setSampleRate (float newSampleRate) noexcept
{
    // A rate of 0 or less would leave the prefilter with coefficients that are not
    // numbers, and they would poison its state for good.
    if (! (newSampleRate > 0.0f && std::isfinite (newSampleRate)))
        return;

    leftPrefilter.clearState();
    rightPrefilter.clearState();

    designSampleRate = newSampleRate;
    redesignPrefilter();

    CompressorCore::setSampleRate (newSampleRate);
    crestFactor.setSampleRate (newSampleRate);
    releaseTimeFollower.setSampleRate (newSampleRate);
    outputSmoother.setSampleRate (newSampleRate);
}

void CompressorEngineImpl::reset() noexcept
{
    CompressorCore::reset();

    leftPrefilter.clearState();
    rightPrefilter.clearState();
    crestFactor.peak = 0.0f;
    crestFactor.mean = 0.0f;
    releaseTimeFollower.reset (0.0f);
    outputSmoother.reset (outputGain);
}

void CompressorEngineImpl::setAttackIndex (int index) noexcept
{
    if (isIndexOf (attackTimesMs, index))
        gainEnvelope.setAttackTime (attackTimesMs[index]);
}

void CompressorEngineImpl::setReleaseIndex (int index) noexcept
{
    if (! isIndexOf (releaseTimesMs, index))
        return;

    gainEnvelope.setReleaseTime (releaseTimesMs[index]);
    automaticRelease = index == automaticReleaseIndex;
}

void CompressorEngineImpl::setRatioIndex (int index) noexcept
{
    if (! isIndexOf (ratios, index))
        return;

    ratio = ratios[index];
    kneeWidth = kneeWidthsDb[index];
    kneeLow = threshold - kneeWidth * 0.5f;
    kneeHigh = threshold + kneeWidth * 0.5f;
}

void CompressorEngineImpl::setThreshold (float thresholdDb) noexcept
{
    threshold = thresholdDb;
    kneeLow = threshold - kneeWidth * 0.5f;
    kneeHigh = threshold + kneeWidth * 0.5f;
}

void CompressorEngineImpl::setPrefilter (int index) noexcept
{
    if (! isIndexOf (prefilterFrequenciesHz, index))
        return;

    prefilterOn = index == 0;
    designFrequency = prefilterFrequenciesHz[index];
    redesignPrefilter();
}

void CompressorEngineImpl::setOutputGainDb (float gainDb) noexcept
{
    outputGain = powf (10.0f, gainDb / 20.0f);
}

void CompressorEngineImpl::processStereo (float* left, float* right, float key) noexcept
{
    // Locals, not the pointers: a store through them could alias any member and force reloads.
    float l = *left;
    float r = *right;

    if (prefilterOn)
    {
        // Nothing between the two sections can clear the bits again, so one setting serves both.
        enableFlushToZeroAndDenormalsAreZero();
        l = leftPrefilter.processSample (l);
        r = rightPrefilter.processSample (r);
    }

    const float detector = detectorValue (l, r, key);
    const float squaredDetector = detector * detector;

    // The followers move on every sample; their ratio in dB is needed only for the automatic release.
    crestFactor.advance (squaredDetector);

    // The automatic release hangs on the longest chain of the sample (the crest factor's logarithm,
    // then the release coefficient and the gain): it is started first, and the work that does not
    // wait for it comes before the work that does.
    const float crestFactorDb = automaticRelease ? crestFactor.getCrestFactorDb() : 0.0f;
    const float wanted = wantedReduction (squaredDetector);
    const float output = outputSmoother.step (outputGain);
    float linearGain;

    if (automaticRelease)
    {
        const float range = longestAutomaticRelease - shortestAutomaticRelease;
        const float target = crestFactorDb > 0.0f ? shortestAutomaticRelease + range / (crestFactorDb + 1.0f)
                                                  : shortestAutomaticRelease + range;
        const float releaseMs = releaseTimeFollower.step (target);
        linearGain = linearGainFor (wanted, &releaseMs);
    }
    else
    {
        linearGain = linearGainFor (wanted, nullptr);
    }

    l *= linearGain;
    r *= linearGain;
    *left = l * output;
    *right = r * output;
}

void CompressorEngineImpl::processMono (float* sample, float key) noexcept
{
    float copy = *sample;
    processStereo (sample, &copy, key);
}

//==============================================================================
// A block runs in stages of a few samples. Within a stage each recurrence (prefilter, crest
// factor, the smoothers, the release-time follower, the gain envelope) runs over all the samples
// in a tight loop, and the C math calls, which no recurrence feeds back into, run in loops of
// their own between them: the calls of one stage are independent, so they overlap instead of
// each waiting for the one before. Every value is computed by the same operations in the same
// order as processStereo computes it, so the output is the same to the bit.
template <bool prefilter, bool keyed, bool automatic, typename Rider>
void CompressorEngineImpl::processStage (float* left, float* right, const float* key, int numSamples, Rider& rider) noexcept
{
    float meanSquares[stageLength];
    float peaks[stageLength];
    float means[stageLength];

    {
        // Local copies stay in registers; the loop works them with the members' own step functions.
        auto leftSection = leftPrefilter;
        auto rightSection = rightPrefilter;
        auto crest = crestFactor;
        auto rms = rmsSmoother;
        auto riding = rider.startFiltering();

        for (int i = 0; i < numSamples; ++i)
        {
            float l = left[i];
            float r = right[i];

            if constexpr (prefilter)
            {
                l = leftSection.processSample (l);
                r = rightSection.processSample (r);
                left[i] = l;
                right[i] = r;
            }

            const float detector = keyed ? std::fabs (key[i]) : (std::fabs (l) + std::fabs (r)) * 0.5f;
            const float squaredDetector = detector * detector;
            crest.advance (squaredDetector);

            if constexpr (automatic)
            {
                peaks[i] = crest.peak;
                means[i] = crest.mean;
            }

            meanSquares[i] = rms.step (squaredDetector);

            // The rider's chain is far longer than these, and waits on nothing here.
            if (i % Rider::factor == 0)
                riding.step();
        }

        rider.finishFiltering (riding);

        if constexpr (prefilter)
        {
            leftPrefilter = leftSection;
            rightPrefilter = rightSection;
        }

        crestFactor = crest;
        rmsSmoother = rms;
    }

    // A smoother resting on its target stays there bit for bit, so it is not stepped, and the
    // ratio's slope is one division for the stage.
    float thresholds[stageLength];
    float slopes[stageLength];

    if (thresholdSmoother.isRestingOn (threshold))
    {
        std::fill (thresholds, thresholds + numSamples, threshold);
    }
    else
    {
        auto smoother = thresholdSmoother;

        for (int i = 0; i < numSamples; ++i)
            thresholds[i] = smoother.step (threshold);

        thresholdSmoother = smoother;
    }

    if (ratioSmoother.isRestingOn (ratio))
    {
        std::fill (slopes, slopes + numSamples, 1.0f - 1.0f / ratio);
    }
    else
    {
        auto smoother = ratioSmoother;

        for (int i = 0; i < numSamples; ++i)
            slopes[i] = smoother.step (ratio);

        ratioSmoother = smoother;

        for (int i = 0; i < numSamples; ++i)
            slopes[i] = 1.0f - 1.0f / slopes[i];
    }

    float amplitudes[stageLength];
    squareRootsOfNonNegative (meanSquares, amplitudes, numSamples);

    float wanted[stageLength];

    wantedReductions (amplitudes, thresholds, slopes, wanted, numSamples);

    float reductions[stageLength];

    if constexpr (automatic)
    {
        float crestFactorsDb[stageLength];
        rootsOfQuotients (peaks, means, crestFactorsDb, numSamples);

        for (int i = 0; i < numSamples; ++i)
            crestFactorsDb[i] = means[i] == 0.0f ? 0.0f : 20.0f * log10f (crestFactorsDb[i]);

        float releaseTimes[stageLength];
        releaseTargetsMs (crestFactorsDb, shortestAutomaticRelease, longestAutomaticRelease - shortestAutomaticRelease, releaseTimes, numSamples);

        {
            auto follower = releaseTimeFollower;

            for (int i = 0; i < numSamples; ++i)
                releaseTimes[i] = follower.step (releaseTimes[i]);

            releaseTimeFollower = follower;
        }

        // Only a falling step reads its release coefficient; an envelope that no wanted value
        // moves (resting on 0 dB below the threshold, above all) needs none of them.
        const float start = gainEnvelope.getValue();
        bool moves = false;

        for (int i = 0; i < numSamples; ++i)
            moves |= (wanted[i] > start) | (wanted[i] < start);

        float releaseCoefficients[stageLength];

        if (moves)
        {
            // timeConstantCoefficient, its division done four at a time.
            timeConstantExponents (releaseTimes, gainEnvelope.getLogConstant(), gainEnvelope.getSampleRate(), releaseCoefficients, numSamples);

            for (int i = 0; i < numSamples; ++i)
                releaseCoefficients[i] = releaseTimes[i] == 0.0f ? 1.0f : 1.0f - expf (releaseCoefficients[i]);
        }
        else
        {
            std::fill (releaseCoefficients, releaseCoefficients + numSamples, 1.0f);
        }

        auto envelope = gainEnvelope;
        auto riding = rider.startUpsampling();

        for (int i = 0; i < numSamples; ++i)
        {
            reductions[i] = envelope.stepWithReleaseCoefficient (wanted[i], releaseCoefficients[i]);
            envelope.takeReleaseTime (releaseTimes[i]);

            // The key's up-sampling is independent arithmetic beside this short chain.
            if (i % Rider::factor == 0)
                riding.step();
        }

        gainEnvelope = envelope;
        rider.finishUpsampling (riding);
    }
    else
    {
        auto envelope = gainEnvelope;
        auto riding = rider.startUpsampling();

        for (int i = 0; i < numSamples; ++i)
        {
            reductions[i] = envelope.step (wanted[i]);

            if (i % Rider::factor == 0)
                riding.step();
        }

        gainEnvelope = envelope;
        rider.finishUpsampling (riding);
    }

    float gains[stageLength];
    {
        float exponents[stageLength];
        gainExponents (reductions, exponents, numSamples);

        float reduction = lastReduction;
        float linearGain = lastLinearGain;

        for (int i = 0; i < numSamples; ++i)
        {
            // The envelope often rests (on 0 dB above all), and then the gain is the same as before.
            if (! (reductions[i] == reduction))
            {
                reduction = reductions[i];
                linearGain = powf (10.0f, exponents[i]);
            }

            gains[i] = linearGain;
        }

        lastReduction = reduction;
        lastLinearGain = linearGain;
        gain = -reductions[numSamples - 1];
    }

    if (outputSmoother.isRestingOn (outputGain))
    {
        const float output = outputGain;

        for (int i = 0; i < numSamples; ++i)
        {
            // Both read before either is written, as processStereo does, should the two be one.
            const float l = left[i] * gains[i];
            const float r = right[i] * gains[i];
            left[i] = l * output;
            right[i] = r * output;
        }
    }
    else
    {
        auto smoother = outputSmoother;

        for (int i = 0; i < numSamples; ++i)
        {
            const float output = smoother.step (outputGain);
            const float l = left[i] * gains[i];
            const float r = right[i] * gains[i];
            left[i] = l * output;
            right[i] = r * output;
        }

        outputSmoother = smoother;
    }
}

template <typename Rider>
CompressorEngineImpl::StageFunction<Rider> CompressorEngineImpl::chooseStage() const noexcept
{
    static constexpr StageFunction<Rider> stages[] = {
        &CompressorEngineImpl::processStage<false, false, false, Rider>,
        &CompressorEngineImpl::processStage<false, false, true, Rider>,
        &CompressorEngineImpl::processStage<false, true, false, Rider>,
        &CompressorEngineImpl::processStage<false, true, true, Rider>,
        &CompressorEngineImpl::processStage<true, false, false, Rider>,
        &CompressorEngineImpl::processStage<true, false, true, Rider>,
        &CompressorEngineImpl::processStage<true, true, false, Rider>,
        &CompressorEngineImpl::processStage<true, true, true, Rider>,
    };

    return stages[(prefilterOn ? 4 : 0) + (keyDetection ? 2 : 0) + (automaticRelease ? 1 : 0)];
}

template <typename Rider, typename RunStage>
void CompressorEngineImpl::forEachStage (int numSamples, Rider& rider, RunStage&& runStage) noexcept
{
    // Detecting from the key, the first stage's key comes first and every stage then works the
    // next one's beside its own; otherwise each stage works its own.
    if (keyDetection)
        rider.step (stageLength / Rider::factor);

    if (numSamples > 0)
    {
        // Nothing in a block clears the bits again, so setting them once serves every sample.
        if (prefilterOn)
            enableFlushToZeroAndDenormalsAreZero();

        const auto stage = chooseStage<Rider>();

        for (int start = 0; start < numSamples; start += stageLength)
            runStage (stage, start, std::min (stageLength, numSamples - start));
    }
}

template <typename Rider>
void CompressorEngineImpl::processBlock (float* left, float* right, const float* key, int numSamples, Rider& rider) noexcept
{
    forEachStage (numSamples, rider, [&] (StageFunction<Rider> stage, int start, int length) {
        (this->*stage) (left + start, right + start, keyDetection ? key + start : nullptr, length, rider);
    });
}

template <typename Rider>
void CompressorEngineImpl::processMonoBlock (float* samples, const float* key, int numSamples, Rider& rider) noexcept
{
    float copy[stageLength];

    forEachStage (numSamples, rider, [&] (StageFunction<Rider> stage, int start, int length) {
        std::copy (samples + start, samples + start + length, copy);
        (this->*stage) (samples + start, copy, keyDetection ? key + start : nullptr, length, rider);
    });
}

void CompressorEngineImpl::processStereoBlock (float* left, float* right, const float* key, int numSamples) noexcept
{
    NoRider none;
    processBlock (left, right, key, numSamples, none);
}

void CompressorEngineImpl::processMonoBlock (float* samples, const float* key, int numSamples) noexcept
{
    NoRider none;
    processMonoBlock (samples, key, numSamples, none);
}

template <typename Rider>
void CompressorEngineImpl::processStereoBlock (float* left, float* right, int numSamples, Rider& rider) noexcept
{
    processBlock (left, right, rider.getKey(), numSamples, rider);
    rider.step (rider.getTotal());
}

template <typename Rider>
void CompressorEngineImpl::processMonoBlock (float* samples, int numSamples, Rider& rider) noexcept
{
    processMonoBlock (samples, rider.getKey(), numSamples, rider);
    rider.step (rider.getTotal());
}

template void CompressorEngineImpl::processStereoBlock (float*, float*, int, KeyRider<0>&) noexcept;
template void CompressorEngineImpl::processStereoBlock (float*, float*, int, KeyRider<1>&) noexcept;
template void CompressorEngineImpl::processStereoBlock (float*, float*, int, KeyRider<2>&) noexcept;
template void CompressorEngineImpl::processStereoBlock (float*, float*, int, KeyRider<3>&) noexcept;
template void CompressorEngineImpl::processMonoBlock (float*, int, KeyRider<0>&) noexcept;
template void CompressorEngineImpl::processMonoBlock (float*, int, KeyRider<1>&) noexcept;
template void CompressorEngineImpl::processMonoBlock (float*, int, KeyRider<2>&) noexcept;
template void CompressorEngineImpl::processMonoBlock (float*, int, KeyRider<3>&) noexcept;
