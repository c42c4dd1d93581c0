#pragma once
// The pattern pool's platform-specific pieces, each beside the portable form
// it stands in for. The rest of the pool code is standard C++ and reaches
// these only through this header.
// - Sums of signed bytes by SSE2's sum of absolute differences (x86-64).
// - The parser's record check compiled twice, with and without the popcount
//   instruction, the clone chosen when the module loads (GCC or Clang on
//   x86-64 Linux, but not under ThreadSanitizer); elsewhere it is compiled
//   once.
// - The CRC-32 update by carry-less multiplication (x86-64 with PCLMULQDQ
//   and SSE4.1, checked at run time).
// - Aligned mappings and large-page advice for the pool's big arrays (Linux).
// The portable forms are compiled everywhere, and the tests hold the fast
// forms to them.

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#define QV_POOL_SSE2 1
#include <emmintrin.h>
#endif

// ThreadSanitizer builds go without the clones: the dynamic loader runs their
// resolver before the sanitizer's run-time is up, and the instrumented
// resolver crashes.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QV_POOL_THREAD_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define QV_POOL_THREAD_SANITIZER 1
#endif

#if defined(__x86_64__) && defined(__linux__) && (defined(__GNUC__) || defined(__clang__)) \
    && !defined(QV_POOL_THREAD_SANITIZER)
// A function compiled once for CPUs with the popcount instruction and once
// for the rest. Helpers it calls must be QV_POOL_INLINE, so that each clone
// gets its own copy of them.
#define QV_POOL_POPCOUNT_CLONES __attribute__((target_clones("popcnt", "default")))
#else
#define QV_POOL_POPCOUNT_CLONES
#endif

#if defined(__GNUC__) || defined(__clang__)
#define QV_POOL_INLINE inline __attribute__((always_inline))
#else
#define QV_POOL_INLINE inline
#endif

namespace qv::pool::platform {

// The sum of n signed bytes at p, one at a time.
inline int sumSignedBytesPortable(const uint8_t* p, size_t n)
{
    int sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum += static_cast<int8_t>(p[i]);
    return sum;
}

#ifdef QV_POOL_SSE2

// The sum of n signed bytes at p, 16 at a time: biased to unsigned, summed by
// the sum-of-absolute-differences instruction, the bias taken off again. The
// bytes past n in a last partial chunk are masked out; 16 bytes from each
// chunk's start must be readable.
QV_POOL_INLINE int sumSignedBytesSse2(const uint8_t* p, size_t n)
{
    const __m128i bias = _mm_set1_epi8(static_cast<char>(0x80));
    int sum = -128 * static_cast<int>(n);
    for (; n > 0; p += 16, n -= n < 16 ? n : 16) {
        __m128i v = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), bias);
        if (n < 16) {
            const __m128i index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
            v = _mm_and_si128(v, _mm_cmplt_epi8(index, _mm_set1_epi8(static_cast<char>(n))));
        }
        const __m128i sums = _mm_sad_epu8(v, _mm_setzero_si128());
        sum += _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
    }
    return sum;
}

#endif

// The sum of n (at most 255) signed bytes at p, of which `readable` bytes
// (at least n) may be read: whole 16-byte chunks where they are readable.
QV_POOL_INLINE int sumSignedBytes(const uint8_t* p, size_t n, size_t readable)
{
#ifdef QV_POOL_SSE2
    if (readable >= (n + 15) / 16 * 16)
        return sumSignedBytesSse2(p, n);
#else
    (void)readable;
#endif
    return sumSignedBytesPortable(p, n);
}

// Advances the running (complemented) CRC-32 state of the reflected
// polynomial 0xEDB88320 over `size` bytes, a multiple of 16 and at least 64,
// by carry-less multiplication. False, with the state unchanged, where the
// CPU or the build has no such instruction: the caller then uses its tables.
bool crc32UpdateCarryless(uint32_t& state, const uint8_t* data, size_t size) noexcept;

// Fresh zeroed memory of `bytes` (a multiple of the small page) starting at
// a multiple of `alignment` (a power of two, a multiple of the small page),
// mapped without anything around it; null where the system offers no such
// mapping (the caller then allocates) or it fails. unmap gives it back.
void* mapAligned(size_t bytes, size_t alignment) noexcept;
void unmap(void* memory, size_t bytes) noexcept;

// Asks the system to back `bytes` of memory at `memory` (aligned to a large
// page) with large pages. Only a hint: nothing where there is no such thing.
void adviseLargePages(void* memory, size_t bytes) noexcept;

} // namespace qv::pool::platform
