#pragma once
// One MIDI message of a block and the fixed-size list a block's events are
// written into. Both belong to the audio thread: nothing here allocates, locks
// or throws, and a full list drops (and counts) rather than grows.

#include <cstdint>
#include <span>

namespace qv::engine {

inline constexpr int32_t kBlockEventCapacity = 2048;

// Rank of an event among the events of one sample.
inline constexpr uint8_t kOrderNoteOff = 0;
inline constexpr uint8_t kOrderControl = 1; // controllers and pitch bend
inline constexpr uint8_t kOrderNoteOn = 2;

struct MidiEvent {
    int32_t offset = 0; // sample offset inside the block
    uint8_t order = kOrderNoteOff;
    uint8_t status = 0; // including the channel
    uint8_t data1 = 0;
    uint8_t data2 = 0;

    bool operator==(const MidiEvent&) const = default;
};

// Bytes on the wire: program change and channel pressure carry one data byte.
constexpr int32_t midiMessageSize(uint8_t status)
{
    const int hi = status >> 4;
    return (hi == 0xC || hi == 0xD) ? 2 : 3;
}

// The events of one block over a buffer owned by the caller.
struct BlockEvents {
    MidiEvent* events = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;
    int32_t overflow = 0; // events that did not fit and were dropped

    BlockEvents() = default;
    BlockEvents(MidiEvent* buffer, int32_t size) noexcept
        : events(buffer), capacity(buffer != nullptr && size > 0 ? size : 0)
    {
    }

    bool full() const noexcept { return count >= capacity; }

    // Counts one event that could not be added.
    void countOverflow() noexcept
    {
        if (overflow < INT32_MAX)
            ++overflow;
    }

    // Adds the event; when the list is full it is dropped and counted instead.
    bool append(const MidiEvent& e) noexcept
    {
        if (full()) {
            countOverflow();
            return false;
        }
        events[count++] = e;
        return true;
    }

    std::span<MidiEvent> added() const noexcept
    {
        return {events, static_cast<size_t>(count)};
    }
};

// Orders events by offset (signed), then order, status and data1. Events equal
// in all four keys keep no defined order.
void sortMidiEvents(std::span<MidiEvent> events) noexcept;

} // namespace qv::engine
