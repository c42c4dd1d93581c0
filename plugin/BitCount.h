#pragma once
// Set bits of a 16-step mask, inline. Plain bit arithmetic rather than
// std::popcount: without a popcount instruction in the target the library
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

} // namespace qv
