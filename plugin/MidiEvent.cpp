#include "plugin/MidiEvent.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace qv::engine {

namespace {

static_assert(sizeof(MidiEvent) == sizeof(uint64_t) && std::is_trivially_copyable_v<MidiEvent>);

// An event as one integer that orders like the event: offset (its sign bit
// flipped so that signed offsets compare correctly as unsigned), order,
// status, data1, and data2 last (among events equal in the four keys any
// order will do).
uint64_t packed(const MidiEvent& e) noexcept
{
    const uint64_t offset = static_cast<uint32_t>(e.offset) ^ 0x80000000u;
    return (offset << 32) | (uint64_t{e.order} << 24) | (uint64_t{e.status} << 16)
           | (uint64_t{e.data1} << 8) | e.data2;
}

MidiEvent unpacked(uint64_t k) noexcept
{
    return {static_cast<int32_t>(static_cast<uint32_t>(k >> 32) ^ 0x80000000u),
            static_cast<uint8_t>(k >> 24), static_cast<uint8_t>(k >> 16),
            static_cast<uint8_t>(k >> 8), static_cast<uint8_t>(k)};
}

// The packed integer stored in the event's own eight bytes, and read back.
void store(MidiEvent& e, uint64_t k) noexcept
{
    std::memcpy(static_cast<void*>(&e), &k, sizeof k);
}

uint64_t load(const MidiEvent& e) noexcept
{
    uint64_t k;
    std::memcpy(&k, &e, sizeof k);
    return k;
}

} // namespace

void sortMidiEvents(std::span<MidiEvent> events) noexcept
{
    // Sorting the packed integers in place compares each pair with one
    // integer comparison.
    bool ordered = true;
    uint64_t previous = 0;
    for (MidiEvent& e : events) {
        const uint64_t k = packed(e);
        ordered = ordered && k >= previous;
        previous = k;
        store(e, k);
    }
    if (!ordered) // most blocks come out of the scheduler in order already
        std::sort(events.begin(), events.end(),
                  [](const MidiEvent& a, const MidiEvent& b) { return load(a) < load(b); });
    for (MidiEvent& e : events)
        e = unpacked(load(e));
}

} // namespace qv::engine
