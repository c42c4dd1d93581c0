#include "theory/pool/PoolPlatform.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QV_POOL_CLMUL 1
#include <immintrin.h>
#endif

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace qv::pool::platform {

#ifdef QV_POOL_CLMUL

namespace {

#define QV_CLMUL_TARGET __attribute__((target("pclmul,sse4.1")))

QV_CLMUL_TARGET inline __m128i load(const uint8_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// x times the two folding constants in k (low and high half), plus the next
// 16 bytes.
QV_CLMUL_TARGET inline __m128i fold(__m128i x, __m128i k, __m128i next)
{
    const __m128i lo = _mm_clmulepi64_si128(x, k, 0x00);
    const __m128i hi = _mm_clmulepi64_si128(x, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(hi, lo), next);
}

// Carry-less multiplication folding (the method of Intel's white paper "Fast
// CRC Computation for Generic Polynomials Using PCLMULQDQ", bit-reflected
// form): four 128-bit lanes fold 64 bytes a round, then fold into one lane
// and a Barrett reduction gives the 32-bit state. The constants are powers of
// x modulo the polynomial, reflected.
QV_CLMUL_TARGET uint32_t updateClmul(uint32_t c, const uint8_t* p, size_t size)
{
    const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
    const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
    const __m128i k5 = _mm_set_epi64x(0, 0x0163cd6124);
    const __m128i poly = _mm_set_epi64x(0x01f7011641, 0x01db710641);
    const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);

    __m128i x1 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(c)));
    __m128i x2 = load(p + 16);
    __m128i x3 = load(p + 32);
    __m128i x4 = load(p + 48);
    p += 64;
    size -= 64;
    for (; size >= 64; p += 64, size -= 64) {
        x1 = fold(x1, k1k2, load(p));
        x2 = fold(x2, k1k2, load(p + 16));
        x3 = fold(x3, k1k2, load(p + 32));
        x4 = fold(x4, k1k2, load(p + 48));
    }
    x1 = fold(x1, k3k4, x2);
    x1 = fold(x1, k3k4, x3);
    x1 = fold(x1, k3k4, x4);
    for (; size >= 16; p += 16, size -= 16)
        x1 = fold(x1, k3k4, load(p));

    // 128 bits to 64, then to the 32-bit remainder.
    __m128i x = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, k3k4, 0x10));
    x = _mm_xor_si128(_mm_srli_si128(x, 4), _mm_clmulepi64_si128(_mm_and_si128(x, low32), k5, 0x00));
    __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x, low32), poly, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), poly, 0x00);
    return static_cast<uint32_t>(_mm_extract_epi32(_mm_xor_si128(x, t), 1));
}

bool cpuHasClmul()
{
    static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return has;
}

} // namespace

bool crc32UpdateCarryless(uint32_t& state, const uint8_t* data, size_t size) noexcept
{
    if (size < 64 || size % 16 != 0 || !cpuHasClmul())
        return false;
    state = updateClmul(state, data, size);
    return true;
}

#else

bool crc32UpdateCarryless(uint32_t&, const uint8_t*, size_t) noexcept
{
    return false;
}

#endif

void* mapAligned([[maybe_unused]] size_t bytes, [[maybe_unused]] size_t alignment) noexcept
{
#if defined(__linux__)
    // Maps the size and one alignment more, then gives back the parts before
    // the first aligned address and after the block.
    if (bytes == 0 || bytes > SIZE_MAX - alignment)
        return nullptr;
    void* reserved = mmap(nullptr, bytes + alignment, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (reserved == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(reserved);
    const uintptr_t aligned = (start + alignment - 1) / alignment * alignment;
    if (aligned > start)
        munmap(reserved, aligned - start);
    const size_t tail = start + bytes + alignment - (aligned + bytes);
    if (tail > 0)
        munmap(reinterpret_cast<void*>(aligned + bytes), tail);
    return reinterpret_cast<void*>(aligned);
#else
    return nullptr;
#endif
}

void unmap([[maybe_unused]] void* memory, [[maybe_unused]] size_t bytes) noexcept
{
#if defined(__linux__)
    munmap(memory, bytes);
#endif
}

void adviseLargePages([[maybe_unused]] void* memory, [[maybe_unused]] size_t bytes) noexcept
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    madvise(memory, bytes, MADV_HUGEPAGE);
#endif
}

} // namespace qv::pool::platform
