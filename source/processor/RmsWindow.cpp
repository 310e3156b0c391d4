#include "RmsWindow.h"

#include <cmath>

void RmsWindow::prepare (float sampleRate, float blockSize, int windowLengthMs)
{
    const float windowSamples = (float) windowLengthMs * sampleRate;
    const float blockSamples = blockSize * 1000.0f;
    const float quotient = windowSamples / blockSamples;

    // Below one slot the window stays empty; so does a quotient that is no count at all
    // (a block size of 0, or one beyond what a 64-bit count holds).
    size_t slotCount = 0;

    if (quotient >= 1.0f && quotient < 18446744073709551616.0f)
        slotCount = (size_t) quotient;

    slots.assign (slotCount, 0.0f);
    writeIndex = 0;
}

void RmsWindow::push (float value) noexcept
{
    if (slots.empty())
        return;

    slots[writeIndex] = value * value;
    writeIndex = (writeIndex + 1) % slots.size();
}

float RmsWindow::getRms() const noexcept
{
    if (slots.empty())
        return 0.0f;

    float sum = 0.0f;

    for (const auto slot : slots)
        sum += slot;

    return sqrtf (sum / (float) slots.size());
}
