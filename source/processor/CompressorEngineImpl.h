#pragma once

#include "CompressorEngineBiquad.h"
#include "CompressorEngineSmoothing.h"
#include "KeyRider.h"

/** Level detector, gain computer and gain envelope of the compressor. */
class CompressorCore
{
public:
    CompressorCore() noexcept;

    /** Re-rates the gain envelope and the smoothers for a rate in Hz; every value is kept. */
    virtual void setSampleRate (float newSampleRate) noexcept;

    /** Detects from the key value (true) or from the audio (false). */
    void setSidechainDetect (bool shouldDetectFromKey) noexcept { keyDetection = shouldDetectFromKey; }

    /** Forgets the signal: no gain change, the level smoother at 0 and the threshold and ratio
        smoothers on their settings; every setting stays.
    */
    void reset() noexcept;

    /** Works out the gain for one sample pair from its detector value and applies it in place. */
    void computeGain (float* left, float* right, float key) noexcept;

    /** Gain change of the last processed sample in dB, 0 or negative. */
    float getGainDb() const noexcept { return gain; }

protected:
    /** Samples per stage of a block: each stage runs every recurrence over all of its samples
        before the next, so the C math calls of one stage queue up instead of waiting on each other.
    */
    static constexpr int stageLength = 32;

    float detectorValue (float left, float right, float key) const noexcept;

    /** The gain computer: the reduction in dB that one squared detector value asks for (0 or above). */
    float wantedReduction (float squaredDetector) noexcept;

    /** The gain computer for a detector amplitude, a smoothed threshold (dB) and a ratio's slope. */
    float wantedReductionAt (float amplitude, float smoothedThreshold, float slope) const noexcept;

    /** wantedReductionAt for each of numValues samples, without a branch per sample. */
    void wantedReductions (const float* amplitudes, const float* smoothedThresholds, const float* slopes, float* wanted, int numValues) const noexcept;

    /** Steps the gain envelope toward a wanted reduction (dB) and returns the linear gain; with
        automaticReleaseMs the envelope first takes that release time (ms).
    */
    float linearGainFor (float wanted, const float* automaticReleaseMs) noexcept;

    float ratio = 1.0f;
    float threshold = 0.0f;
    float gain = 0.0f;
    float kneeWidth = 0.0f;
    float kneeLow = 0.0f;
    float kneeHigh = 0.0f;
    bool keyDetection = false;
    float levelFloor = -96.0f;
    float floorAmplitude;
    EnvelopeFollower gainEnvelope { 0.0f, 0.0f, logConstant99Percent, 0.0f };
    TimeConstantSmoother rmsSmoother { 0.5f, logConstant63Percent, 0.0f };
    TimeConstantSmoother ratioSmoother { 20.0f, logConstant99Percent, 1.0f };
    TimeConstantSmoother thresholdSmoother { 20.0f, logConstant99Percent, 0.0f };

    // The linear gain of the last reduction (dB), kept because the envelope often rests.
    float lastReduction = 0.0f;
    float lastLinearGain = 1.0f;
};

//==============================================================================
/** The whole engine: the core plus output gain, prefilter, crest-factor detector and automatic release. */
class CompressorEngineImpl final : public CompressorCore
{
public:
    CompressorEngineImpl() noexcept;

    /** Rate in Hz at which samples will arrive; a rate that is not a positive number is ignored. */
    void setSampleRate (float newSampleRate) noexcept override;

    /** Index 0..5: 0.1, 0.3, 1, 3, 10, 30 ms. */
    void setAttackIndex (int index) noexcept;

    /** Index 0..5: 100, 300, 600, 1200, 2400 ms, or automatic. */
    void setReleaseIndex (int index) noexcept;

    /** Index 0..3: ratio 2, 4, 10, 20 with a knee of 0, 12, 24, 36 dB. */
    void setRatioIndex (int index) noexcept;

    /** In dB. */
    void setThreshold (float thresholdDb) noexcept;

    /** Index 0..5: 20, 30, 60, 105, 125, 185 Hz; only index 0 switches the high-pass on. */
    void setPrefilter (int index) noexcept;

    /** In dB. */
    void setOutputGainDb (float gainDb) noexcept;

    /** One sample pair in place; key is read only while key detection is on. */
    void processStereo (float* left, float* right, float key) noexcept;

    /** One sample in place, as a pair whose right sample is a copy of it. */
    void processMono (float* sample, float key) noexcept;

    /** A block of sample pairs in place, exactly as processStereo on each pair in turn; key is
        read only while key detection is on (it may then be null).
    */
    void processStereoBlock (float* left, float* right, const float* key, int numSamples) noexcept;

    /** A block of samples in place, exactly as processMono on each in turn. */
    void processMonoBlock (float* samples, const float* key, int numSamples) noexcept;

    /** processStereoBlock with the rider's key, the rider stepped alongside: every stage's key
        is worked before that stage reads it, and all of it by the time this returns.
    */
    template <typename Rider>
    void processStereoBlock (float* left, float* right, int numSamples, Rider& rider) noexcept;

    /** processMonoBlock with the rider's key, the rider stepped alongside as processStereoBlock does. */
    template <typename Rider>
    void processMonoBlock (float* samples, int numSamples, Rider& rider) noexcept;

    /** Forgets the signal as the core does, and clears the prefilter, the crest factor and
        the release-time follower; the output smoother stands on the output gain.
    */
    void reset() noexcept;

private:
    // The tests' way in to the state they compare.
    friend struct EngineProbe;

    void redesignPrefilter() noexcept;

    template <bool prefilter, bool keyed, bool automatic, typename Rider>
    void processStage (float* left, float* right, const float* key, int numSamples, Rider& rider) noexcept;

    template <typename Rider>
    using StageFunction = void (CompressorEngineImpl::*) (float*, float*, const float*, int, Rider&) noexcept;

    template <typename Rider>
    StageFunction<Rider> chooseStage() const noexcept;

    template <typename Rider, typename RunStage>
    void forEachStage (int numSamples, Rider& rider, RunStage&& runStage) noexcept;

    template <typename Rider>
    void processBlock (float* left, float* right, const float* key, int numSamples, Rider& rider) noexcept;

    template <typename Rider>
    void processMonoBlock (float* samples, const float* key, int numSamples, Rider& rider) noexcept;

    float outputGain = 1.0f;
    TimeConstantSmoother outputSmoother { 20.0f, logConstant99Percent, 1.0f };
    BiquadSection leftPrefilter;
    BiquadSection rightPrefilter;
    float designSampleRate = initialEngineSampleRate;
    float designFrequency = 20.0f;
    float designQ = 0.5f;
    float designGain = 0.0f;
    int designType = biquadHighPass;
    CrestFactorDetector crestFactor;
    EnvelopeFollower releaseTimeFollower { 100.0f, 10.0f, logConstant63Percent, 0.0f };
    bool automaticRelease = false;
    float shortestAutomaticRelease = 100.0f;
    float longestAutomaticRelease = 2400.0f;
    bool prefilterOn = false;
};
