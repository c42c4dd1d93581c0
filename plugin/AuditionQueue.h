#pragma once
// Audition notes: short MIDI messages the editor queues on the message thread
// and the audio thread sends at the start of its next block, whether or not
// the transport runs. A message may ask for its own note-off after a number
// of samples; 16 countdown slots on the audio thread time those note-offs.
//
// The queue is a lock-free ring for exactly one producer and one consumer;
// the slots belong to the audio thread. Nothing here allocates or waits.

#include "plugin/MidiEvent.h"

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>

namespace qv::engine {

struct AuditionEvent {
    uint8_t status = 0x90; // usually a note-on, 0x90 + channel
    uint8_t data1 = 60;    // note
    uint8_t data2 = 100;   // velocity
    int32_t duration = 0;  // samples until an automatic note-off; none when 0 or less

    bool operator==(const AuditionEvent&) const = default;
};

// The setup page's test note: middle C on channel 1 for 0.3 seconds.
AuditionEvent testNoteEvent(double sampleRate) noexcept;

// Single-producer single-consumer ring. One entry always stays free to tell
// full from empty, so at most kCapacity - 1 events wait.
class AuditionQueue {
public:
    static constexpr int32_t kCapacity = 64;

    // Producer (message thread). Returns false when the event was dropped
    // because the queue was full.
    bool push(const AuditionEvent& event) noexcept;

    // Consumer (audio thread): hands every event waiting at the moment of the
    // call to `take`, in queue order, then frees their entries.
    template <typename Take>
    int32_t drain(Take&& take) noexcept
    {
        const int32_t read = read_.load(std::memory_order_relaxed);
        const int32_t write = write_.load(std::memory_order_acquire);
        const int32_t waiting = (write - read + kCapacity) % kCapacity;
        for (int32_t i = 0; i < waiting; ++i)
            take(ring_[static_cast<size_t>((read + i) % kCapacity)]);
        read_.store((read + waiting) % kCapacity, std::memory_order_release);
        return waiting;
    }

    // Events waiting now (either side; a snapshot).
    int32_t size() const noexcept;

private:
    std::array<AuditionEvent, kCapacity> ring_{};
    // Apart, so that the two threads do not share a cache line.
    alignas(64) std::atomic<int32_t> read_{0};
    alignas(64) std::atomic<int32_t> write_{0};
};

struct AuditionSlot {
    uint8_t channel = 0; // 0-based
    uint8_t note = 0;
    int32_t remaining = 0; // samples until the note-off
    bool active = false;
};

// The 16 countdowns of automatic audition note-offs, and the notes sent
// without one that no note-off has ended yet (a key or a chord held in the
// editor). Audio thread only (and prepareToPlay while processing is stopped).
class AuditionSlots {
public:
    static constexpr int32_t kSlots = 16;

    // Sends every waiting event at sample 0 and gives each one with a duration
    // a slot. When all slots are busy, the slot with the least time left ends
    // first (its note-off goes out just ahead of the new message) and takes
    // the new note, so no audition note is left without its note-off. A
    // note-on without a duration is held until a note-off for it goes out.
    void drain(AuditionQueue& queue, BlockEvents& out) noexcept;

    // Sends a note-off at sample 0 for every held note, as far as there is
    // room; the notes that did not fit stay held. True when none is left.
    bool releaseHeld(BlockEvents& out) noexcept;
    int32_t heldCount() const noexcept { return heldCount_; }

    // Counts every busy slot down by one block of n samples; a slot that runs
    // out inside the block sends its note-off at that sample and becomes free.
    void countDown(BlockEvents& out, int32_t n) noexcept;

    // Frees every slot and forgets the held notes without sending anything;
    // calls `sounding` with the channel and note of each busy slot and each
    // held note.
    template <typename Sounding>
    void clear(Sounding&& sounding) noexcept
    {
        for (AuditionSlot& s : slots_) {
            if (s.active)
                sounding(s.channel, s.note);
            s = {};
        }
        for (uint8_t c = 0; c < 16 && heldCount_ > 0; ++c)
            for (uint8_t n = 0; n < 128; ++n)
                if (held_[c].test(n))
                    sounding(c, n);
        held_ = {};
        heldCount_ = 0;
    }

    const std::array<AuditionSlot, kSlots>& slots() const noexcept { return slots_; }

private:
    void hold(uint8_t channel, uint8_t note, bool on) noexcept;

    std::array<AuditionSlot, kSlots> slots_{};
    std::array<std::bitset<128>, 16> held_{}; // per channel, bit n = note n
    int32_t heldCount_ = 0;
};

// Held audition notes one block ends when asked to; more wait for the next.
inline constexpr int32_t kHeldReleaseRoom = 32;

// Most messages one block's audition step can send: every waiting event, a
// note-off for each slot taken over, a note-off from every slot, and the
// room for ending held notes.
inline constexpr int32_t kAuditionEventCapacity =
    2 * (AuditionQueue::kCapacity - 1) + AuditionSlots::kSlots + kHeldReleaseRoom;

} // namespace qv::engine
