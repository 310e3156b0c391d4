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
#include <limits>
#include <vector>

/** The processor's audio work for one block: input gain, levels, the key, oversampling, the
    engine, soft clip, "Lift", the mix and the gains. Prepared, reset and run like the
    framework's dsp processors; the processor reads its parameters into a Settings, hands it
    over and publishes what comes back.

    What stands for what in the processor's classic design:
    - audioOversamplers: the main and the dry oversamplers of each factor (six of the nine).
      The block and its dry copy go through one set of filters as four lanes (left, right,
      dry left, dry right; mono uses two), which gives each lane exactly what a filter of its
      own gives it.
    - keyPath: the ladder filter on the key copy and the three key oversamplers.
    - liftLeft, liftRight: the two "Lift" bells.

    Why its own copies of the framework's filters (each tested bit for bit against the
    framework's object): the framework's oversampler works stage by stage through buffers and
    runs each channel separately; the fused four-lane stages with their states in registers
    take 8x up and down from 54 to 34 ns per base-rate sample on the test machine. The
    framework's ladder runs and smooths whatever the key is used for; ours can be replayed
    from a record, which lets the key rest while SideChain is off (about half the cost of a
    block without oversampling). A new bell from the framework allocates two coefficient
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

    /** True once prepared with a usable rate. */
    bool isPrepared() const noexcept { return sampleRate > 0.0; }

    /** 0 off, 1 2x, 2 4x, 3 8x: runs the engine at the new rate from the next block. */
    void setOversamplingIndex (int index) noexcept;
    int getOversamplingIndex() const noexcept { return oversamplingIndex; }

    /** The whole samples of delay at the current factor. */
    int getLatencySamples() const noexcept;

    /** One block in place: channels[0..numChannels) of numSamples, at most the prepared block
        size and channel count.
    */
    Display process (float* const* channels, int numChannels, int numSamples, const Settings& settings) noexcept;

    /** The key path, for inspection. */
    const KeyPath& getKeyPath() const noexcept { return keyPath; }

private:
    const SignalChain::FreqRow& applySettings (const Settings& s) noexcept;
    void copyInput (float* const* channels, int numChannels, int numSamples) noexcept;
    void runEngine (float* const* channels, int numChannels, int numSamples, const float* key, bool softClip) noexcept;
    void runEngineOversampled (float* const* channels, int numChannels, int numSamples, const float* key, bool softClip) noexcept;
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
};
