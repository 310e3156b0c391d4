#include <gtest/gtest.h>

#include "ParameterIds.h"
#include "SignalChain.h"
#include "support/EngineProbe.h"
#include "support/Signals.h"
#include "support/TestHost.h"

#include <cmath>

using namespace veltraxon::test;

namespace
{
void process (TestHost& host, juce::AudioBuffer<float> block)
{
    host.processBlock (block);
}

float meter (TestHost& host, int channel)
{
    return host.getProcessor().meterLevels1[channel][1].load();
}
} // namespace

TEST (SignalChainDisplay, TheNeedleRisesFifteenPercentOfTheWayPerBlockTowardItsRestingPlace)
{
    TestHost host;
    auto& needle = host.getProcessor().vuNeedlePosition;
    const auto silence = constantSignal (2, 512, 0.0f);

    process (host, silence);
    EXPECT_NEAR (needle.load(), 0.1112883f, 2.0e-7f);

    process (host, silence);
    EXPECT_NEAR (needle.load(), 0.2058834f, 2.0e-7f);

    for (int block = 3; block <= 29; ++block)
        process (host, silence);

    EXPECT_NEAR (needle.load(), 0.741922f, 0.01f * 0.741922f);
    EXPECT_LT (needle.load(), 0.741922f);

    for (int block = 30; block <= 200; ++block)
        process (host, silence);

    EXPECT_NEAR (needle.load(), 0.741922f, 1.0e-6f);
}

TEST (SignalChainDisplay, TheNeedleSettlesWhereTheGainChangeSendsIt)
{
    struct Row
    {
        float gainDb, position;
    };

    for (const auto& row : { Row { 0.0f, 0.741922f }, Row { -3.0f, 0.453276f }, Row { -10.0f, 0.157729f }, Row { -20.0f, 0.038827f } })
    {
        SCOPED_TRACE (row.gainDb);
        EXPECT_NEAR (SignalChain::needleTargetForGainDb (row.gainDb), row.position, 1.0e-6f);
    }

    // A loud compressed signal pulls the needle down from its resting place.
    TestHost host;
    host.setParameter (ParameterIds::threshold, 24.0f);
    host.setParameter (ParameterIds::ratio, 4.0f);
    host.render (sineSignal (2, 44100, 44100.0, 500.0, 0.9f), 512);
    EXPECT_LT (host.getProcessor().vuNeedlePosition.load(), 0.3f);
}

TEST (SignalChainDisplay, TheMetersShowEachChannelsLevelAfterTheInputGainOverAboutThreeHundredMilliseconds)
{
    // 44.1 kHz and blocks of 1024: the windows hold 12 blocks.
    TestHost host;
    host.setParameter (ParameterIds::inputGain, 6.0f);
    const auto gain = std::pow (10.0f, 0.3f);

    juce::AudioBuffer<float> block (2, 1024);
    juce::FloatVectorOperations::fill (block.getWritePointer (0), 0.25f, 1024);
    juce::FloatVectorOperations::fill (block.getWritePointer (1), 0.1f, 1024);

    // The first block fades the input gain in; a new preparation then empties the windows
    // and leaves the gain where it is.
    process (host, block);
    host.prepare();

    for (int pushes = 1; pushes <= 14; ++pushes)
    {
        SCOPED_TRACE (pushes);
        process (host, block);

        const auto share = std::sqrt ((float) juce::jmin (pushes, 12) / 12.0f);
        EXPECT_NEAR (meter (host, 0), 0.25f * gain * share, 1.0e-6f);
        EXPECT_NEAR (meter (host, 1), 0.1f * gain * share, 1.0e-6f);
    }

    auto& processor = host.getProcessor();

    for (int channel = 0; channel < 2; ++channel)
    {
        EXPECT_EQ (processor.meterLevels1[channel][0].load(), 0.0f);
        EXPECT_EQ (processor.meterLevels2[channel][0].load(), 0.0f);
        EXPECT_EQ (processor.meterLevels2[channel][1].load(), 0.0f);
    }
}

TEST (SignalChainDisplay, AMonoInstanceShowsItsOnlyChannelOnBothMeters)
{
    TestHost host (1);
    process (host, constantSignal (1, 1024, 0.5f));
    EXPECT_EQ (meter (host, 1), meter (host, 0));
    host.prepare();

    for (int pushes = 1; pushes <= 14; ++pushes)
    {
        SCOPED_TRACE (pushes);
        process (host, constantSignal (1, 1024, 0.5f));

        EXPECT_EQ (meter (host, 1), meter (host, 0));
        EXPECT_NEAR (meter (host, 0), 0.5f * std::sqrt ((float) juce::jmin (pushes, 12) / 12.0f), 1.0e-6f);
    }
}

TEST (SignalChainDisplay, ABlockOfNoSamplesLowersTheMetersAndMovesTheNeedleOneStep)
{
    TestHost host;

    for (int i = 0; i < 40; ++i)
        process (host, constantSignal (2, 1024, 0.5f));

    auto& processor = host.getProcessor();
    ASSERT_NEAR (meter (host, 0), 0.5f, 1.0e-6f);
    const auto needleBefore = processor.vuNeedlePosition.load();
    const auto gainBefore = EngineProbe::engineOf (processor).getGainDb();

    juce::AudioBuffer<float> empty (2, 0);
    host.processBlock (empty);

    // One of the twelve blocks in the window is now silent.
    EXPECT_NEAR (meter (host, 0), std::sqrt (11.0f * 0.25f / 12.0f), 1.0e-6f);
    EXPECT_NEAR (meter (host, 1), std::sqrt (11.0f * 0.25f / 12.0f), 1.0e-6f);

    EXPECT_EQ (EngineProbe::engineOf (processor).getGainDb(), gainBefore);
    EXPECT_NEAR (processor.vuNeedlePosition.load(), needleBefore * 0.85f + SignalChain::needleTargetForGainDb (gainBefore) * 0.15f, 1.0e-7f);
}
