// The pool's platform-specific pieces against their portable forms: the byte
// sums of the parser and the CRC-32 update. Where a fast form is missing
// (another CPU or compiler) the dispatch falls back to the portable form,
// which these tests cover as well.

#include "theory/pool/Crc32.h"
#include "theory/pool/PoolPlatform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace qv::pool {
namespace {

std::vector<uint8_t> noise(size_t n, uint32_t seed)
{
    std::vector<uint8_t> bytes(n);
    for (uint8_t& b : bytes) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 23);
    }
    return bytes;
}

TEST(PoolPlatform, ByteSumsMatchThePortableForm)
{
    // Every length a degree list can have, from every start within a chunk,
    // with and without room for whole chunks; extremes included.
    std::vector<uint8_t> bytes = noise(600, 5);
    bytes[3] = 0x80;
    bytes[4] = 0x7F;
    for (size_t n = 0; n <= 255; ++n)
        for (size_t start = 0; start < 16; ++start) {
            const uint8_t* p = bytes.data() + start;
            const int expected = platform::sumSignedBytesPortable(p, n);
            EXPECT_EQ(platform::sumSignedBytes(p, n, n), expected) << n << " at " << start;
            EXPECT_EQ(platform::sumSignedBytes(p, n, n + 15), expected) << n << " at " << start;
        }
    const std::vector<uint8_t> lows(255, 0x80), highs(255, 0x7F);
    EXPECT_EQ(platform::sumSignedBytes(lows.data(), 255, 255), -128 * 255);
    EXPECT_EQ(platform::sumSignedBytes(highs.data(), 240, 255), 127 * 240);
    EXPECT_EQ(platform::sumSignedBytesPortable(lows.data(), 255), -128 * 255);
}

TEST(PoolPlatform, CrcMatchesTheTableForm)
{
    const std::vector<uint8_t> bytes = noise(5000, 11);
    EXPECT_EQ(crc32ExtendPortable(0, reinterpret_cast<const uint8_t*>("123456789"), 9), 0xCBF43926u);
    for (size_t n : {0u, 1u, 15u, 63u, 64u, 65u, 127u, 128u, 1000u, 4096u, 4990u})
        for (size_t start : {0u, 1u, 7u}) {
            const uint8_t* p = bytes.data() + start;
            EXPECT_EQ(crc32Extend(0x1234u, p, n), crc32ExtendPortable(0x1234u, p, n)) << n << " at " << start;
            EXPECT_EQ(crc32(p, n), crc32ExtendPortable(0, p, n)) << n << " at " << start;
        }

    // The carry-less update, where there is one, advances the state as the
    // tables do; it takes only whole chunks of 16 bytes, at least 64.
    for (size_t n : {64u, 80u, 128u, 1024u, 4096u}) {
        uint32_t state = 0x89ABCDEFu;
        if (!platform::crc32UpdateCarryless(state, bytes.data() + 3, n))
            continue;
        EXPECT_EQ(~state, crc32ExtendPortable(~0x89ABCDEFu, bytes.data() + 3, n)) << n;
    }
    for (size_t n : {0u, 16u, 48u, 65u, 100u}) {
        uint32_t state = 42;
        EXPECT_FALSE(platform::crc32UpdateCarryless(state, bytes.data(), n)) << n;
        EXPECT_EQ(state, 42u);
    }
}

} // namespace
} // namespace qv::pool
