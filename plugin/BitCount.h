#pragma once
// Set bits of a 16-step mask or a 64-bit mask, inline. Plain bit arithmetic
// rather than std::popcount: without a popcount instruction in the target the library
// call costs several times more, which counts in loops over many masks.

#include <cstdint>

namespace qv {

constexpr int countBits16(uint16_t mask)
{
    uint32_t x = mask;
    x = x - ((x >> 1) & 0x5555u);
    x = (x & 0x3333u) + ((x >> 2) & 0x3333u);
    x = (x + (x >> 4)) & 0x0F0Fu;
    return static_cast<int>((x + (x >> 8)) & 0x1Fu);
}

static_assert(countBits16(0) == 0 && countBits16(0xFFFF) == 16 && countBits16(0x8421) == 4);

constexpr int countBits64(uint64_t mask)
{
    uint64_t x = mask;
    x = x - ((x >> 1) & 0x5555555555555555ULL);
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((x * 0x0101010101010101ULL) >> 56);
}

static_assert(countBits64(0) == 0 && countBits64(~0ULL) == 64 && countBits64(0x8000000000000001ULL) == 2);

} // namespace qv
