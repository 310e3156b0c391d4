#include <gtest/gtest.h>

#include "DovuvaruvAudioProcessor.h"
#include "StateStream.h"
#include "support/StateHelpers.h"
#include "support/TestHost.h"

#include <atomic>
#include <thread>

using namespace veltraxon::test;

// Hosts save and restore on threads of their own while the message thread copies parameter
// changes into the tree; every saved state must still be a whole tree.
TEST (ProcessorStateThreads, HostThreadsSaveAndRestoreWhileTheMessageThreadChangesParameters)
{
    TestHost host;
    auto& processor = host.getProcessor();

    host.setParameter ("knob1", 10.0f);
    TestHost::pumpMessages (250);
    const auto stateA = host.saveState();
    host.setParameter ("knob1", 90.0f);
    host.setParameter ("knob4", 3.0f);
    TestHost::pumpMessages (250);
    const auto stateB = host.saveState();

    std::atomic<bool> running { true };
    std::atomic<int> saves { 0 }, brokenSaves { 0 }, restores { 0 };

    std::thread saver ([&]
    {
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

    std::thread restorer ([&]
    {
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
        host.setParameter ("knob3", (float) (step % 30) - 5.0f);
        host.setParameter ("knob7", (float) (step % 20) - 10.0f);
        host.setParameter ("os", (float) (step % 4));
        TestHost::pumpMessages (5);
    }

    running = false;
    saver.join();
    restorer.join();

    EXPECT_GT (saves.load(), 100);
    EXPECT_GT (restores.load(), 100);
    EXPECT_EQ (brokenSaves.load(), 0);

    // The saved bytes followed every change, down to the last one.
    TestHost::pumpMessages (250);
    EXPECT_EQ (host.saveState(), streamOf (host.getValueTreeState().state));
}
