#include "CompressorEngineImpl.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 1)
    #include <xmmintrin.h>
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

// The prefilter must never run into denormals, whatever mode the caller left;
// the caller's mode is restored by whoever saved it (the processor's block scope).
inline void setFlushToZeroAndDenormalsAreZero() noexcept
{
#if defined(__SSE__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 1)
    _mm_setcsr (_mm_getcsr() | 0x8040u);
#elif defined(__aarch64__)
    unsigned long long fpcr;
    __asm__ __volatile__ ("mrs %0, fpcr" : "=r"(fpcr));
    __asm__ __volatile__ ("msr fpcr, %0" : : "r"(fpcr | (1ull << 24)));
#endif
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
    gainEnvelope.reset (0.0f);
    rmsSmoother.reset (0.0f);
    ratioSmoother.reset (ratio);
    thresholdSmoother.reset (threshold);
}

float CompressorCore::detectorValue (float left, float right, float key) const noexcept
{
    if (keyDetection)
        return std::fabs (key);

    return (std::fabs (left) + std::fabs (right)) * 0.5f;
}

void CompressorCore::computeGain (float* left, float* right, float key) noexcept
{
    applyGain (left, right, detectorValue (*left, *right, key));
}

void CompressorCore::applyGain (float* left, float* right, float detector) noexcept
{
    const float amplitude = sqrtf (std::max (rmsSmoother.step (detector * detector), 0.0f));
    const float level = amplitude < floorAmplitude ? levelFloor : 20.0f * log10f (amplitude);

    const float smoothedThreshold = thresholdSmoother.step (threshold);
    const float smoothedRatio = ratioSmoother.step (ratio);
    const float slope = 1.0f - 1.0f / smoothedRatio;

    // The knee bounds follow the set threshold at once; the straight parts glide with it.
    float change;

    if (kneeWidth > 0.0f && kneeLow < level && level < kneeHigh)
        change = (((level - kneeLow) / kneeWidth) * 0.5f * slope) * (kneeLow - level);
    else
        change = (smoothedThreshold - level) * slope;

    const float wanted = -std::min (0.0f, change);
    const float reduction = gainEnvelope.step (wanted);

    gain = -reduction;

    const float linearGain = powf (10.0f, -reduction / 20.0f);
    *left *= linearGain;
    *right *= linearGain;
}

//==============================================================================
CompressorEngineImpl::CompressorEngineImpl() noexcept
{
    redesignPrefilter();
}

void CompressorEngineImpl::redesignPrefilter() noexcept
{
    const auto design = makeBiquadCoefficients (designType, designFrequency, designQ, designGain, designSampleRate);
    leftPrefilter.setCoefficients (design);
    rightPrefilter.setCoefficients (design);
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
    if (prefilterOn)
    {
        setFlushToZeroAndDenormalsAreZero();
        *left = leftPrefilter.processSample (*left);
        setFlushToZeroAndDenormalsAreZero();
        *right = rightPrefilter.processSample (*right);
    }

    const float detector = detectorValue (*left, *right, key);
    const float crestFactorDb = crestFactor.step (detector * detector);

    if (automaticRelease)
    {
        const float range = longestAutomaticRelease - shortestAutomaticRelease;
        const float target = crestFactorDb > 0.0f ? shortestAutomaticRelease + range / (crestFactorDb + 1.0f)
                                                  : shortestAutomaticRelease + range;
        gainEnvelope.setReleaseTime (releaseTimeFollower.step (target));
    }

    computeGain (left, right, key);

    const float output = outputSmoother.step (outputGain);
    *left *= output;
    *right *= output;
}

void CompressorEngineImpl::processMono (float* sample, float key) noexcept
{
    float copy = *sample;
    processStereo (sample, &copy, key);
}
