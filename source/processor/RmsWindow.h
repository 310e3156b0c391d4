#pragma once

#include <cstddef>
#include <vector>

/** Turns a stream of per-block levels into a slower level: the root of the mean of the
    squares of the last few pushed values. Allocates only in prepare.
*/
class RmsWindow
{
public:
    /** Sizes the ring for windowLengthMs (ms) of blocks of blockSize samples at sampleRate (Hz) and zeroes it. */
    void prepare (float sampleRate, float blockSize, int windowLengthMs);

    /** Stores the square of one block's level, replacing the oldest; ignored while there are no slots. */
    void push (float value) noexcept;

    /** Root of the mean of all slots; 0 while there are no slots. */
    float getRms() const noexcept;

    /** Number of blocks the window spans. */
    size_t getNumSlots() const noexcept { return slots.size(); }

private:
    size_t writeIndex = 0;
    std::vector<float> slots;
};
