#pragma once
// Small hand-made pool entries for the pool tests.

#include "theory/pool/PoolFormat.h"
#include "theory/pool/PoolQuery.h"

#include <initializer_list>
#include <vector>

namespace qv::pool::testing {

inline uint16_t steps(std::initializer_list<int> list)
{
    uint16_t m = 0;
    for (int s : list)
        m = static_cast<uint16_t>(m | 1u << s);
    return m;
}

// An entry with the given onsets in bar 0 (repeated over all bars), one
// degree per onset, features set.
inline PoolEntry makeEntry(uint8_t role, uint8_t bars, uint16_t onsets, std::vector<int8_t> degrees)
{
    PoolEntry e;
    e.role = role;
    e.bars = bars;
    e.source = 1;
    for (int b = 0; b < bars; ++b)
        e.masks[b].onsets = onsets;
    e.degrees = std::move(degrees);
    finalizeEntry(e);
    return e;
}

// One valid entry in each layer, with flags, several bar lengths and a style.
inline PoolIndex makeSmallIndex()
{
    PoolIndex index;
    PoolEntry bass = makeEntry(0, 2, steps({0, 6, 8, 14}), {0, 0, 4, 7, 0, -1, 4, 7});
    bass.masks[0].accents = steps({0});
    bass.masks[1].ghosts = steps({6});
    bass.masks[1].doubles = steps({14});
    bass.source = 0;
    bass.style = 9;
    finalizeEntry(bass);
    index.layers[0].push_back(bass);

    PoolEntry chords = makeEntry(1, 1, steps({0, 3, 8, 11}), {0, 0, 2, 7, 0, 2});
    chords.masks[0].holds = steps({3, 11});
    finalizeEntry(chords);
    index.layers[1].push_back(chords);

    index.layers[2].push_back(makeEntry(2, 1, steps({0, 2, 4, 6, 8, 10, 12, 14}), {0, 1, 2, 3, 2, 1, 0, 1}));
    index.layers[3].push_back(makeEntry(3, 4, steps({0, 4, 10}), {0, 1, 2, 4, 2, 1, 0, -1, -2, 2, 4, 7}));
    return index;
}

// A copy of the index's lists with pick lists built from them; the index
// itself stays without.
inline PoolIndex withScanIndex(const PoolIndex& index)
{
    PoolIndex listed;
    listed.layers = index.layers;
    buildScanIndex(listed);
    return listed;
}

} // namespace qv::pool::testing
