#include <gtest/gtest.h>

#include "ParameterIds.h"
#include "support/AllocationCounter.h"
#include "support/Signals.h"
#include "support/TestHost.h"

#include <cstdlib>
#include <thread>

using namespace veltraxon::test;

namespace
{
// Keeps the compiler from leaving out allocations whose result nobody reads.
void* volatile sink = nullptr;

/** Processes a fresh copy of the programme in the block; returns how many allocations that made. */
long allocationsProcessing (TestHost& host, juce::AudioBuffer<float>& block, const juce::AudioBuffer<float>& programme)
{
    block.makeCopyOf (programme, true);

    ScopedAllocationCounter counter;
    host.processBlock (block);
    return counter.getCount();
}
} // namespace

TEST (AllocationCounter, CountsNewAndMallocOnItsOwnThreadOnlyAndOnlyInsideItsScope)
{
    auto* before = new int (1);
    sink = before;
    long afterNew = 0, afterMalloc = 0, afterOtherThread = 0, afterBell = 0;

    {
        ScopedAllocationCounter counter;

        auto* inside = new int (2);
        sink = inside;
        delete inside;
        afterNew = counter.getCount();

        void* memory = std::malloc (64);
        sink = memory;
        std::free (memory);
        afterMalloc = counter.getCount();

        // Another thread's allocations are its own business.
        std::thread other ([] { auto* p = new int (3); sink = p; delete p; });
        other.join();
        afterOtherThread = counter.getCount();

        // What the chain avoids: a new coefficient object for a bell.
        {
            auto bell = juce::dsp::IIR::Coefficients<float>::makePeakFilter (44100.0, 40.0f, 0.1f, 1.5f);
            sink = bell.get();
        }

        afterBell = counter.getCount();
    }

    delete before;

    const long mallocs = ScopedAllocationCounter::countsMalloc() ? 1 : 0;
    EXPECT_EQ (afterNew, 1);
    EXPECT_EQ (afterMalloc, 1 + mallocs);
    EXPECT_GE (afterOtherThread, afterMalloc); // creating a thread may allocate here; its own news do not count
    EXPECT_LE (afterOtherThread - afterMalloc, 8);
    EXPECT_GT (afterBell, afterOtherThread);
}

TEST (RealTimeSafety, ProcessingAllocatesNothingOnceRunningWhateverTheSettings)
{
    struct Row
    {
        const char* label;
        int channels, blockSize;
        float oversampling;
        bool key, clip, autoGain;
    };

    const Row rows[] = {
        { "stereo, off, blocks of 512", 2, 512, 0, false, false, false },
        { "stereo, 2x, key, clip, automatic makeup", 2, 512, 1, true, true, true },
        { "stereo, 4x, blocks of 64", 2, 64, 2, true, false, true },
        { "stereo, 8x, blocks of 1024", 2, 1024, 3, false, true, false },
        { "mono, 4x, blocks of 1", 1, 1, 2, true, true, true },
        { "mono, off, blocks of 333", 1, 333, 0, false, false, true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.label);
        TestHost host (row.channels, 48000.0);
        host.setParameter (ParameterIds::oversampling, row.oversampling);
        host.setParameter (ParameterIds::sideChain, row.key ? 1.0f : 0.0f);
        host.setParameter (ParameterIds::transX, row.clip ? 1.0f : 0.0f);
        host.setParameter (ParameterIds::autoGain, row.autoGain ? 1.0f : 0.0f);
        host.setParameter (ParameterIds::threshold, 15.0f);
        host.setParameter (ParameterIds::release, 6.0f);

        const auto programme = sineSignal (row.channels, row.blockSize, 48000.0, 700.0, 0.8f);
        auto block = programme;

        for (int i = 0; i < 4; ++i)
        {
            block.makeCopyOf (programme, true);
            host.processBlock (block);
        }

        long allocations = 0;

        for (int i = 0; i < 64; ++i)
        {
            // The knobs move between blocks, as under automation.
            host.setParameter (ParameterIds::freq, (float) (1 + i % 5));
            host.setParameter (ParameterIds::lift, 1.0f + (float) (i % 7) / 7.0f);
            host.setParameter (ParameterIds::wetDry, (float) (i % 3) * 40.0f);
            host.setParameter (ParameterIds::inputGain, (float) (i % 4) * -3.0f);
            host.setParameter (ParameterIds::ratio, (float) (1 + i % 4));
            allocations += allocationsProcessing (host, block, programme);
        }

        EXPECT_EQ (allocations, 0);
        EXPECT_TRUE (allFinite (block));
    }
}

TEST (RealTimeSafety, TheKeyResumingAfterALongRestAllocatesNothing)
{
    // The key rests while SideChain is off, through changes of Freq and factor, and catches up
    // when it comes on, after a short rest and after one longer than it keeps.
    struct Row
    {
        const char* label;
        int channels, blockSize, restingBlocks;
    };

    const Row rows[] = {
        { "stereo, short rest", 2, 512, 20 },
        { "stereo, rest longer than the record", 2, 512, 250 },
        { "mono, blocks of 7", 1, 7, 9000 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.label);
        TestHost host (row.channels, 48000.0);
        const auto programme = sineSignal (row.channels, row.blockSize, 48000.0, 90.0, 0.8f);
        auto block = programme;
        long allocations = 0;

        for (int i = 0; i < row.restingBlocks + 40; ++i)
        {
            const auto resting = i >= 10 && i < 10 + row.restingBlocks;
            host.setParameter (ParameterIds::sideChain, resting ? 0.0f : 1.0f);
            host.setParameter (ParameterIds::freq, (float) (1 + (i / 50) % 5));
            host.setParameter (ParameterIds::oversampling, (float) ((i / 120) % 4));
            allocations += allocationsProcessing (host, block, programme);
        }

        EXPECT_EQ (allocations, 0);
        EXPECT_TRUE (allFinite (block));
    }
}

TEST (RealTimeSafety, SwitchingTheOversamplingFactorAllocatesNothingEither)
{
    TestHost host;
    const auto programme = sineSignal (2, 256, 44100.0, 700.0, 0.8f);
    auto block = programme;
    long allocations = 0;

    for (int i = 0; i < 24; ++i)
    {
        host.setParameter (ParameterIds::oversampling, (float) ((i * 7) % 4));
        allocations += allocationsProcessing (host, block, programme);
    }

    EXPECT_EQ (allocations, 0);
}
