#include "theory/pool/Crc32.h"

#include "theory/pool/PoolPlatform.h"

#include <array>

namespace qv::pool {
namespace {

// Eight tables for the slicing-by-8 form: table[0] is the classic byte table,
// table[k][b] is the CRC of byte b followed by k zero bytes.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

constexpr CrcTables makeTables()
{
    CrcTables t{};
    for (uint32_t b = 0; b < 256; ++b) {
        uint32_t c = b;
        for (int k = 0; k < 8; ++k)
            c = (c & 1u) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        t[0][b] = c;
    }
    for (uint32_t b = 0; b < 256; ++b)
        for (int k = 1; k < 8; ++k)
            t[k][b] = (t[k - 1][b] >> 8) ^ t[0][t[k - 1][b] & 0xFFu];
    return t;
}

constexpr CrcTables kTables = makeTables();

// Table-driven update of the running (complemented) CRC state.
uint32_t updateTables(uint32_t c, const uint8_t* data, size_t size)
{
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        const uint32_t lo = c ^ (uint32_t(data[i]) | uint32_t(data[i + 1]) << 8 | uint32_t(data[i + 2]) << 16
                                 | uint32_t(data[i + 3]) << 24);
        const uint8_t* h = data + i + 4;
        c = kTables[7][lo & 0xFFu] ^ kTables[6][(lo >> 8) & 0xFFu] ^ kTables[5][(lo >> 16) & 0xFFu]
            ^ kTables[4][lo >> 24] ^ kTables[3][h[0]] ^ kTables[2][h[1]] ^ kTables[1][h[2]] ^ kTables[0][h[3]];
    }
    for (; i < size; ++i)
        c = (c >> 8) ^ kTables[0][(c ^ data[i]) & 0xFFu];
    return c;
}

} // namespace

uint32_t crc32Extend(uint32_t crc, const uint8_t* data, size_t size)
{
    uint32_t c = ~crc;
    // Whole 16-byte chunks by carry-less multiplication where the CPU has
    // it, the rest by the tables.
    const size_t chunks = size & ~size_t(15);
    if (chunks >= 64 && platform::crc32UpdateCarryless(c, data, chunks)) {
        data += chunks;
        size -= chunks;
    }
    return ~updateTables(c, data, size);
}

uint32_t crc32ExtendPortable(uint32_t crc, const uint8_t* data, size_t size)
{
    return ~updateTables(~crc, data, size);
}

uint32_t crc32(const uint8_t* data, size_t size)
{
    return crc32Extend(0, data, size);
}

} // namespace qv::pool
