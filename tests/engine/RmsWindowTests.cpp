/*
 * Checks RmsWindow, a ring of slots each holding one pushed value, whose getRms is the square root
 * of the sum of squares divided by the full slot count. prepare sizes the ring from a sample rate,
 * a block size and a window length in milliseconds and clears it, so it must come before pushes
 * that should count. The tests cover sizing, rings with no slots, a single slot, the initial rise,
 * wrap-around and preparing again.
 */
#include <gtest/gtest.h>

#include "RmsWindow.h"

#include <cmath>
#include <string>

TEST (RmsWindow, SizesA300MsWindowByRateAndPreparedBlockSize)
{
    const float blockSizes[] = { 256.0f, 512.0f, 1024.0f, 2048.0f, 4096.0f, 8192.0f, 16384.0f };

    struct Row
    {
        float sampleRate;
        size_t slots[7];
    };

    // Slots are the window's length in samples over the block size, rounded down: 44100 × 0.3 =
    // 13230, then 13230 / 256 ≈ 51.7 gives 51 and 13230 / 16384 ≈ 0.8 gives 0.
    const Row rows[] = {
        { 44100.0f, { 51, 25, 12, 6, 3, 1, 0 } },
        { 48000.0f, { 56, 28, 14, 7, 3, 1, 0 } },
        { 88200.0f, { 103, 51, 25, 12, 6, 3, 1 } },
        { 96000.0f, { 112, 56, 28, 14, 7, 3, 1 } },
        { 192000.0f, { 225, 112, 56, 28, 14, 7, 3 } },
    };

    for (const auto& row : rows)
    {
        for (size_t column = 0; column < 7; ++column)
        {
            SCOPED_TRACE (std::to_string ((int) row.sampleRate) + " Hz, block " + std::to_string ((int) blockSizes[column]));
            RmsWindow window;
            window.prepare (row.sampleRate, blockSizes[column], 300);
            EXPECT_EQ (window.getNumSlots(), row.slots[column]);
        }
    }
}

TEST (RmsWindow, WithoutSlotsIgnoresPushesAndAnswersZero)
{
    RmsWindow unprepared;
    unprepared.push (0.8f);
    EXPECT_EQ (unprepared.getRms(), 0.0f);

    RmsWindow tooShort;
    tooShort.prepare (44100.0f, 16384.0f, 300);
    ASSERT_EQ (tooShort.getNumSlots(), 0u);
    tooShort.push (0.8f);
    EXPECT_EQ (tooShort.getRms(), 0.0f);

    // A block size of 0 (or worse) is no count of slots at all.
    for (const float badBlockSize : { 0.0f, -512.0f, std::nanf ("") })
    {
        SCOPED_TRACE (badBlockSize);
        RmsWindow window;
        window.prepare (44100.0f, badBlockSize, 300);
        EXPECT_EQ (window.getNumSlots(), 0u);
        window.push (0.5f);
        EXPECT_EQ (window.getRms(), 0.0f);
    }
}

TEST (RmsWindow, WithOneSlotAnswersTheLastPushedValue)
{
    RmsWindow window;
    window.prepare (44100.0f, 8192.0f, 300);
    ASSERT_EQ (window.getNumSlots(), 1u);

    for (const float value : { 0.5f, -0.25f, 0.0f, 1.5f })
    {
        SCOPED_TRACE (value);
        window.push (value);
        // With a single slot the root of one square is the absolute value, so -0.25 reads 0.25.
        EXPECT_FLOAT_EQ (window.getRms(), std::abs (value));
    }
}

TEST (RmsWindow, RisesOverItsFirstSlotCountPushesAndThenHoldsTheLevel)
{
    RmsWindow window;
    window.prepare (44100.0f, 1024.0f, 300);
    ASSERT_EQ (window.getNumSlots(), 12u);
    EXPECT_EQ (window.getRms(), 0.0f);

    for (int k = 1; k <= 20; ++k)
    {
        SCOPED_TRACE ("push " + std::to_string (k));
        window.push (0.5f);
        const int filled = k < 12 ? k : 12;
        // The sum is divided by all 12 slots, not by those filled so far: after 3 pushes the
        // result is sqrt(3 × 0.25 / 12) = 0.25.
        EXPECT_NEAR (window.getRms(), std::sqrt (filled * 0.25 / 12.0), 1.0e-6);
    }

    // Twelve squares of 0.25 sum to 3 and divide to exactly 0.25, so the root comes out exactly
    // 0.5.
    EXPECT_EQ (window.getRms(), 0.5f);
}

TEST (RmsWindow, ReplacesTheOldestSlotAndWrapsAround)
{
    RmsWindow window;
    window.prepare (48000.0f, 4096.0f, 300);
    ASSERT_EQ (window.getNumSlots(), 3u);

    window.push (0.3f);
    window.push (0.0f);
    window.push (0.0f);
    // A single square of 0.09 over three slots gives 0.3 / sqrt(3).
    EXPECT_NEAR (window.getRms(), 0.3 / std::sqrt (3.0), 1.0e-6);

    // The fourth push lands in slot 0 again and drops the 0.3; a silent block lowers the level like any other.
    window.push (0.0f);
    EXPECT_EQ (window.getRms(), 0.0f);

    window.push (0.6f);
    window.push (0.6f);
    window.push (0.6f);
    EXPECT_NEAR (window.getRms(), 0.6f, 1.0e-6f);
    window.push (0.0f);
    // The seventh push replaces one 0.6, leaving two squares of 0.36 over three slots.
    EXPECT_NEAR (window.getRms(), 0.6 * std::sqrt (2.0 / 3.0), 1.0e-6);
}

TEST (RmsWindow, ForgetsEverythingWhenPreparedAgain)
{
    RmsWindow window;
    window.prepare (44100.0f, 1024.0f, 300);

    for (int i = 0; i < 30; ++i)
        window.push (0.9f);

    window.prepare (44100.0f, 256.0f, 300);
    EXPECT_EQ (window.getNumSlots(), 51u);
    // Preparing again clears every slot, so nothing of the thirty 0.9 pushes remains.
    EXPECT_EQ (window.getRms(), 0.0f);

    window.push (1.0f);
    // One square of 1 over 51 slots.
    EXPECT_NEAR (window.getRms(), std::sqrt (1.0 / 51.0), 1.0e-6);

    // Back to fewer slots: the write index starts again at 0, so a full ring of pushes fills it.
    window.prepare (44100.0f, 8192.0f, 300);
    window.push (0.2f);
    EXPECT_FLOAT_EQ (window.getRms(), 0.2f);
}
