#pragma once

#include <juce_dsp/juce_dsp.h>

#include "ChainFilters.h"
#include "CompressorEngine.h"
#include "FourLanes.h"
#include "HalfBandOversampler.h"
#include "KeyPath.h"
#include "RmsWindow.h"
#include "SignalChain.h"

#include <array>
#include <atomic>
#include <limits>
#include <vector>

/** The processor's audio work for one block: input gain, levels, the key, oversampling, the
    engine, soft clip, "Lift", the mix and the gains. Prepared, reset and run like the
    framework's dsp processors; the processor reads its parameters into a Settings, hands it
    over and publishes what comes back.

    What stands for what, by the names the plug-in's design gives its members:
    - audioOversamplers (2x, 4x, 8x): mainOversamplers and dryOversamplers, six of the nine.
      The block and its dry copy go through one set of filters as four lanes (left, right,
      dry left, dry right; mono uses two), which gives each lane exactly what an oversampler
      of its own gives it.
    - keyPath: sidechainFilter (the ladder high-pass) and sidechainOversamplers, the other
      three; the key copy is channel 0 of dryBuffer, which holds the block as it arrived.
    - liftLeft, liftRight: liftFilterLeft and liftFilterRight, the two "Lift" bells.
    - dryBuffer, levelWindows and the four gains keep their names.

    Why its own copies of the framework's filters (each tested bit for bit against the
    framework's object), measured per base-rate sample at 48 kHz in the benchmark: the
    framework's oversampler runs each channel through its stages block by block; the block and
    its dry copy at 8x up and down cost 290 ns there, 60 ns as four lanes of one filter, and
    38 ns with all stages of a direction fused and their states in registers. The framework's
    ladder costs 23 ns a sample, ours 18 ns (a resting glide keeps its state in registers, the
    tanh table keeps its slopes). A new bell from the framework allocates two coefficient
    objects every block; ours designs into place.
*/
class CompressorChain
{
public:
    /** The parameter values one block uses, read once, in their own units. */
    struct Settings
    {
        float wetDryPercent = 0.0f, inputGainDb = 0.0f, threshold = -10.0f, ratio = 1.0f, attack = 1.0f, release = 1.0f,
              makeupDb = 0.0f, freq = 1.0f, lift = 1.0f;
        int oversamplingIndex = 0;
        bool autoGain = false, sideChain = false, softClip = false;
    };

    /** What the editor shows of one block. */
    struct Display
    {
        float levels[2] {};
        float gainDb = 0.0f;
    };

    explicit CompressorChain (CompressorEngine& engineToDrive);

    /** Rate in Hz, longest block and channels (1 or 2); every state starts afresh and the
        given oversampling choice takes effect. Allocates.
    */
    void prepare (const juce::dsp::ProcessSpec& spec, int oversamplingIndex);

    /** What the host's release does: the bells and the ladder forget their signal. */
    void reset() noexcept;

    /** 0 off, 1 2x, 2 4x, 3 8x: runs the engine at the new rate from the next block. */
    void setOversamplingIndex (int index) noexcept;
    int getOversamplingIndex() const noexcept { return oversamplingIndex; }

    /** The whole samples of delay at the current factor. */
    int getLatencySamples() const noexcept;

    /** One block in place: channels[0..numChannels) of numSamples, at most the prepared block
        size and channel count.
    */
    Display process (float* const* channels, int numChannels, int numSamples, const Settings& settings) noexcept;

    /** What the key path has worked through since construction, in samples; only for the thread that processes. */
    const KeyPath::Work& getKeyPathWork() const noexcept { return keyPath.getWork(); }

    /** Blocks whose output was not finite and was replaced by silence, since construction. */
    int getRecoveryCount() const noexcept { return recoveries.load (std::memory_order_relaxed); }

private:
    const SignalChain::FreqRow& applySettings (const Settings& s) noexcept;
    void copyInput (float* const* channels, int numChannels, int numSamples) noexcept;
    // numSamples at the host's rate; the channels hold numSamples << oversamplingIndex at the engine's.
    void runEngine (float* const* channels, int numChannels, int numSamples, const SignalChain::FreqRow& freq, bool softClip) noexcept;
    void runEngineOversampled (float* const* channels, int numChannels, int numSamples, const SignalChain::FreqRow& freq, bool softClip) noexcept;
    void driveEngine (float* left, float* right, int numSamples, const SignalChain::FreqRow& freq) noexcept;

    template <int exponent>
    void driveEngineAt (float* left, float* right, int numSamples, const SignalChain::FreqRow& freq) noexcept;
    void applyLift (float* const* channels, int numChannels, int numSamples) noexcept;
    void mix (float* const* channels, int numChannels, int numSamples) noexcept;
    Display measure (float* const* channels, int numChannels, int numSamples, const double (&sumsOfSquares)[2]) noexcept;
    void recoverFromValuesThatAreNotNumbers (float* const* channels, int numChannels, int numSamples) noexcept;

    CompressorEngine& engine;

    double sampleRate = 0.0;
    int maxBlockSize = 0, maxChannels = 0;
    int oversamplingIndex = 0;

    KeyPath keyPath;
    std::array<HalfBandOversampler<FourLanes>, HalfBand::maxExponent> audioOversamplers;
    BellFilter liftLeft, liftRight;

    juce::AudioBuffer<float> dryBuffer;
    std::vector<FourLanes> lanesIn, lanesUp;
    std::vector<float> upLeft, upRight;

    RmsWindow levelWindows[2];
    juce::dsp::Gain<float> inputGain, makeupGain, dryGain, wetGain;

    // Decibels to gain as the gains themselves would convert them, remembered while unchanged.
    struct DecibelsToGain
    {
        float operator() (float decibels) noexcept
        {
            if (decibels != lastDecibels)
            {
                lastDecibels = decibels;
                lastGain = juce::Decibels::decibelsToGain (decibels);
            }

            return lastGain;
        }

        float lastDecibels = std::numeric_limits<float>::quiet_NaN(), lastGain = 0.0f;
    };

    DecibelsToGain inputGainLinear, plainMakeupLinear, automaticMakeupLinear;

    // The engine steps last set, and whether its detector high-pass has been switched on.
    int appliedRatioIndex = -1, appliedAttackIndex = -1, appliedReleaseIndex = -1;
    bool prefilterApplied = false;

    // Written only by the thread that processes; any thread may read it.
    std::atomic<int> recoveries { 0 };
};
