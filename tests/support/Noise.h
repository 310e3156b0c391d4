#pragma once

#include <cstdint>

namespace veltraxon::test
{
/** A repeatable noise source: a 32-bit linear congruential generator, the same sequence on every
    platform. Stored reference results depend on its exact values, so its arithmetic stays as it is.
*/
class LcgNoise
{
public:
    explicit LcgNoise (uint32_t seed) noexcept
        : state (seed)
    {
    }

    /** The next value, evenly spread over [-1, 1). */
    float nextBipolar() noexcept
    {
        advance();
        return (float) (state >> 8) / 8388608.0f - 1.0f;
    }

    /** The next value, evenly spread over [0, 1). */
    float nextUnit() noexcept
    {
        advance();
        return (float) (state >> 8) / 16777216.0f;
    }

private:
    void advance() noexcept { state = state * 1664525u + 1013904223u; }

    uint32_t state;
};
} // namespace veltraxon::test
