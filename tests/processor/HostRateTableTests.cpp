#include <gtest/gtest.h>

#include "ParameterIds.h"
#include "support/Signals.h"
#include "support/TestHost.h"

#include <cmath>

using namespace veltraxon::test;

namespace
{
struct Settings
{
    float threshold = -10.0f; // knob3; the engine threshold is minus this (input gain 0 dB)
    float attack = 1.0f;      // knob5 step
    float sideChain = 0.0f;
    float lift = 1.0f; // knob9, linear bell gain
};

struct Result
{
    double peak;    // over the settled part, both channels
    double mean;    // over whole cycles of the tone, channel 0
    double levelDb; // output over input, RMS, channel 0
    bool finite;
};

/** A 1 kHz tone of the given peak through the processor at a host rate (Hz) and an oversampling choice (0 to 3):
    0.3 s in host blocks of 1024, measured over the last 0.1 s (a whole number of cycles at every rate).
*/
Result runTone (double hostRate, int oversampling, float amplitude, const Settings& settings)
{
    TestHost host (2, hostRate);
    host.setParameter (ParameterIds::oversampling, (float) oversampling);
    host.setParameter (ParameterIds::threshold, settings.threshold);
    host.setParameter (ParameterIds::attack, settings.attack);
    host.setParameter (ParameterIds::sideChain, settings.sideChain);
    host.setParameter (ParameterIds::lift, settings.lift);

    const auto total = (int) std::lround (0.3 * hostRate);
    const auto measured = (int) std::lround (0.1 * hostRate);
    const auto input = sineSignal (2, total, hostRate, 1000.0, amplitude);
    const auto output = host.render (input, TestHost::initialBlockSize);

    Result result { 0.0, 0.0, 0.0, allFinite (output) };
    const auto start = total - measured;

    for (int channel = 0; channel < 2; ++channel)
        for (int i = start; i < total; ++i)
            result.peak = std::max (result.peak, (double) std::abs (output.getSample (channel, i)));

    for (int i = start; i < total; ++i)
        result.mean += output.getSample (0, i);

    result.mean /= measured;
    result.levelDb = 20.0 * std::log10 (rmsOf (output, 0, start, measured) / rmsOf (input, 0, start, measured));
    return result;
}

constexpr double hostRates[] = { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 384000.0 };
const char* const factorNames[] = { "off", "2x", "4x", "8x" };

// The engine's +1 dB output gain; the 20 Hz high-pass takes less than 0.001 dB at 1 kHz.
const double outputGainDb = 20.0 * std::log10 (1.1220185);

// The single-precision direct form leaves a slow residue of up to about 0.4 % of the tone at its
// highest rates (176.4 to 384 kHz); a pole on z = 1 gives several percent, one outside it gives ever more.
bool hasNoOffset (const Result& result, double amplitude)
{
    return std::abs (result.mean) < 0.01 * amplitude;
}
} // namespace

TEST (HostRateTable, AQuietToneComesOutAtItsLevelWithoutOffsetAtEveryRateAndFactor)
{
    for (const double rate : hostRates)
        for (int factor = 0; factor < 4; ++factor)
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, oversampling " << factorNames[factor]);
            const auto result = runTone (rate, factor, 0.1f, {});

            ASSERT_TRUE (result.finite);
            EXPECT_NEAR (result.levelDb, outputGainDb, 0.1);
            EXPECT_NEAR (20.0 * std::log10 (result.peak / (0.1 * 1.1220185)), 0.0, 0.2); // the slow residue rides on the peaks
            EXPECT_TRUE (hasNoOffset (result, 0.1)) << "mean " << result.mean;
        }
}

TEST (HostRateTable, ALoudToneIsCompressedByTheSameAmountAtEveryRateAndFactor)
{
    struct Case
    {
        const char* label;
        Settings settings;
        double reductionDb; // what the gain computer asks for at the tone's RMS level
    };

    // Threshold -20 dB, ratio 2, attack 30 ms: a 0.5-peak tone (-9.03 dB RMS) asks for (20 - 9.03) / 2 dB.
    // With the key on, the ladder-filtered copy times 3 (+0.51 dB RMS) drives the detector against
    // -30 dB; with "Lift" at 2 the 40 Hz bell (Q 0.1) lifts 1 kHz as well. Bell and ladder run at the host's rate.
    const Case cases[] = {
        { "from the audio", { 20.0f, 6.0f, 0.0f, 1.0f }, (20.0 - 9.03) / 2.0 },
        { "from the key, with Lift", { 20.0f, 6.0f, 1.0f, 2.0f }, (30.0 + 0.51) / 2.0 },
    };

    for (const auto& c : cases)
    {
        const auto reference = runTone (48000.0, 0, 0.5f, c.settings);

        SCOPED_TRACE (c.label);

        // The level rides on the 1 kHz ripple of the 0.5 ms level detector, and the bell adds up to 1 dB.
        EXPECT_NEAR (outputGainDb - reference.levelDb, c.reductionDb, 1.0);

        for (const double rate : hostRates)
            for (int factor = 0; factor < 4; ++factor)
            {
                SCOPED_TRACE (testing::Message() << rate << " Hz, oversampling " << factorNames[factor]);
                const auto result = runTone (rate, factor, 0.5f, c.settings);

                ASSERT_TRUE (result.finite);
                EXPECT_NEAR (result.levelDb, reference.levelDb, 0.1);
                EXPECT_TRUE (hasNoOffset (result, 0.5)) << "mean " << result.mean;
            }
    }
}
