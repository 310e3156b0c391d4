/*
 * Finds the "Freq" selector's row by exact value, and maps a gain change in dB to a needle
 * position through a fifth-degree polynomial in the linear gain, clamped to 0 to 1.
 */
#include "SignalChain.h"

#include <algorithm>

namespace SignalChain
{
namespace
{
constexpr FreqRow freqRows[] = {
    { 30.0f, 0.1f, 40.0f, 0.1f, 3.0f },
    { 60.0f, 0.3f, 60.0f, 0.3f, 0.5f },
    { 105.0f, 0.5f, 80.0f, 0.3f, 0.2f },
    { 125.0f, 0.7f, 100.0f, 0.5f, 0.2f },
    { 185.0f, 1.0f, 150.0f, 1.0f, 0.1f },
};

constexpr FreqRow unknownFreqRow { 40.0f, 0.1f, 40.0f, 0.1f, 0.0f };
} // namespace

const FreqRow& getFreqRow (float freqValue) noexcept
{
    // Exact float equality: a value such as 2.5 or 0 falls through to the row with zero key gain.
    for (int step = 1; step <= 5; ++step)
        if (freqValue == (float) step)
            return freqRows[step - 1];

    return unknownFreqRow;
}

float needleTargetForGainDb (float gainDb) noexcept
{
    // The needle scale as a polynomial in the linear gain, worked in double precision.
    const double b = std::pow (10.0, ((double) gainDb - 2.15) / 20.0);
    const double position = ((((0.3941142 * b + 0.000265126) + 1.47376 * b * b) - 2.784559 * std::pow (b, 3.0))
                             + 3.744436 * std::pow (b, 4.0))
                            - 1.828593 * std::pow (b, 5.0);

    const auto single = (float) position;
    return single < 0.0f ? 0.0f : std::min (single, 1.0f);
}
} // namespace SignalChain
