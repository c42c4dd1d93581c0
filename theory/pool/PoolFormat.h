#pragma once
// The pattern pool: stored rhythms with pitch material, four layers of them,
// read from one binary block.
//
// Block layout (little-endian): "QVPL", uint16 version (1), uint16 reserved,
// four uint32 record counts (Bass, Chords, Arp, Melody), the records of the
// four layers back to back, and a CRC-32 of everything before it. A record is
// bars, source, style, density, syncopation, energy, contour, N (one byte
// each), then five uint16 masks per bar (onsets, accents, holds, ghosts,
// doubles) and N signed degree bytes.

#include "plugin/BitCount.h"
#include "plugin/PoolBarMasks.h"
#include "theory/pool/DegreeList.h"
#include "theory/pool/PoolMemory.h"

#include <array>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace qv::pool {

inline constexpr int kPoolLayers = 4;
inline constexpr int kMaxPoolBars = 8;
inline constexpr uint32_t kMaxPoolCount = 2'000'000;
inline constexpr size_t kPoolHeaderSize = 24;
inline constexpr size_t kPoolTrailerSize = 4;
inline constexpr size_t kMinRecordSize = 18;

// The entry lengths the format allows: 1, 2, 4 or 8 bars.
constexpr bool isPoolBars(int bars)
{
    return bars == 1 || bars == 2 || bars == 4 || bars == 8;
}

// One stored rhythm: layer (role 0..3 in layer order), length in bars (1, 2,
// 4 or 8), origin (source 0..2) and style (0 none, 1..13), the step masks of
// each bar (slots from `bars` on stay empty), the feature bytes derived from
// masks and degrees, and the pitch material. Degrees mean, by role: Bass
// scale steps from the chord root, Chords (root, chord type, length in beats)
// triples, Arp chord-tone indices, Melody scale degrees from the tonic; Bass,
// Arp and Melody have one per onset, in step order. A copy duplicates the
// degree list. The degrees come last so that the entry packs into 112 bytes.
struct PoolEntry {
    uint8_t role = 0;
    uint8_t bars = 1;
    uint8_t source = 0;
    uint8_t style = 0;
    std::array<gen::PoolBarMasks, kMaxPoolBars> masks{};
    uint8_t density = 0;
    uint8_t syncopation = 0;
    uint8_t energy = 0;
    int8_t contour = 0;
    DegreeList degrees;

    bool operator==(const PoolEntry&) const = default;
};

// The four feature values derived from an entry's masks and degrees.
struct PoolFeatures {
    uint8_t density = 0;
    uint8_t syncopation = 0;
    uint8_t energy = 0;
    int8_t contour = 0;

    bool operator==(const PoolFeatures&) const = default;
};

// The entries of one layer. Large lists live in large pages (PoolMemory.h).
using PoolList = std::vector<PoolEntry, PoolAllocator<PoolEntry>>;

// The pick lists of an index (PoolQuery.h).
class PoolScanIndex;

// The parsed pool: one list per layer, in block order. Moves leave the source
// empty; copies are not offered (the lists are large). A parsed index keeps
// the longer degree lists of its entries in a store of its own, so entries
// of an index must not outlive it (copies of them may). It may also carry
// pick lists built from its entries, which picks then use.
struct PoolIndex {
    std::array<PoolList, kPoolLayers> layers;

    PoolIndex() = default;
    PoolIndex(PoolIndex&& other) noexcept;
    PoolIndex& operator=(PoolIndex&& other) noexcept;
    PoolIndex(const PoolIndex&) = delete;
    PoolIndex& operator=(const PoolIndex&) = delete;
    ~PoolIndex() = default;

    // True when the four lists together hold at least one entry.
    bool nonEmpty() const;

    // The pick lists that buildScanIndex (PoolQuery.h) made of these
    // entries, or null.
    const PoolScanIndex* scanIndex() const noexcept { return scan_.get(); }

private:
    friend class PoolParser;
    friend void buildScanIndex(PoolIndex& index, std::stop_token stop);
    std::vector<PoolBuffer> degreeStore_;
    std::shared_ptr<const PoolScanIndex> scan_;
};

enum class ReadStatus : int32_t {
    Ok = 0,
    TooShort = 1,
    BadMagic = 2,
    BadVersion = 3,
    CrcMismatch = 4,
    Truncated = 5,
    InvalidEntry = 6,
    CountOutOfRange = 7,
    // The parse was given up on because a stop was requested (the loader
    // being destroyed); no caller ever receives it.
    Stopped = 8,
};

// The fixed message of a status; "?" for a value outside the list.
const char* readStatusMessage(ReadStatus status);

using ParseResult = std::pair<ReadStatus, std::unique_ptr<PoolIndex>>;

// Parses a whole block. The index is never null; it is empty on any failure.
// Bad bytes never throw and are never read past; only memory exhaustion while
// the lists are filled can escape as std::bad_alloc. Nothing is allocated per
// record: the lists are reserved to their counts, and the degree lists too
// long to sit in their entries share a few large blocks.
ParseResult parsePool(const uint8_t* data, uint64_t size);

// The same parse, checking `stop` between chunks of work (a megabyte of the
// checksum, a few thousand records): once a stop is requested it gives up
// with Stopped and an empty index.
ParseResult parsePool(const uint8_t* data, uint64_t size, std::stop_token stop);

// Empty when the entry is valid, else the message of the first failed check.
std::string validateEntry(const PoolEntry& entry);

PoolFeatures computeFeatures(const PoolEntry& entry);

// Stores the computed features into the entry (after its masks or degrees
// changed).
void finalizeEntry(PoolEntry& entry);

// Set onset bits in the first min(bars, 8) bars.
int countOnsets(const PoolEntry& entry);

inline int popcount16(uint16_t mask)
{
    return countBits16(mask);
}

} // namespace qv::pool
