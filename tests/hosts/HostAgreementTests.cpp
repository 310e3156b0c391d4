// Both wrappers run the same processor, so the same input, settings and block size must give the
// same samples and the same latency in every host; the offline host programs are checked on the way.

#include <gtest/gtest.h>

#include "ParameterIds.h"
#include "hosts/HostExpectations.h"
#include "hosts/HostRun.h"
#include "support/Signals.h"
#include "vst3host/Vst3Host.h"

using namespace veltraxon::hosts;
using namespace veltraxon::test;

namespace
{
// One rate for all three paths, so the two host programs and the in-process run are prepared alike
// and their samples can be compared exactly.
constexpr double sampleRate = 44100.0;

/** The same run inside this process, through JUCE's hosting classes. */
HostOutput processInThisProcess (const juce::AudioBuffer<float>& input, const std::map<juce::String, float>& settings,
                                 int blockSize)
{
    HostOutput result;
    // When loading fails the function returns early with ok still false, and log holds whatever
    // loadVst3 wrote; the test then prints that log.
    auto plugin = loadVst3 (juce::File (VELTRAXON_VST3_BUNDLE), sampleRate, blockSize, result.log);

    if (plugin == nullptr)
        return result;

    // A one-channel input gives mono in and mono out, and anything else gives stereo, so the mono
    // test below gets a mono plug-in here too.
    const auto set = input.getNumChannels() == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);

    // A refused layout returns with ok false and no samples, which fails the ASSERT on
    // inProcess.ok.
    if (! plugin->setBusesLayout (layout))
        return result;

    plugin->prepareToPlay (sampleRate, blockSize);

    if (! applySettings (*plugin, settings, result.log))
        return result;

    // The input is copied and processed in place, so the output always has the input's channel
    // count and length, as HostOutput's samples do.
    result.samples = input;
    processInBlocks (*plugin, result.samples, blockSize);
    settle (100);
    // Read only after the settings are applied and the audio has run, so an oversampling choice
    // among the settings is part of the latency compared with the host programs'.
    result.latency = plugin->getLatencySamples();
    plugin->releaseResources();
    result.ok = true;
    return result;
}
} // namespace

// Samples must match to the bit, with a difference of 0.0f rather than a tolerance; the block
// sizes include 1 and 100, which is not a power of two.
TEST (HostAgreement, Vst3AndLv2GiveTheSameSamplesAndLatencyForTheSameSettingsAndBlocks)
{
    const struct
    {
        const char* label;
        int blockSize;
        std::map<juce::String, float> settings;
    } cases[] = {
        { "defaults in blocks of 512", 512, {} },
        { "compressing in blocks of 1", 1, { { ParameterIds::threshold, 20.0f }, { ParameterIds::ratio, 4.0f }, { ParameterIds::attack, 2.0f } } },
        { "every parameter changed in blocks of 100", 100, everyParameterChanged() },
        { "8x oversampling with half dry in blocks of 64",
          64,
          { { ParameterIds::oversampling, 3.0f }, { ParameterIds::wetDry, 50.0f }, { ParameterIds::inputGain, 6.0f }, { ParameterIds::release, 6.0f } } },
    };

    // One two-channel input of 6000 samples, shared by every case and by all three paths.
    const auto input = burstOverTone (2, 6000, sampleRate);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto lv2 = processWithHost (lv2Host(), input, sampleRate, c.settings, c.blockSize);
        const auto vst3 = processWithHost (vst3Host(), input, sampleRate, c.settings, c.blockSize);
        const auto inProcess = processInThisProcess (input, c.settings, c.blockSize);

        ASSERT_TRUE (lv2.ok) << lv2.log;
        ASSERT_TRUE (vst3.ok) << vst3.log;
        ASSERT_TRUE (inProcess.ok) << inProcess.log;

        EXPECT_TRUE (allFinite (lv2.samples));
        EXPECT_EQ (maxDifference (lv2.samples, vst3.samples), 0.0f);
        EXPECT_EQ (maxDifference (vst3.samples, inProcess.samples), 0.0f);
        EXPECT_EQ (lv2.latency, vst3.latency);
        EXPECT_EQ (vst3.latency, inProcess.latency);
    }
}

// The host program must keep a one-channel input as one channel rather than widen it to stereo,
// and it must still match the in-process mono run exactly.
TEST (HostAgreement, TheVst3HostProgramProcessesMonoAsMono)
{
    const auto input = burstOverTone (1, 3000, sampleRate);
    const auto vst3 = processWithHost (vst3Host(), input, sampleRate, { { ParameterIds::threshold, 15.0f } }, 256);
    const auto inProcess = processInThisProcess (input, { { ParameterIds::threshold, 15.0f } }, 256);

    ASSERT_TRUE (vst3.ok) << vst3.log;
    ASSERT_TRUE (inProcess.ok) << inProcess.log;
    EXPECT_EQ (vst3.samples.getNumChannels(), 1);
    EXPECT_EQ (maxDifference (vst3.samples, inProcess.samples), 0.0f);
}

// "knob10" is no parameter's ID; the LV2 symbols in expectedParameters stop at knob9. Each program
// must fail and name the ID in its log.
TEST (HostAgreement, BothHostProgramsRefuseAParameterThePluginDoesNotHave)
{
    const auto input = burstOverTone (2, 512, sampleRate);

    for (const auto& program : { lv2Host(), vst3Host() })
    {
        SCOPED_TRACE (program.name);
        const auto result = processWithHost (program, input, sampleRate, { { "knob10", 1.0f } }, 512);
        EXPECT_FALSE (result.ok);
        EXPECT_TRUE (result.log.contains ("knob10")) << result.log;
    }
}
