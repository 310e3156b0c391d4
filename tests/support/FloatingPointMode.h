#pragma once

#if defined(__SSE__)
    #include <xmmintrin.h>
#endif

namespace veltraxon::test
{
/** The engine leaves flush-to-zero on, as the processor's block scope expects;
    a test restores the thread's mode afterwards so that no other test inherits it.
*/
class ScopedFloatingPointMode
{
public:
    ScopedFloatingPointMode()
    {
#if defined(__SSE__)
        saved = _mm_getcsr();
#endif
    }

    ~ScopedFloatingPointMode()
    {
#if defined(__SSE__)
        _mm_setcsr (saved);
#endif
    }

    static unsigned int denormalBits()
    {
#if defined(__SSE__)
        return _mm_getcsr() & 0x8040u;
#else
        return 0;
#endif
    }

    static void clearDenormalBits()
    {
#if defined(__SSE__)
        _mm_setcsr (_mm_getcsr() & ~0x8040u);
#endif
    }

private:
    unsigned int saved = 0;
};
} // namespace veltraxon::test
