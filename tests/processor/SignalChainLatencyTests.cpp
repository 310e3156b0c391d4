#include <gtest/gtest.h>

#include "ParameterIds.h"
#include "support/EngineProbe.h"
#include "support/Signals.h"
#include "support/TestHost.h"

#include <cmath>
#include <thread>
#include <vector>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

using namespace veltraxon::test;

namespace
{
/** The latency in samples of an oversampler built as the plug-in builds its own, fraction included. */
float frameworkLatency (int exponent)
{
    juce::dsp::Oversampling<float> oversampler (2, (size_t) exponent, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    return oversampler.getLatencyInSamples();
}

/** Records the latency changes a processor announces to its host, and the thread they came on. */
struct LatencyListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    void audioProcessorChanged (juce::AudioProcessor* processor, const ChangeDetails& details) override
    {
        if (details.latencyChanged)
            reports.push_back ({ processor->getLatencySamples(), std::this_thread::get_id() });
    }

    struct Report
    {
        int latency;
        std::thread::id thread;
    };

    std::vector<Report> reports;
};

void processSilence (TestHost& host, int length = 256)
{
    juce::AudioBuffer<float> block (host.getNumChannels(), length);
    block.clear();
    host.processBlock (block);
}

float engineRate (TestHost& host)
{
    return EngineProbe::designSampleRate (EngineProbe::engineOf (host.getProcessor()));
}
} // namespace

TEST (SignalChainLatency, IsTheMainOversamplersLatencyTruncatedToWholeSamples)
{
    for (int exponent = 1; exponent <= 3; ++exponent)
    {
        SCOPED_TRACE (1 << exponent);
        TestHost host;
        host.setParameter (ParameterIds::oversampling, (float) exponent);
        host.prepare();

        const auto exact = frameworkLatency (exponent);
        EXPECT_EQ (host.getLatencySamples(), (int) std::floor (exact));
        EXPECT_EQ (engineRate (host), 44100.0f * (float) (1 << exponent));
    }

    // The 8x filters delay by a fraction above one half: rounding would report one sample more.
    const auto eightTimes = frameworkLatency (3);
    ASSERT_GE (eightTimes - std::floor (eightTimes), 0.5f);
    TestHost host;
    host.setParameter (ParameterIds::oversampling, 3.0f);
    processSilence (host);
    EXPECT_EQ (host.getLatencySamples(), (int) std::floor (eightTimes));
}

TEST (SignalChainLatency, FollowsTheOversamplingChoiceAtTheNextBlockAndIsAnnouncedFromTheAudioThread)
{
    TestHost host (2, 48000.0);
    LatencyListener listener;
    host.getProcessor().addListener (&listener);

    const auto fourTimes = (int) frameworkLatency (2);
    const auto eightTimes = (int) frameworkLatency (3);
    ASSERT_EQ (fourTimes, eightTimes); // so that moving between them announces nothing

    struct Step
    {
        float choice;
        int latency;
        float engineRate;
        size_t reportsSoFar;
    };

    const Step steps[] = {
        { 0, 0, 48000, 0 },
        { 2, fourTimes, 192000, 1 },
        { 2, fourTimes, 192000, 1 },
        { 3, eightTimes, 384000, 1 },
        { 0, 0, 48000, 2 },
        { 1, (int) frameworkLatency (1), 96000, 3 },
    };

    std::thread::id audioThread;

    // The host's audio thread is a thread of its own.
    std::thread audio ([&] {
        audioThread = std::this_thread::get_id();

        for (const auto& step : steps)
        {
            SCOPED_TRACE (step.choice);
            host.setParameter (ParameterIds::oversampling, step.choice);
            processSilence (host);
            EXPECT_EQ (host.getLatencySamples(), step.latency);
            EXPECT_EQ (engineRate (host), step.engineRate);
            EXPECT_EQ (listener.reports.size(), step.reportsSoFar);
        }
    });
    audio.join();

    host.getProcessor().removeListener (&listener);

    for (const auto& report : listener.reports)
        EXPECT_EQ (report.thread, audioThread);
}

TEST (SignalChainLatency, APreparationBuildsTheOversamplersAfreshAndASwitchKeepsTheirState)
{
    // Two identical hosts take different detours through 4x and meet again on it.
    const auto input = sineSignal (2, 2048, 44100.0, 3000.0, 0.4f);
    const auto silence = constantSignal (2, 512, 0.0f);

    auto firstBlockAfter = [&] (bool detour, bool prepareAgain) {
        TestHost host;
        host.setParameter (ParameterIds::oversampling, 2.0f);
        host.render (input, 512);

        if (detour)
        {
            host.setParameter (ParameterIds::oversampling, 0.0f);
            host.render (silence, 512);
            host.setParameter (ParameterIds::oversampling, 2.0f);
        }

        if (prepareAgain)
            host.prepare();

        return host.render (silence, 64);
    };

    // After the detour the 4x filters still ring with the sine they held when left.
    const auto straight = firstBlockAfter (false, true);
    const auto afterDetour = firstBlockAfter (true, false);
    EXPECT_GT (afterDetour.getMagnitude (0, 0, 16), 1.0e-3f);

    // A new preparation clears them: silence in, silence out.
    EXPECT_EQ (straight.getMagnitude (0, 0, 64), 0.0f);
}

