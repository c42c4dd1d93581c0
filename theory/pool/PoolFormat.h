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

#include "plugin/PoolBarMasks.h"

#include <array>
#include <cstdint>
#include <memory>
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

// One stored rhythm. Degrees mean, by role: Bass scale steps from the chord
// root, Chords (root, chord type, length in beats) triples, Arp chord-tone
// indices, Melody scale degrees from the tonic.
struct PoolEntry {
    uint8_t role = 0;
    uint8_t bars = 1;
    uint8_t source = 0;
    uint8_t style = 0;
    std::array<gen::PoolBarMasks, kMaxPoolBars> masks{};
    std::vector<int8_t> degrees;
    uint8_t density = 0;
    uint8_t syncopation = 0;
    uint8_t energy = 0;
    int8_t contour = 0;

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

// The parsed pool: one list per layer, in block order. Moves leave the source
// empty; copies are not offered (the lists are large).
struct PoolIndex {
    std::array<std::vector<PoolEntry>, kPoolLayers> layers;

    PoolIndex() = default;
    PoolIndex(PoolIndex&& other) noexcept;
    PoolIndex& operator=(PoolIndex&& other) noexcept;
    PoolIndex(const PoolIndex&) = delete;
    PoolIndex& operator=(const PoolIndex&) = delete;
    ~PoolIndex() = default;

    // True when the four lists together hold at least one entry.
    bool nonEmpty() const;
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
};

// The fixed message of a status; "?" for a value outside the list.
const char* readStatusMessage(ReadStatus status);

using ParseResult = std::pair<ReadStatus, std::unique_ptr<PoolIndex>>;

// Parses a whole block. The index is never null; it is empty on any failure.
// Bad bytes never throw and are never read past; only memory exhaustion while
// the lists are filled can escape as std::bad_alloc.
ParseResult parsePool(const uint8_t* data, uint64_t size);

// Empty when the entry is valid, else the message of the first failed check.
std::string validateEntry(const PoolEntry& entry);

PoolFeatures computeFeatures(const PoolEntry& entry);

// Stores the computed features into the entry (after its masks or degrees
// changed).
void finalizeEntry(PoolEntry& entry);

// Set onset bits in the first min(bars, 8) bars.
int countOnsets(const PoolEntry& entry);

int popcount16(uint16_t mask);

} // namespace qv::pool
