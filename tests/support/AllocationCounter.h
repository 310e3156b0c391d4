#pragma once

namespace veltraxon::test
{
/** Counts the heap allocations that the calling thread makes while this object exists.

    The test runner replaces the global operator new (every form) and, where the
    sanitizers allow it, malloc, calloc and realloc with versions that count here; other
    threads and the time outside such a scope cost one thread-local check per allocation.
*/
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter() noexcept;
    ~ScopedAllocationCounter();

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

    /** Allocations so far on this thread within this scope. */
    long getCount() const noexcept;

    /** False where AddressSanitizer owns malloc: then only operator new is counted. */
    static bool countsMalloc() noexcept;

private:
    long count = 0;
    ScopedAllocationCounter* outer;
};
} // namespace veltraxon::test
