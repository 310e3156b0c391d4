#pragma once

class CompressorEngineImpl;

/** What the processor drives: the engine's rate, its per-sample work and its detector source. */
class CompressorEngineBase
{
public:
    virtual ~CompressorEngineBase() = 0;

    /** Rate in Hz at which samples will arrive. */
    virtual void setSampleRate (float newSampleRate) = 0;

    /** One sample in place; key is the detector sample, read only while key detection is on. */
    virtual void processMono (float* sample, float key) = 0;

    /** One sample pair in place; key is the detector sample, read only while key detection is on. */
    virtual void processStereo (float* left, float* right, float key) = 0;

    /** Detects from the key value (true) or from the audio (false). */
    virtual void setSidechainDetect (bool shouldDetectFromKey) = 0;
};

//==============================================================================
/** The compressor: stepped attack, release and ratio with a soft knee, automatic release
    from the crest factor, a 20 Hz detector high-pass and a smoothed output gain.
    Allocates only in its constructor; every other call is real-time safe.
*/
class CompressorEngine final : public CompressorEngineBase
{
public:
    CompressorEngine();
    ~CompressorEngine() override;

    CompressorEngine (const CompressorEngine&) = delete;
    CompressorEngine& operator= (const CompressorEngine&) = delete;

    /** Rate in Hz at which samples will arrive (host rate times the oversampling factor);
        clears the prefilter and restarts the crest factor, keeps every setting and value.
        A rate that is not a positive number is ignored.
    */
    void setSampleRate (float newSampleRate) noexcept override;

    /** One sample in place; the right-hand path runs on a copy of it. */
    void processMono (float* sample, float key) noexcept override;

    /** One sample pair in place. */
    void processStereo (float* left, float* right, float key) noexcept override;

    /** A block of samples in place, exactly as processMono on each in turn; key holds the
        detector samples and is read only while key detection is on (it may then be null). */
    void processMonoBlock (float* samples, const float* key, int numSamples) noexcept;

    /** A block of sample pairs in place, exactly as processStereo on each pair in turn; key holds
        the detector samples and is read only while key detection is on (it may then be null). */
    void processStereoBlock (float* left, float* right, const float* key, int numSamples) noexcept;

    /** processStereoBlock on the key that a rider works alongside (see KeyRider): every stage's
        key samples are worked before it reads them, and all of the rider's by the time this returns.
        Made for the riders KeyRider<0> to KeyRider<3>.
    */
    template <typename Rider>
    void processStereoBlock (float* left, float* right, int numSamples, Rider& rider) noexcept;

    /** processMonoBlock on the key that a rider works alongside, as processStereoBlock does. */
    template <typename Rider>
    void processMonoBlock (float* samples, int numSamples, Rider& rider) noexcept;

    /** Detects from the key value (true) or from the audio (false). */
    void setSidechainDetect (bool shouldDetectFromKey) noexcept override;

    /** Gain change of the last processed sample in dB, 0 or negative. */
    float getGainDb() const noexcept;

    /** Forgets the signal (filter states, followers, smoothers, gain change) and keeps every
        setting; the way back from values that are not numbers.
    */
    void reset() noexcept;

    /** Index 0..5: attack 0.1, 0.3, 1, 3, 10 or 30 ms. */
    void setAttackIndex (int index) noexcept;

    /** Index 0..5: release 100, 300, 600, 1200 or 2400 ms, or 5 for automatic. */
    void setReleaseIndex (int index) noexcept;

    /** Index 0..3: ratio 2, 4, 10 or 20 with a knee of 0, 12, 24 or 36 dB. */
    void setRatioIndex (int index) noexcept;

    /** Index 0..5; 0 runs the 20 Hz detector high-pass, the others switch it off. */
    void setPrefilter (int index) noexcept;

    /** In dB. */
    void setThreshold (float thresholdDb) noexcept;

    /** In dB. */
    void setOutputGainDb (float gainDb) noexcept;

private:
    // The tests' way in to the implementation's state.
    friend struct EngineProbe;

    CompressorEngineImpl* impl;
};
