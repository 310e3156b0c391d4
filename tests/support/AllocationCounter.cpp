/*
 * Counts heap allocations per thread. It replaces every global operator new and delete, and also
 * malloc, calloc and realloc on glibc or Linux builds without AddressSanitizer. Each
 * ScopedAllocationCounter links to the previous innermost counter through outer, forming a stack
 * per thread. The replacements increment only the count that activeCount points at, so allocations
 * inside a nested scope do not add to the enclosing count. With malloc counted, the replacements
 * forward to glibc's __libc_* functions, and operator new calls __libc_malloc directly so a single
 * new counts once. Counters must be destroyed in reverse order of construction, because each
 * destructor reinstates its outer counter.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer intercepts malloc itself, so under it only operator new is counted.
    #define VELTRAXON_COUNT_MALLOC 0
#elif defined(__has_feature)
    #if __has_feature(address_sanitizer)
        #define VELTRAXON_COUNT_MALLOC 0
    #endif
#endif

#ifndef VELTRAXON_COUNT_MALLOC
    #if defined(__GLIBC__) || defined(__linux__)
        // The __libc_* entry points the replacements forward to are glibc's.
        #define VELTRAXON_COUNT_MALLOC 1
    #else
        #define VELTRAXON_COUNT_MALLOC 0
    #endif
#endif

namespace veltraxon::test
{
namespace
{
// Constant-initialised, so reading it never runs code that could itself allocate.
thread_local ScopedAllocationCounter* activeCounter = nullptr;
thread_local long* activeCount = nullptr;
} // namespace

// Saves the previous innermost counter, or null, before becoming the innermost.
ScopedAllocationCounter::ScopedAllocationCounter() noexcept
    : outer (activeCounter)
{
    activeCounter = this;
    activeCount = &count;
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    activeCounter = outer;
    // Points the thread back at the outer counter's count, or at nothing when this scope was
    // outermost.
    activeCount = outer != nullptr ? &outer->count : nullptr;
}

// Out of line: compilers take malloc for a call that changes no memory of theirs and would
// otherwise keep a count read before it.
long ScopedAllocationCounter::getCount() const noexcept
{
    return *static_cast<const volatile long*> (&count);
}

bool ScopedAllocationCounter::countsMalloc() noexcept
{
    return VELTRAXON_COUNT_MALLOC != 0;
}

namespace
{
inline void noteAllocation() noexcept
{
    // With no counter active on this thread, an allocation costs this one check and counts
    // nowhere.
    if (activeCount != nullptr)
        ++*activeCount;
}
} // namespace
} // namespace veltraxon::test

//==============================================================================
#if VELTRAXON_COUNT_MALLOC
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void __libc_free (void*);

    void* malloc (size_t size)
    {
        veltraxon::test::noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        veltraxon::test::noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* pointer, size_t size)
    {
        // Each call counts once, whether it grows, shrinks or receives a null pointer.
        veltraxon::test::noteAllocation();
        return __libc_realloc (pointer, size);
    }

    // Freeing is not counted; only acquiring memory is.
    void free (void* pointer)
    {
        __libc_free (pointer);
    }
}
#endif

//==============================================================================
namespace
{
// Straight to the C library, so that one new counts once.
void* rawMalloc (std::size_t size) noexcept
{
#if VELTRAXON_COUNT_MALLOC
    return __libc_malloc (size);
#else
    return std::malloc (size);
#endif
}

void* allocate (std::size_t size)
{
    veltraxon::test::noteAllocation();

    // A zero size becomes 1 so a distinct non-null pointer comes back. A null result throws, as
    // throwing operator new must. The count rises even when the allocation fails.
    if (void* memory = rawMalloc (size == 0 ? 1 : size))
        return memory;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    veltraxon::test::noteAllocation();
    void* memory = nullptr;
    // posix_memalign requires an alignment of at least sizeof (void*). For example, a requested
    // alignment of 4 becomes 8 where pointers are 8 bytes.
    const auto align = static_cast<std::size_t> (alignment) < sizeof (void*) ? sizeof (void*) : static_cast<std::size_t> (alignment);

    if (posix_memalign (&memory, align, size == 0 ? 1 : size) == 0)
        return memory;

    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }

// The non-throwing forms share the counting path and turn its bad_alloc into nullptr.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}

void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try
    {
        return allocateAligned (size, alignment);
    }
    catch (...)
    {
        return nullptr;
    }
}

void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try
    {
        return allocateAligned (size, alignment);
    }
    catch (...)
    {
        return nullptr;
    }
}

// Every delete form calls std::free, which accepts memory from both __libc_malloc and
// posix_memalign.
void operator delete (void* memory) noexcept { std::free (memory); }
void operator delete[] (void* memory) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete (void* memory, std::align_val_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::align_val_t) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t, std::align_val_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t, std::align_val_t) noexcept { std::free (memory); }
void operator delete (void* memory, const std::nothrow_t&) noexcept { std::free (memory); }
void operator delete[] (void* memory, const std::nothrow_t&) noexcept { std::free (memory); }
void operator delete (void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free (memory); }
