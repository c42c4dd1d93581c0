/*
 * Serializes a pool index into a version-1 block. The block's size is summed from the entries
 * first, then header, list counts and records are written through a little-endian cursor, and
 * resealPool stores a CRC-32 of everything before the trailer. A list that is too long, or an
 * entry still invalid after finalizeEntry, gives an empty vector.
 */
#include "theory/pool/PoolWriter.h"

#include "theory/pool/Crc32.h"

namespace qv::pool {
namespace {

// Writes little-endian values into a block sized beforehand.
struct Cursor {
    // No bounds checks: writePool's size sum must match the bytes written exactly.
    uint8_t* p;
    void u8(uint8_t v) { *p++ = v; }
    void u16(uint16_t v)
    {
        u8(static_cast<uint8_t>(v));
        u8(static_cast<uint8_t>(v >> 8));
    }
    void u32(uint32_t v)
    {
        u16(static_cast<uint16_t>(v));
        u16(static_cast<uint16_t>(v >> 16));
    }
};

} // namespace

std::vector<uint8_t> writePool(const PoolIndex& index)
{
    size_t size = kPoolHeaderSize + kPoolTrailerSize;
    for (const auto& list : index.layers) {
        if (list.size() > kMaxPoolCount)
            return {};
        for (const PoolEntry& e : list)
            size += 8 + 10 * size_t(e.bars) + e.degrees.size();
    }

    std::vector<uint8_t> out(size);
    Cursor w{out.data()};
    for (char c : {'Q', 'V', 'P', 'L'})
        w.u8(static_cast<uint8_t>(c));
    // Version 1, a 16-bit zero, then one 32-bit count per list.
    w.u16(1);
    w.u16(0);
    for (const auto& list : index.layers)
        w.u32(static_cast<uint32_t>(list.size()));

    for (int layer = 0; layer < kPoolLayers; ++layer) {
        for (const PoolEntry& source : index.layers[layer]) {
            // A copy is finalized, so the caller's index stays unchanged.
            PoolEntry e = source;
            e.role = static_cast<uint8_t>(layer);
            finalizeEntry(e);
            if (!validateEntry(e).empty())
                return {};
            for (uint8_t byte : {e.bars, e.source, e.style, e.density, e.syncopation, e.energy,
                                 static_cast<uint8_t>(e.contour), static_cast<uint8_t>(e.degrees.size())})
                w.u8(byte);
            for (int b = 0; b < e.bars; ++b) {
                const gen::PoolBarMasks& m = e.masks[b];
                for (uint16_t word : {m.onsets, m.accents, m.holds, m.ghosts, m.doubles})
                    w.u16(word);
            }
            for (int8_t d : e.degrees)
                w.u8(static_cast<uint8_t>(d));
        }
    }
    resealPool(out);
    return out;
}

void resealPool(std::vector<uint8_t>& block)
{
    if (block.size() < kPoolTrailerSize)
        return;
    const size_t end = block.size() - kPoolTrailerSize;
    // The CRC is written little-endian into the first four trailer bytes. A block shorter than the
    // trailer is left as it is.
    const uint32_t crc = crc32(block.data(), end);
    for (int k = 0; k < 4; ++k)
        block[end + k] = static_cast<uint8_t>(crc >> (8 * k));
}

} // namespace qv::pool