TEST (SignalChainHostCalls, ALongerBlockIsPreparedForOnTheAudioThreadWithoutAFadeOrALostNeedle)
{
    TestHost host (2, 44100.0);
    host.setParameter (ParameterIds::wetDry, 100.0f); // the dry copy only, to see the gains
    host.setParameter (ParameterIds::oversampling, 2.0f);

    const auto steady = constantSignal (2, 1024, 0.5f);

    for (int i = 0; i < 20; ++i)
    {
        auto block = steady;
        host.processBlock (block);
    }

    auto& processor = host.getProcessor();
    ASSERT_FLOAT_EQ (processor.meterLevels1[0][1].load(), 0.5f);
    const auto needleBefore = processor.vuNeedlePosition.load();
    const auto latencyBefore = host.getLatencySamples();

    auto longer = constantSignal (2, 2048, 0.5f);
    std::thread audio ([&] { host.processBlock (longer); });
    audio.join();

    EXPECT_EQ (host.getPreparedBlockSize(), 2048);
    EXPECT_EQ (host.getLatencySamples(), latencyBefore);

    // The gains start at their values: the dry copy comes out whole as soon as it is through
    // the rebuilt oversampler, where a fade would still be at a hundredth of it.
    EXPECT_NEAR (longer.getSample (0, 100), 0.5f, 1.0e-3f);
    EXPECT_NEAR (longer.getSample (0, 2047), 0.5f, 1.0e-4f);

    // The level windows now span 6 blocks of 2048 and start from zeros; the needle goes on.
    EXPECT_NEAR (processor.meterLevels1[0][1].load(), 0.5f / std::sqrt (6.0f), 1.0e-6f);
    EXPECT_NEAR (processor.vuNeedlePosition.load(), needleBefore * 0.85f + 0.741922f * 0.15f, 1.0e-6f);
}

TEST (SignalChainHostCalls, AHostThatHandsOverMoreThanItPreparedForGetsTheChainInPreparedSlices)
{
    const auto input = sineSignal (2, 3000, 44100.0, 2000.0, 0.7f);

    for (int exponent : { 0, 3 })
    {
        SCOPED_TRACE (exponent);
        TestHost sliced, whole;

        for (auto* host : { &sliced, &whole })
        {
            host->setParameter (ParameterIds::oversampling, (float) exponent);
            host->setParameter (ParameterIds::threshold, 15.0f);
        }

        // Straight to the processor, passing by the test host's preparation before longer blocks.
        auto block = input;
        juce::MidiBuffer midi;
        whole.getProcessor().processBlock (block, midi);

        const auto expected = sliced.render (input, TestHost::initialBlockSize);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 3000; i += 11)
                ASSERT_EQ (block.getSample (channel, i), expected.getSample (channel, i)) << i;
    }
}

TEST (SignalChainHostCalls, OddHostCallsNeitherCrashNorDisturbTheChain)
{
    // A block before any preparation passes as it came.
    {
        std::unique_ptr<juce::AudioProcessor> unprepared (createPluginFilter());
        auto block = sineSignal (2, 512, 44100.0, 440.0, 0.5f);
        const auto input = block;
        juce::MidiBuffer midi;
        unprepared->processBlock (block, midi);

        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (block.getSample (1, i), input.getSample (1, i));
    }

    TestHost host;
    juce::MidiBuffer midi;
    auto& processor = host.getProcessor();

    // More channels than the layout has: the extra one is left alone.
    juce::AudioBuffer<float> wide (3, 256);
    wide.clear();
    wide.setSample (2, 10, 0.25f);
    processor.processBlock (wide, midi);
    EXPECT_EQ (wide.getSample (2, 10), 0.25f);

    // Fewer: one channel into a stereo instance.
    auto narrow = sineSignal (1, 256, 44100.0, 440.0, 0.5f);
    processor.processBlock (narrow, midi);
    EXPECT_TRUE (allFinite (narrow));

    // Released and used again, and released twice.
    host.release();
    host.release();
    host.prepare (512);
    auto block = sineSignal (2, 512, 44100.0, 440.0, 0.5f);
    host.processBlock (block);
    EXPECT_TRUE (allFinite (block));
}
