#pragma once

#include "CompressorEngine.h"
#include "CompressorEngineImpl.h"

#include <type_traits>

class DovuvaruvAudioProcessor;

/** The tests' one way into the compressor's inner state, which the plug-in itself never reads.

    Each accessor takes a CompressorEngine or a CompressorEngineImpl built on its own, and hands
    back one piece of state by const reference or value; nothing here changes the engine.
*/
struct EngineProbe
{
    /** The engine a processor drives. A template so that the engine tests need no JUCE. */
    template <typename Processor>
    static const CompressorEngine& engineOf (const Processor& processor) noexcept
    {
        static_assert (std::is_same_v<Processor, DovuvaruvAudioProcessor>);
        return processor.compressor;
    }

    /** The samples a processor's key path has worked through: filtered at the base rate and up-sampled. */
    template <typename Processor>
    static auto keyPathWorkOf (const Processor& processor) noexcept
    {
        static_assert (std::is_same_v<Processor, DovuvaruvAudioProcessor>);
        return processor.chain.getKeyPathWork();
    }

    /** Blocks of a processor's output that the chain replaced by silence because they were not finite. */
    template <typename Processor>
    static int chainRecoveriesOf (const Processor& processor) noexcept
    {
        static_assert (std::is_same_v<Processor, DovuvaruvAudioProcessor>);
        return processor.chain.getRecoveryCount();
    }

    /** The ratio set, 1 before any. */
    template <typename Engine>
    static float ratio (const Engine& e) noexcept
    {
        return inside (e).ratio;
    }

    /** Threshold in dB. */
    template <typename Engine>
    static float threshold (const Engine& e) noexcept
    {
        return inside (e).threshold;
    }

    /** Knee width, lower and upper edges in dB. */
    template <typename Engine>
    static float kneeWidth (const Engine& e) noexcept
    {
        return inside (e).kneeWidth;
    }
    template <typename Engine>
    static float kneeLow (const Engine& e) noexcept
    {
        return inside (e).kneeLow;
    }
    template <typename Engine>
    static float kneeHigh (const Engine& e) noexcept
    {
        return inside (e).kneeHigh;
    }

    /** The detector's floor in dB and as an amplitude. */
    template <typename Engine>
    static float levelFloor (const Engine& e) noexcept
    {
        return inside (e).levelFloor;
    }
    template <typename Engine>
    static float floorAmplitude (const Engine& e) noexcept
    {
        return inside (e).floorAmplitude;
    }

    template <typename Engine>
    static bool isKeyDetectionOn (const Engine& e) noexcept
    {
        return inside (e).keyDetection;
    }
    template <typename Engine>
    static bool isAutomaticReleaseOn (const Engine& e) noexcept
    {
        return inside (e).automaticRelease;
    }
    template <typename Engine>
    static bool isPrefilterOn (const Engine& e) noexcept
    {
        return inside (e).prefilterOn;
    }

    /** Rate and corner frequency in Hz the prefilter was last designed for. */
    template <typename Engine>
    static float designSampleRate (const Engine& e) noexcept
    {
        return inside (e).designSampleRate;
    }
    template <typename Engine>
    static float designFrequency (const Engine& e) noexcept
    {
        return inside (e).designFrequency;
    }

    /** Output gain target, linear. */
    template <typename Engine>
    static float outputGain (const Engine& e) noexcept
    {
        return inside (e).outputGain;
    }

    template <typename Engine>
    static const EnvelopeFollower& gainEnvelope (const Engine& e) noexcept
    {
        return inside (e).gainEnvelope;
    }
    template <typename Engine>
    static const EnvelopeFollower& releaseTimeFollower (const Engine& e) noexcept
    {
        return inside (e).releaseTimeFollower;
    }
    template <typename Engine>
    static const CrestFactorDetector& crestFactorDetector (const Engine& e) noexcept
    {
        return inside (e).crestFactor;
    }

    template <typename Engine>
    static const TimeConstantSmoother& rmsSmoother (const Engine& e) noexcept
    {
        return inside (e).rmsSmoother;
    }
    template <typename Engine>
    static const TimeConstantSmoother& ratioSmoother (const Engine& e) noexcept
    {
        return inside (e).ratioSmoother;
    }
    template <typename Engine>
    static const TimeConstantSmoother& thresholdSmoother (const Engine& e) noexcept
    {
        return inside (e).thresholdSmoother;
    }
    template <typename Engine>
    static const TimeConstantSmoother& outputSmoother (const Engine& e) noexcept
    {
        return inside (e).outputSmoother;
    }

    template <typename Engine>
    static const BiquadSection& leftPrefilter (const Engine& e) noexcept
    {
        return inside (e).leftPrefilter;
    }
    template <typename Engine>
    static const BiquadSection& rightPrefilter (const Engine& e) noexcept
    {
        return inside (e).rightPrefilter;
    }

private:
    static const CompressorEngineImpl& inside (const CompressorEngine& engine) noexcept { return *engine.impl; }
    static const CompressorEngineImpl& inside (const CompressorEngineImpl& impl) noexcept { return impl; }
};
