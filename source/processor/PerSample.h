#pragma once

/** Marks the small functions that run once per sample inside block loops: a loop keeps its
    states in registers only when they are inlined, which a large caller does not always get.
*/
#if defined(__GNUC__)
    #define VELTRAXON_PER_SAMPLE inline __attribute__ ((always_inline))
#elif defined(_MSC_VER)
    #define VELTRAXON_PER_SAMPLE __forceinline
#else
    #define VELTRAXON_PER_SAMPLE inline
#endif
