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

    float first() const noexcept { return _mm_cvtss_f32 (value); }
    float second() const noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (value, value, _MM_SHUFFLE (1, 1, 1, 1))); }

    /** These lanes with the first two replaced. */
    FourLanes withFirstTwo (float a, float b) const noexcept
    {
        return { _mm_shuffle_ps (_mm_unpacklo_ps (_mm_set_ss (a), _mm_set_ss (b)), value, _MM_SHUFFLE (3, 2, 1, 0)) };
    }

    /** The first two lanes of each of count lane sets into two arrays (count even). */
    static void splitFirstTwo (const FourLanes* lanes, float* first, float* second, int count) noexcept
    {
        for (int j = 0; j + 1 < count; j += 2)
        {
            const auto low = _mm_unpacklo_ps (lanes[j].value, lanes[j + 1].value); // a0 b0 a1 b1
            _mm_storel_pi (reinterpret_cast<__m64*> (first + j), low);
            _mm_storel_pi (reinterpret_cast<__m64*> (second + j), _mm_movehl_ps (low, low));
        }
    }

    /** The reverse: the first two lanes of each lane set replaced from two arrays (count even). */
    static void mergeFirstTwo (const float* first, const float* second, FourLanes* lanes, int count) noexcept
    {
        for (int j = 0; j + 1 < count; j += 2)
        {
            const auto a = _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (first + j)));  // f0 f1 0 0
            const auto b = _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (second + j))); // s0 s1 0 0
            const auto pairs = _mm_unpacklo_ps (a, b);                                                 // f0 s0 f1 s1
            lanes[j].value = _mm_shuffle_ps (pairs, lanes[j].value, _MM_SHUFFLE (3, 2, 1, 0));
            lanes[j + 1].value = _mm_shuffle_ps (_mm_movehl_ps (pairs, pairs), lanes[j + 1].value, _MM_SHUFFLE (3, 2, 1, 0));
        }
    }

    friend FourLanes operator+ (FourLanes a, FourLanes b) noexcept { return { _mm_add_ps (a.value, b.value) }; }
    friend FourLanes operator- (FourLanes a, FourLanes b) noexcept { return { _mm_sub_ps (a.value, b.value) }; }
    friend FourLanes operator* (FourLanes a, FourLanes b) noexcept { return { _mm_mul_ps (a.value, b.value) }; }
#else
    float value[4];

    static FourLanes broadcast (float x) noexcept { return { { x, x, x, x } }; }
    static FourLanes of (float a, float b, float c, float d) noexcept { return { { a, b, c, d } }; }

    float first() const noexcept { return value[0]; }
    float second() const noexcept { return value[1]; }

    FourLanes withFirstTwo (float a, float b) const noexcept { return { { a, b, value[2], value[3] } }; }

    static void splitFirstTwo (const FourLanes* lanes, float* first, float* second, int count) noexcept
    {
        for (int j = 0; j < count; ++j)
        {
            first[j] = lanes[j].value[0];
            second[j] = lanes[j].value[1];
        }
    }

    static void mergeFirstTwo (const float* first, const float* second, FourLanes* lanes, int count) noexcept
    {
        for (int j = 0; j < count; ++j)
            lanes[j] = lanes[j].withFirstTwo (first[j], second[j]);
    }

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
