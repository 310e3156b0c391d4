#include <gtest/gtest.h>

#include "DovuvaruvAudioProcessor.h"
#include "ParameterIds.h"
#include "StateStream.h"
#include "support/StateHelpers.h"
#include "support/TestHost.h"

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using namespace veltraxon::test;

// Hosts save and restore on threads of their own while the message thread copies parameter
// changes into the tree; every saved state must still be a whole tree.
TEST (ProcessorStateThreads, HostThreadsSaveAndRestoreWhileTheMessageThreadChangesParameters)
{
    TestHost host;
    auto& processor = host.getProcessor();

    host.setParameter (ParameterIds::wetDry, 10.0f);
    EXPECT_TRUE (host.waitForStateToCatchUp());
    const auto stateA = host.saveState();
    host.setParameter (ParameterIds::wetDry, 90.0f);
    host.setParameter (ParameterIds::ratio, 3.0f);
    EXPECT_TRUE (host.waitForStateToCatchUp());
    const auto stateB = host.saveState();

    std::atomic<bool> running { true };
    std::atomic<int> saves { 0 }, brokenSaves { 0 }, restores { 0 };

    std::thread saver ([&] {
        juce::MemoryBlock block;

        while (running)
        {
            processor.getStateInformation (block);
            const auto tree = StateStream::read (block.getData(), block.getSize());

            if (! tree.isValid() || tree.getNumChildren() < 13)
                ++brokenSaves;

            ++saves;
        }
    });

    std::thread restorer ([&] {
        while (running)
        {
            const auto& state = (restores % 2 == 0) ? stateA : stateB;
            processor.setStateInformation (state.getData(), (int) state.getSize());
            ++restores;
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });

    const auto until = juce::Time::getMillisecondCounter() + 600;

    for (int step = 0; juce::Time::getMillisecondCounter() < until; ++step)
    {
        host.setParameter (ParameterIds::threshold, (float) (step % 30) - 5.0f);
        host.setParameter (ParameterIds::makeupGain, (float) (step % 20) - 10.0f);
        host.setParameter (ParameterIds::oversampling, (float) (step % 4));
        TestHost::pumpMessages (5);
    }

    running = false;
    saver.join();
    restorer.join();

    EXPECT_GT (saves.load(), 100);
    EXPECT_GT (restores.load(), 100);
    EXPECT_EQ (brokenSaves.load(), 0);

    // The saved bytes followed every change, down to the last one.
    EXPECT_TRUE (host.waitForStateToCatchUp());
    EXPECT_EQ (host.saveState(), streamOf (host.getValueTreeState().state));
}

// A validator on a thread of its own, with no message loop running: every save holds the values
// it has just set, and every restore sets the parameters before it returns.
TEST (ProcessorStateThreads, AValidatorThreadWithNoMessageLoopSeesEverySetAtOnce)
{
    TestHost host;
    auto& processor = host.getProcessor();
    std::atomic<int> valuesNotSaved { 0 }, valuesNotRestored { 0 }, statesNotKept { 0 };

    std::thread validator ([&] {
        juce::Random random (17);
        juce::MemoryBlock saved, savedAgain;
        std::vector<juce::String> ids;

        for (auto* parameter : processor.getParameters())
            ids.push_back (dynamic_cast<juce::RangedAudioParameter*> (parameter)->paramID);

        const auto setRandomValues = [&] {
            for (const auto& id : ids)
                host.getParameter (id).setValueNotifyingHost (random.nextFloat());
        };

        for (int round = 0; round < 50; ++round)
        {
            // The values the processor reads, in the parameters' own units.
            setRandomValues();
            std::vector<float> values;

            for (const auto& id : ids)
                values.push_back (host.getParameterValue (id));

            processor.getStateInformation (saved);
            const auto savedTree = treeOf (saved);

            for (size_t i = 0; i < ids.size(); ++i)
                if ((float) parameterChild (savedTree, ids[i]).getProperty ("value") != values[i])
                    ++valuesNotSaved;

            setRandomValues();
            processor.setStateInformation (saved.getData(), (int) saved.getSize());

            for (size_t i = 0; i < ids.size(); ++i)
                if (std::abs (host.getParameterValue (ids[i]) - values[i]) > 1.0e-5f * (1.0f + std::abs (values[i])))
                    ++valuesNotRestored;

            processor.getStateInformation (savedAgain);

            if (savedAgain != saved)
                ++statesNotKept;
        }
    });

    validator.join();

    EXPECT_EQ (valuesNotSaved.load(), 0);
    EXPECT_EQ (valuesNotRestored.load(), 0);
    EXPECT_EQ (statesNotKept.load(), 0);
}

// Hosts such as the LV2 wrapper's delete the processor on a thread of their own while the
// message thread runs the value-tree state's timer; the deletion must not meet a pass under way.
TEST (ProcessorStateThreads, AProcessorDeletedOnAHostThreadWhileTheMessageThreadRunsItsTimer)
{
    std::atomic<bool> finished { false };

    std::thread host ([&finished] {
        for (int i = 0; i < 40; ++i)
        {
            auto processor = std::make_unique<DovuvaruvAudioProcessor>();

            // A pending value gives the timer a pass to run; the deletions fall across its period.
            processor->getParameters()[0]->setValueNotifyingHost ((float) (i % 10) / 10.0f);
            std::this_thread::sleep_for (std::chrono::milliseconds ((i % 8) * 15));
            processor.reset();
        }

        finished = true;
    });

    while (! finished)
        TestHost::pumpMessages (5);

    host.join();
    TestHost::pumpMessages (20);
}
