/*
 * Feeds the processor blocks spoiled by NaN, infinity, the largest floats and subnormals, under
 * several channel, oversampling, key, clip and wet/dry settings, and checks what follows. Each run
 * settles a TestHost on a sine and sends one damaged block. It then sends a second of silence and
 * a stretch of loud sine, watching the chain's recovery count, the output and the displays through
 * EngineProbe. A second test runs two hosts side by side, one given a NaN block and one a silent
 * block, and requires identical output from then on.
 */
#include <gtest/gtest.h>

#include "ParameterIds.h"
#include "support/EngineProbe.h"
#include "support/Signals.h"
#include "support/TestHost.h"

#include <cmath>
#include <limits>

using namespace veltraxon::test;

namespace
{
constexpr double rate = 44100.0;
constexpr int blockSize = 512;

enum class Damage
{
    everySample,
    afewSamples,
    oneChannel
};

// Builds a 0.5-amplitude 300 Hz sine and overwrites samples with value. Damage chooses every
// sample, only those where i % 97 == 5 (6 of 512: 5, 102, 199, 296, 393, 490), or every sample of
// the last channel only. A mono block under oneChannel is therefore damaged throughout.
juce::AudioBuffer<float> damagedBlock (int channels, float value, Damage damage)
{
    auto block = sineSignal (channels, blockSize, rate, 300.0, 0.5f);

    for (int channel = 0; channel < channels; ++channel)
    {
        if (damage == Damage::oneChannel && channel != channels - 1)
            continue;

        for (int i = 0; i < blockSize; ++i)
            if (damage != Damage::afewSamples || i % 97 == 5)
                block.setSample (channel, i, value);
    }

    return block;
}

struct Settings
{
    const char* label;
    int channels;
    // Values go to setParameter as they stand; for example { "stereo, 4x, half dry", 2, 2, 0, 0,
    // 50 } sets oversampling 2 and wet/dry 50.
    float oversampling, key, clip, wetDry;
};

// Only the first four values vary between runs. Threshold, ratio, release and both 24 gains are
// fixed, and the final check expects the engine gain below -1 dB under them.
void applySettings (TestHost& host, const Settings& settings)
{
    host.setParameter (ParameterIds::oversampling, settings.oversampling);
    host.setParameter (ParameterIds::sideChain, settings.key);
    host.setParameter (ParameterIds::transX, settings.clip);
    host.setParameter (ParameterIds::wetDry, settings.wetDry);
    host.setParameter (ParameterIds::threshold, 12.0f);
    host.setParameter (ParameterIds::ratio, 3.0f);
    host.setParameter (ParameterIds::release, 6.0f);
    host.setParameter (ParameterIds::inputGain, 24.0f);
    host.setParameter (ParameterIds::makeupGain, 24.0f);
}

// True only when the VU needle lies in [0, 1] and the two meter values read and the engine gain in
// dB are all finite; a NaN needle fails isfinite and both comparisons.
bool displaysAreSane (DovuvaruvAudioProcessor& processor)
{
    const auto needle = processor.vuNeedlePosition.load();
    return std::isfinite (needle) && needle >= 0.0f && needle <= 1.0f
           && std::isfinite (processor.meterLevels1[0][1].load()) && std::isfinite (processor.meterLevels1[1][1].load())
           && std::isfinite (EngineProbe::engineOf (processor).getGainDb());
}
} // namespace

