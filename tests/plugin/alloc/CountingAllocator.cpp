/*
 * Replaces the global new and delete forms so that, while an AllocationWindow is open, each
 * allocation made on the window's thread is counted before being forwarded to malloc or
 * aligned_alloc, and each delete frees. A window zeroes its thread's count on construction and
 * stops counting on destruction, so count() reports allocations made since the window opened.
 * denseClip builds the shared playback fixture.
 */
#include "tests/plugin/alloc/CountingAllocator.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

// Only the thread that opened a window counts: the flag and the count are
// thread-local (static thread-local storage of the program, which allocates
// nothing), so other threads' allocations never reach the window.
thread_local bool countingHere = false;
thread_local long allocationsHere = 0;

// The counter is bumped before the request is checked, so even a failing allocation counts.
void* allocate(std::size_t size, std::size_t align = 0)
{
    if (countingHere)
        ++allocationsHere;
    // A zero-byte request is raised to one byte so that new still returns a distinct pointer.
    if (size == 0)
        size = 1;
    // aligned_alloc needs a size that is a multiple of the alignment; for example, 100 bytes at 64
    // rounds up to 128. Smaller alignments are already met by malloc.
    if (align > alignof(std::max_align_t))
        return std::aligned_alloc(align, (size + align - 1) / align * align);
    return std::malloc(size);
}

// The throwing forms use this wrapper; the nothrow forms call allocate directly and return null on
// failure.
void* allocateOrThrow(std::size_t size, std::size_t align = 0)
{
    if (void* p = allocate(size, align))
        return p;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t n)
{
    return allocateOrThrow(n);
}
void* operator new[](std::size_t n)
{
    return allocateOrThrow(n);
}
void* operator new(std::size_t n, std::align_val_t a)
{
    return allocateOrThrow(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a)
{
    return allocateOrThrow(n, static_cast<std::size_t>(a));
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    return allocate(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept
{
    return allocate(n);
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocate(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocate(n, static_cast<std::size_t>(a));
}
// Both malloc and aligned_alloc memory is released with free, so every delete form ignores size
// and alignment.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace qv::test {

AllocationWindow::AllocationWindow()
{
    // The count is zeroed before counting is enabled, so earlier allocations never appear in the
    // window.
    allocationsHere = 0;
    countingHere = true;
}

AllocationWindow::~AllocationWindow()
{
    countingHere = false;
}

long AllocationWindow::count() const
{
    return allocationsHere;
}

// 700 notes fill 64 sixteenth-beat starts in a four-beat clip, about eleven per start. Every
// seventh note lasts 0.3 beats, and the rest last 6 beats and outlive the clip. Every fiftieth
// note is muted, channels cycle through 1..16, and pitches run from 24 to 67.
ClipData denseClip()
{
    ClipData c;
    c.length = 4.0;
    for (int i = 0; i < 700; ++i) {
        NoteEvent n;
        n.start = (i % 64) / 16.0;
        n.length = (i % 7 == 0) ? 0.3 : 6.0;
        n.pitch = 24 + (i / 16) % 100;
        n.channel = 1 + i % 16;
        n.muted = (i % 50 == 0);
        c.notes.push_back(n);
    }
    for (int i = 0; i < 64; ++i) {
        c.bends.push_back({i / 16.0, 8192 + i * 64, 1 + i % 4});
        c.ccs.push_back({i / 16.0, 1 + i % 3, i, 1 + i % 4});
    }
    c.normalize();
    return c;
}

} // namespace qv::test
