#pragma once
// Read-only queries on a parsed pattern pool: filtering entries, comparing
// two entries, picking an entry of a layer at random (weighted by targets) or
// by nearness to a reference, and reading single steps of an entry. Every
// random decision draws from the caller's generator, so equal inputs and
// generator state give equal picks. Entry indices are positions in one
// layer's list; -1 means that nothing was found.

#include "theory/pool/PoolFormat.h"

#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <vector>

namespace qv {
class Rng;
}

namespace qv::pool {

// The filter and targets of a pick. The defaults are those every caller
// starts from: all entry lengths, full byte ranges, at least one onset, no
// targets, no reference.
struct PoolQuery {
    uint8_t barsMask = 0x0F; // bit value 1, 2, 4, 8 allows entries of that many bars
    uint8_t densityMin = 0;
    uint8_t densityMax = 255;
    uint8_t syncopationMin = 0;
    uint8_t syncopationMax = 255;
    uint8_t energyMin = 0;
    uint8_t energyMax = 255;
    int32_t onsetsMin = 1;
    int32_t onsetsMax = INT_MAX; // INT_MAX: no limit
    int32_t targetDensity = -1;  // preferred byte, -1 (any negative) for none
    int32_t targetSyncopation = -1;
    int32_t targetEnergy = -1;
    const PoolEntry* reference = nullptr; // entry to compare onsets with
    int32_t overlapBars = 4;              // bars over which the overlap counts; below 2 counts 1
    int32_t maxOverlap = INT_MAX;         // INT_MAX: no limit
};

// The most recent picks of one layer, owned by the caller. The newest index
// sits at slots[(head - 1) mod 64]; a pick avoids the newest
// min(size, window) of them.
struct RecentPicks {
    static constexpr int32_t kCapacity = 64;

    std::array<int32_t, kCapacity> slots{};
    int32_t head = 0;
    int32_t size = 0;
    int32_t window = 32;

    // Stores a successful pick as the newest index.
    void record(int32_t index);
};

// Onsets set in both entries, summed over n bars; the shorter rhythm repeats
// (bar i reads slot i mod bars, slots above 7 read slot 7). 0 for n <= 0.
int onsetOverlap(const PoolEntry& a, const PoolEntry& b, int bars);

// Hash of role, bar count and the five masks of the used bars.
uint64_t rhythmHash(const PoolEntry& entry);

// Hash of the rhythm and of the up/down shape of the degrees (not their
// values).
uint64_t shapeHash(const PoolEntry& entry);

bool matchesQuery(const PoolEntry& entry, const PoolQuery& query);

// 0 for identical rhythm and features; grows with the onset difference per
// bar, the feature bytes, the contour (not for the Chords layer) and the
// difference in length.
int entryDistance(const PoolEntry& a, const PoolEntry& b, int layer);

// One entry of the layer drawn with weights from the query's targets and
// reference, among those that match the query and are not among the recent
// picks (null: none avoided). Draws one next64 when anything qualifies and
// nothing otherwise. Fast with the index's pick lists (buildScanIndex).
int32_t pickRandom(const PoolIndex& index, int layer, const PoolQuery& query, Rng& rng,
                   const RecentPicks* recent);

// One of the (up to) 8 entries of the layer nearest to the reference that
// differ from it in rhythm or degree shape, drawn uniformly (one below()).
int32_t pickSimilar(const PoolIndex& index, int layer, const PoolEntry& reference, Rng& rng,
                    const RecentPicks* recent);

// A uniformly drawn set step of the mask (one below()), -1 for an empty mask
// or when the drawn step is 0 and step 0 is not allowed.
int randomOnsetStep(uint16_t mask, Rng& rng, bool allowStepZero);

// The entry's onsets as absolute steps bar x 16 + step, ascending.
std::vector<int> onsetSteps(const PoolEntry& entry);

// Builds the index's pick lists once its lists are complete: for each layer
// and entry length, the entries' positions in list order with the few bytes
// the filter reads. pickRandom then walks only the entries of the allowed
// lengths, and of those only these bytes, with the same picks and draws as
// over the entries themselves. The entries must not change afterwards; a
// list whose length or storage changed is picked over directly again. The
// pool loader builds them right after its parse.
void buildScanIndex(PoolIndex& index);

// The same, giving up (and leaving the index without lists) once `stop` is
// requested.
void buildScanIndex(PoolIndex& index, std::stop_token stop);

// pickRandom for callers that draw many times with one query (the rhythm
// bank): the pass over the layer's entries is made once, here, and each draw
// then gives exactly the pick and the draw of pickRandom with the same query
// and recent picks. The index (and the query's reference) must outlive it
// and stay unchanged.
class PreparedPick {
public:
    PreparedPick(const PoolIndex& index, int layer, const PoolQuery& query);
    ~PreparedPick();
    PreparedPick(PreparedPick&&) noexcept;
    PreparedPick& operator=(PreparedPick&&) noexcept;

    int32_t draw(Rng& rng, const RecentPicks* recent) const;

private:
    struct State;
    std::unique_ptr<State> state_; // null for an invalid layer or an empty list: nothing to draw
};

} // namespace qv::pool
