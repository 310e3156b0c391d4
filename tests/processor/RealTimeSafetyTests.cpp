/*
 * Checks that the processor's audio path makes no heap allocations once it is running. A scoped
 * allocation counter counts allocations made on its own thread while it lives; the first test
 * checks that counter against known cases. The other tests warm a host up with a few uncounted
 * blocks, then sum the counts of later processBlock calls while settings move between blocks:
 * oversampling factor, key, clipping, automatic makeup, Freq, block length and host release. Each
 * case must sum to zero, and the last block must hold only finite samples.
 */
#include <gtest/gtest.h>

#include "ParameterIds.h"
#include "support/AllocationCounter.h"
#include "support/Signals.h"
#include "support/TestHost.h"

#include <cstdlib>
#include <thread>
#include <vector>

using namespace veltraxon::test;

namespace
{
// Keeps the compiler from leaving out allocations whose result nobody reads.
void* volatile sink = nullptr;

/** Processes a fresh copy of the programme in the block; returns how many allocations that made. */
long allocationsProcessing (TestHost& host, juce::AudioBuffer<float>& block, const juce::AudioBuffer<float>& programme)
{
    // The copy runs before the counter exists, so any work it does to fit the block to the
    // programme's size is not counted; only processBlock is measured.
    block.makeCopyOf (programme, true);

    ScopedAllocationCounter counter;
    host.processBlock (block);
    return counter.getCount();
}
} // namespace

TEST (AllocationCounter, CountsNewAndMallocOnItsOwnThreadOnlyAndOnlyInsideItsScope)
{
    // Allocated before the counter is built, so it must not be counted; it is freed only after the
    // counter's scope ends.
    auto* before = new int (1);
    sink = before;
    long afterNew = 0, afterMalloc = 0, afterOtherThread = 0, afterBell = 0;

    {
        ScopedAllocationCounter counter;

        auto* inside = new int (2);
        sink = inside;
        delete inside;
        // Exactly one new inside the scope so far, so the count must read 1.
        afterNew = counter.getCount();

        void* memory = std::malloc (64);
        sink = memory;
        std::free (memory);
        // Whether malloc adds to the count is reported by countsMalloc(), and the expectation at
        // the end adds 1 only when it does.
        afterMalloc = counter.getCount();

        // Another thread's allocations are its own business.
        std::thread other ([] { auto* p = new int (3); sink = p; delete p; });
        // Joining before reading the count makes sure the other thread's new and delete have
        // already happened.
        other.join();
        afterOtherThread = counter.getCount();

        // What the chain avoids: a new coefficient object for a bell.
        {
            // makePeakFilter hands back a newly allocated coefficient object, so the count must
            // rise here; afterBell > afterOtherThread checks that this kind of allocation is
            // caught.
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
    // Allows up to 8 allocations for starting and joining the thread itself.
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

    // The rows cover mono and stereo, all four oversampling steps 0 to 3, and block sizes that
    // include 1 and 333, which is not a power of two.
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
        // Release step 6 is the step the stepped-knob test shows turning automatic release on, so
        // that path is measured as well.
        host.setParameter (ParameterIds::threshold, 15.0f);
        host.setParameter (ParameterIds::release, 6.0f);

        const auto programme = sineSignal (row.channels, row.blockSize, 48000.0, 700.0, 0.8f);
        auto block = programme;

        // Four uncounted warm-up blocks, so that first-block work such as the initial gain fade
        // lies outside the count.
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

        // This is the sum over all 64 counted blocks, so a single allocation in any block fails
        // the row.
        EXPECT_EQ (allocations, 0);
        EXPECT_TRUE (allFinite (block));
    }
}

TEST (RealTimeSafety, NoChangeOfTheKeyAllocatesAnything)
{
    // From a fresh instance's first blocks on: SideChain on and off, Freq to 4 and to 5 (the
    // ladder glides), the factor changing, the host releasing the instance, blocks of every length.
    struct Row
    {
        const char* label;
        int channels;
        std::vector<int> blockLengths; // cycled through
        int numBlocks;
    };

    const Row rows[] = {
        { "stereo, blocks of 512", 2, { 512 }, 400 },
        { "stereo, blocks of 1, 3 and 7", 2, { 1, 3, 7 }, 6000 },
        { "mono, blocks of 7 and 512", 1, { 7, 512 }, 800 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.label);
        TestHost host (row.channels, 48000.0);
        const auto programme = sineSignal (row.channels, 512, 48000.0, 90.0, 0.8f);
        juce::AudioBuffer<float> block;
        long allocations = 0;

        for (int i = 0; i < row.numBlocks; ++i)
        {
            // phase runs from 0 to 7 across the run and picks the Freq step; with 400 blocks, each
            // phase lasts 50 blocks.
            const auto phase = i * 8 / row.numBlocks;
            const float freq[] = { 1, 4, 5, 2, 5, 4, 3, 1 };
            // The key switches on or off every 5 blocks: blocks 0 to 4 off, 5 to 9 on, and so on.
            host.setParameter (ParameterIds::sideChain, (float) ((i / 5) % 2));
            host.setParameter (ParameterIds::freq, freq[phase]);
            // The oversampling step changes about 11 times over the run; with 400 blocks it moves
            // every 36 or 37 blocks, cycling 0 to 3.
            host.setParameter (ParameterIds::oversampling, (float) ((i * 11 / row.numBlocks) % 4));

            // A host release happens at blocks 50, 147, 244 and so on, and it is counted too.
            if (i % 97 == 50)
            {
                ScopedAllocationCounter counter;
                host.release();
                allocations += counter.getCount();
            }

            const auto length = row.blockLengths[(size_t) i % row.blockLengths.size()];
            // This buffer is built outside any counter; only the later processBlock is measured.
            juce::AudioBuffer<float> programmeBlock (row.channels, length);

            for (int channel = 0; channel < row.channels; ++channel)
                programmeBlock.copyFrom (channel, 0, programme, channel, 0, length);

            allocations += allocationsProcessing (host, block, programmeBlock);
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
        // (i * 7) % 4 gives 0, 3, 2, 1, 0, ..., so every block comes with a different factor than
        // the one before.
        host.setParameter (ParameterIds::oversampling, (float) ((i * 7) % 4));
        allocations += allocationsProcessing (host, block, programme);
    }

    EXPECT_EQ (allocations, 0);
}
