#include "plugin/MidiEvent.h"

#include <algorithm>

namespace qv::engine {

namespace {

// The four sort keys packed into one integer; flipping the sign bit makes the
// signed offset compare correctly as unsigned.
uint64_t sortKey(const MidiEvent& e) noexcept
{
    const uint64_t offset = static_cast<uint32_t>(e.offset) ^ 0x80000000u;
    return (offset << 24) | (uint64_t{e.order} << 16) | (uint64_t{e.status} << 8) | e.data1;
}

} // namespace

void sortMidiEvents(std::span<MidiEvent> events) noexcept
{
    const auto before = [](const MidiEvent& a, const MidiEvent& b) { return sortKey(a) < sortKey(b); };
    // Most blocks come out of the scheduler in order already.
    if (!std::is_sorted(events.begin(), events.end(), before))
        std::sort(events.begin(), events.end(), before);
}

} // namespace qv::engine