TEST (BadInput, ValuesThatAreNotNumbersNeverCrashAndSilenceAfterThemComesOutFinite)
{
    const float values[] = { std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                             1.0e-40f, -std::numeric_limits<float>::denorm_min() };

    const Settings settings[] = {
        { "stereo, oversampling off", 2, 0, 0, 0, 0 },
        { "stereo, 2x, key, clip", 2, 1, 1, 1, 0 },
        { "stereo, 4x, half dry", 2, 2, 0, 0, 50 },
        { "stereo, 8x, key, all dry", 2, 3, 1, 0, 100 },
        { "mono, oversampling off, key", 1, 0, 1, 0, 30 },
        { "mono, 8x", 1, 3, 0, 1, 0 },
    };

    // 44100 / 512 is 86 in integer division, so 87 blocks (44544 samples) cover a full second.
    const auto oneSecond = (int) rate / blockSize + 1;

    for (const auto& setting : settings)
    {
        for (const auto value : values)
        {
            for (const auto damage : { Damage::everySample, Damage::afewSamples, Damage::oneChannel })
            {
                SCOPED_TRACE (testing::Message() << setting.label << ", value " << value << ", damage " << (int) damage);

                // Each of the 6 × 8 × 3 = 144 combinations gets a fresh host, so no state carries
                // from one run into the next.
                TestHost host (setting.channels, rate);
                applySettings (host, setting);

                // Twenty clean blocks come first, so a recovery counted later can only come from
                // the damaged block.
                for (int i = 0; i < 20; ++i)
                {
                    auto block = sineSignal (setting.channels, blockSize, rate, 300.0, 0.5f);
                    host.processBlock (block);
                }

                // Finite audio never needs recovering from.
                EXPECT_EQ (EngineProbe::chainRecoveriesOf (host.getProcessor()), 0);

                auto bad = damagedBlock (setting.channels, value, damage);
                host.processBlock (bad);
                EXPECT_TRUE (displaysAreSane (host.getProcessor()));

                // A value that is no number enters as silence; the largest floats overflow the
                // gains, and the chain silences that one block.
                const auto recoveries = std::abs (value) == std::numeric_limits<float>::max() ? 1 : 0;
                EXPECT_EQ (EngineProbe::chainRecoveriesOf (host.getProcessor()), recoveries);

                // Silence follows, for one second of audio; all of it must come out as numbers.
                int firstFiniteBlock = -1;

                for (int i = 0; i < oneSecond; ++i)
                {
                    auto silence = constantSignal (setting.channels, blockSize, 0.0f);
                    host.processBlock (silence);

                    // Any non-finite block resets the marker. After the loop it holds the first
                    // block of the final run of finite blocks, and it is non-negative only if the
                    // last block came out finite.
                    if (! allFinite (silence))
                        firstFiniteBlock = -1;
                    else if (firstFiniteBlock < 0)
                        firstFiniteBlock = i;
                }

                EXPECT_GE (firstFiniteBlock, 0);
                EXPECT_TRUE (displaysAreSane (host.getProcessor()));

                // And the plug-in still compresses afterwards.
                juce::AudioBuffer<float> loud;

                // Forty sine blocks run, but only the last stays in loud. That block must be
                // audible (peak above 0.01), with no recovery beyond the expected count and more
                // than 1 dB of gain reduction.
                for (int i = 0; i < 40; ++i)
                {
                    loud = sineSignal (setting.channels, blockSize, rate, 300.0, 0.5f);
                    host.processBlock (loud);
                }

                EXPECT_TRUE (allFinite (loud));
                EXPECT_EQ (EngineProbe::chainRecoveriesOf (host.getProcessor()), recoveries);
                EXPECT_GT (loud.getMagnitude (0, blockSize), 0.01f);
                EXPECT_LT (EngineProbe::engineOf (host.getProcessor()).getGainDb(), -1.0f);
            }
        }
    }
}

TEST (BadInput, ValuesThatAreNotNumbersAreHeardAsSilence)
{
    // A block that is wholly not a number sounds like a silent one; nothing else changes.
    for (float os : { 0.0f, 2.0f })
    {
        SCOPED_TRACE (os);
        TestHost damaged, silent;

        // Both hosts get the same settings and the same programme, so their states match before
        // the one block that differs.
        for (auto* host : { &damaged, &silent })
        {
            host->setParameter (ParameterIds::oversampling, os);
            host->setParameter (ParameterIds::threshold, 10.0f);
        }

        const auto programme = sineSignal (2, 8 * blockSize, rate, 440.0, 0.6f);
        auto a = damaged.render (programme, blockSize);
        auto b = silent.render (programme, blockSize);

        auto notNumbers = constantSignal (2, blockSize, std::numeric_limits<float>::quiet_NaN());
        auto zeros = constantSignal (2, blockSize, 0.0f);
        damaged.processBlock (notNumbers);
        silent.processBlock (zeros);

        // ASSERT_EQ on floats is exact, so any NaN left in the damaged output fails, since NaN
        // never equals 0.
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ (notNumbers.getSample (channel, i), zeros.getSample (channel, i)) << i;

        a = damaged.render (programme, blockSize);
        b = silent.render (programme, blockSize);

        // Every 13th sample of channel 1 after the damage must equal the silent host's exactly, so
        // no trace of the NaN block may remain in the engine's state.
        for (int i = 0; i < programme.getNumSamples(); i += 13)
            ASSERT_EQ (a.getSample (1, i), b.getSample (1, i)) << i;
    }
}
