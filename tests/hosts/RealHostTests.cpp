// The built LV2 bundle (through our lilv host) and the built VST3 bundle (through JUCE's hosting
// classes) must sound exactly like the processor does here in the test host, and report the same
// latency, for the same input, settings and block size.

#include <gtest/gtest.h>

#include "ParameterIds.h"
#include "hosts/HostRun.h"
#include "support/Signals.h"
#include "support/TestHost.h"

#include <map>

#if ! defined(VELTRAXON_LV2HOST) || ! defined(VELTRAXON_VST3HOST)
    #error "These tests need the host programs: cmake/HostTests.cmake adds them together with their definitions"
#endif

using namespace veltraxon;

namespace
{
constexpr double sampleRate = 44100.0;

/** The same run in this process, through the test host. */
juce::AudioBuffer<float> processHere (const juce::AudioBuffer<float>& input, const std::map<juce::String, float>& settings,
                                      int blockSize, int& latency)
{
    test::TestHost host (input.getNumChannels(), sampleRate);

    for (const auto& [id, value] : settings)
        host.setParameter (id, value);

    auto output = host.render (input, blockSize);
    latency = host.getLatencySamples();
    return output;
}

struct Case
{
    const char* label;
    int channels, length;
    std::map<juce::String, float> settings;
    bool withLv2; // the LV2 bundle offers stereo only
};

const Case cases[] = {
    { "defaults", 2, 13230, {}, true },
    { "compressing from the filtered key at 4x with soft clip, automatic release and makeup", 2, 13230, { { ParameterIds::wetDry, 25.0f }, { ParameterIds::inputGain, 6.0f }, { ParameterIds::threshold, 20.0f }, { ParameterIds::ratio, 4.0f }, { ParameterIds::attack, 2.0f }, { ParameterIds::release, 6.0f }, { ParameterIds::makeupGain, -3.0f }, { ParameterIds::freq, 2.0f }, { ParameterIds::lift, 1.5f }, { ParameterIds::oversampling, 2.0f }, { ParameterIds::autoGain, 1.0f }, { ParameterIds::sideChain, 1.0f }, { ParameterIds::transX, 1.0f } }, true },
    { "8x with automatic makeup at ratio step 1", 2, 8820, { { ParameterIds::oversampling, 3.0f }, { ParameterIds::threshold, 15.0f }, { ParameterIds::autoGain, 1.0f } }, true },
    { "mono at 2x", 1, 8820, { { ParameterIds::oversampling, 1.0f }, { ParameterIds::threshold, 18.0f }, { ParameterIds::ratio, 3.0f }, { ParameterIds::lift, 2.0f } }, false },
};
} // namespace

TEST (RealHosts, TheBuiltBundlesSoundExactlyLikeTheProcessorInTheTestHostAndReportItsLatency)
{
    for (const auto& c : cases)
    {
        for (const int blockSize : { 512, 1 })
        {
            SCOPED_TRACE (testing::Message() << c.label << ", blocks of " << blockSize);

            // Blocks of one sample take the host programs a while; a shorter signal says as much.
            const auto input = test::swellsWithClicks (c.channels, blockSize == 1 ? 3000 : c.length, sampleRate);

            int latency = -1;
            const auto here = processHere (input, c.settings, blockSize, latency);

            const auto vst3 = hosts::processWithHost (hosts::vst3Host(), input, sampleRate, c.settings, blockSize);
            ASSERT_TRUE (vst3.ok) << vst3.log;
            EXPECT_EQ (test::countDifferentSamples (vst3.samples, here), 0);
            EXPECT_EQ (vst3.latency, latency);

            if (c.withLv2)
            {
                const auto lv2 = hosts::processWithHost (hosts::lv2Host(), input, sampleRate, c.settings, blockSize);
                ASSERT_TRUE (lv2.ok) << lv2.log;
                EXPECT_EQ (test::countDifferentSamples (lv2.samples, here), 0);
                EXPECT_EQ (lv2.latency, latency);
            }
        }
    }
}
