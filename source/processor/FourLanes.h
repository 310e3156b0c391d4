#pragma once

#if defined(__SSE2__) || defined(_M_X64)
    #include <emmintrin.h>
    #define VELTRAXON_FOUR_LANES_SSE 1
#else
    #define VELTRAXON_FOUR_LANES_SSE 0
#endif

/** Four floats worked on together. Every lane gets exactly the single-precision result that
    the same operation on one float gives (no fused multiply-add), so four signals can share
    one filter's arithmetic without sounding any different.
*/
struct FourLanes
{
#if VELTRAXON_FOUR_LANES_SSE
    __m128 value;

    static FourLanes broadcast (float x) noexcept { return { _mm_set1_ps (x) }; }
    static FourLanes of (float a, float b, float c, float d) noexcept { return { _mm_setr_ps (a, b, c, d) }; }
    static FourLanes load (const float* four) noexcept { return { _mm_loadu_ps (four) }; }
    void store (float* four) const noexcept { _mm_storeu_ps (four, value); }

    friend FourLanes operator+ (FourLanes a, FourLanes b) noexcept { return { _mm_add_ps (a.value, b.value) }; }
    friend FourLanes operator- (FourLanes a, FourLanes b) noexcept { return { _mm_sub_ps (a.value, b.value) }; }
    friend FourLanes operator* (FourLanes a, FourLanes b) noexcept { return { _mm_mul_ps (a.value, b.value) }; }
#else
    float value[4];

    static FourLanes broadcast (float x) noexcept { return { { x, x, x, x } }; }
    static FourLanes of (float a, float b, float c, float d) noexcept { return { { a, b, c, d } }; }

    static FourLanes load (const float* four) noexcept
    {
        return { { four[0], four[1], four[2], four[3] } };
    }

    void store (float* four) const noexcept
    {
        for (int i = 0; i < 4; ++i)
            four[i] = value[i];
    }

    friend FourLanes operator+ (FourLanes a, FourLanes b) noexcept
    {
        for (int i = 0; i < 4; ++i)
            a.value[i] = a.value[i] + b.value[i];

        return a;
    }

    friend FourLanes operator- (FourLanes a, FourLanes b) noexcept
    {
        for (int i = 0; i < 4; ++i)
            a.value[i] = a.value[i] - b.value[i];

        return a;
    }

    friend FourLanes operator* (FourLanes a, FourLanes b) noexcept
    {
        for (int i = 0; i < 4; ++i)
            a.value[i] = a.value[i] * b.value[i];

        return a;
    }
#endif
};
