/*
 * Computes a keyed 64-bit hash of a byte string. The two key words seed four state words, and each
 * whole 8-byte block is read as a little-endian word and mixed in with two rounds. The last 0 to 7
 * bytes are packed into one final word, together with the low byte of the length. Four more rounds
 * then fold the state into the result.
 */
#include "persistence/json/SipHash.h"

#include <bit>
#include <cstring>

namespace qv::json {

namespace {

constexpr uint64_t rotl(uint64_t x, int b)
{
    // Every call passes a b of 13, 16, 17, 21 or 32, so neither shift ever reaches 64.
    return (x << b) | (x >> (64 - b));
}

struct SipState {
    uint64_t v0, v1, v2, v3;

    void round()
    {
        v0 += v1;
        v1 = rotl(v1, 13);
        v1 ^= v0;
        v0 = rotl(v0, 32);
        v2 += v3;
        v3 = rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = rotl(v1, 17);
        v1 ^= v2;
        v2 = rotl(v2, 32);
    }

    // The message word enters v3 before the two rounds and v0 after them.
    void absorb(uint64_t m)
    {
        v3 ^= m;
        round();
        round();
        v0 ^= m;
    }
};

// Puts p[0] in the lowest byte whatever the host byte order, e.g. bytes 01 02 give 0x0201; n = 0
// gives 0.
uint64_t readLittleEndian(const unsigned char* p, size_t n)
{
    uint64_t m = 0;
    for (size_t i = 0; i < n; ++i)
        m |= uint64_t(p[i]) << (8 * i);
    return m;
}

uint64_t readWord(const unsigned char* p)
{
    // On a little-endian host the memcpy yields the same value as readLittleEndian without an
    // unaligned or type-punned load.
    if constexpr (std::endian::native == std::endian::little) {
        uint64_t m;
        std::memcpy(&m, p, 8);
        return m;
    } else {
        return readLittleEndian(p, 8);
    }
}

} // namespace

uint64_t sipHash24(uint64_t k0, uint64_t k1, const void* data, size_t size)
{
    SipState s { k0 ^ 0x736f6d6570736575ull, k1 ^ 0x646f72616e646f6dull,
                 k0 ^ 0x6c7967656e657261ull, k1 ^ 0x7465646279746573ull };
    const auto* p = static_cast<const unsigned char*>(data);
    // E.g. size 13 gives whole = 8: one full block, then 5 tail bytes.
    const size_t whole = size - size % 8;
    for (size_t i = 0; i < whole; i += 8)
        s.absorb(readWord(p + i));
    // Only size mod 256 is encoded; when size % 8 is 0 this word holds just the length byte.
    s.absorb(readLittleEndian(p + whole, size % 8) | (uint64_t(size & 0xff) << 56));
    s.v2 ^= 0xff;
    for (int i = 0; i < 4; ++i)
        s.round();
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

} // namespace qv::json
