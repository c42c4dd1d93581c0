#pragma once
// 64-bit FNV-1a over fixed-width integers, for hashes that are stored (with
// the novelty fingerprints in the host state) and must stay equal across runs,
// builds and platforms: every value goes in as the eight little-endian bytes
// of its sign-extended 64-bit form.

#include <cstdint>

namespace qv {

inline constexpr uint64_t kFnvPrime = 0x100000001B3ULL;
// The offset value the system's stored hashes start from.
inline constexpr uint64_t kFnvOffset = 0x14650FB0739D0383ULL;

constexpr uint64_t fnv1aByte(uint64_t h, uint8_t byte)
{
    return (h ^ byte) * kFnvPrime;
}

// Feeds one value, low byte first.
constexpr uint64_t fnv1aInt64(uint64_t h, int64_t value)
{
    const auto v = static_cast<uint64_t>(value);
    for (int i = 0; i < 8; ++i)
        h = fnv1aByte(h, static_cast<uint8_t>(v >> (8 * i)));
    return h;
}

} // namespace qv
