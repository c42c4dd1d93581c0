#pragma once
// A fingerprint of a clip's notes and bend points for golden tests: FNV-1a
// over every note's start and length in ticks, pitch, velocity, channel and
// flag bits, then every bend point's tick, value and channel.

#include "plugin/ClipModel.h"
#include "plugin/MusicalTime.h"

#include <cstdint>

namespace qv::test {

inline uint64_t fnvMix(uint64_t h, int64_t v)
{
    for (int i = 0; i < 8; ++i) {
        h ^= static_cast<uint64_t>(v >> (8 * i)) & 0xFF;
        h *= 0x100000001B3ULL;
    }
    return h;
}

inline uint64_t clipHash(const Clip& c)
{
    uint64_t h = 0xCBF29CE484222325ULL;
    for (const NoteEvent& n : c->notes)
        for (int64_t v : {int64_t(beatsToTicks(n.start)), int64_t(beatsToTicks(n.length)), int64_t(n.pitch),
                          int64_t(n.velocity), int64_t(n.channel), int64_t(noteFlagBits(n))})
            h = fnvMix(h, v);
    for (const BendPoint& b : c->bends)
        for (int64_t v : {int64_t(beatsToTicks(b.time)), int64_t(b.value), int64_t(b.channel)})
            h = fnvMix(h, v);
    return h;
}

} // namespace qv::test
