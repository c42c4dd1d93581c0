/*
 * Runs the audition ring and the audio-thread slots that AuditionSlots::drain fills from it. push
 * publishes each entry with a release store of write_, and the consumer's acquire load of write_
 * is paired with it. Each drained event becomes a note-on at sample 0; a timed event takes a slot,
 * and an untimed note-on is marked as held. countDown ends each slot at the sample where its time
 * runs out, and releaseHeld ends held notes for as long as BlockEvents has room.
 */
#include "plugin/AuditionQueue.h"

#include <cmath>

namespace qv::engine {

AuditionEvent testNoteEvent(double sampleRate) noexcept
{
    // At 48000 Hz this is 14400 samples.
    const double samples = 0.3 * sampleRate;
    // Truncated; a rate that is not a sensible number gives no automatic note-off.
    const int32_t duration = std::isfinite(samples) && samples > 0.0 && samples < INT32_MAX
                                 ? static_cast<int32_t>(samples)
                                 : 0;
    return {0x90, 60, 100, duration};
}

bool AuditionQueue::push(const AuditionEvent& event) noexcept
{
    const int32_t write = write_.load(std::memory_order_relaxed);
    // Indices wrap at kCapacity, so with write at 63 the next index is 0.
    const int32_t next = (write + 1) % kCapacity;
    // The queue counts as full when advancing would reach read, and so one entry always stays
    // unused.
    if (next == read_.load(std::memory_order_acquire))
        return false; // kCapacity - 1 waiting
    // The entry is written before the release store, so a consumer that sees the new write_ also
    // sees the complete event.
    ring_[static_cast<size_t>(write)] = event;
    write_.store(next, std::memory_order_release);
    return true;
}

int32_t AuditionQueue::size() const noexcept
{
    const int32_t read = read_.load(std::memory_order_acquire);
    const int32_t write = write_.load(std::memory_order_acquire);
    // Adding kCapacity keeps the difference non-negative across the wrap: read 60 and write 2 give
    // (2 - 60 + 64) % 64 = 6.
    return (write - read + kCapacity) % kCapacity;
}

namespace {

MidiEvent slotNoteOff(int32_t offset, const AuditionSlot& s)
{
    // Masking the channel to four bits keeps the status within 0x80..0x8F.
    return {offset, kOrderNoteOff, static_cast<uint8_t>(0x80 | (s.channel & 0x0F)), s.note, 0};
}

} // namespace

void AuditionSlots::drain(AuditionQueue& queue, BlockEvents& out) noexcept
{
    queue.drain([&](const AuditionEvent& e) {
        AuditionSlot* slot = nullptr;
        // Only an event with a positive duration takes a slot. Any other event is sent without a
        // countdown.
        if (e.duration > 0) {
            for (AuditionSlot& s : slots_)
                if (!s.active) {
                    slot = &s;
                    break;
                }
            if (slot == nullptr) {
                // Every slot is busy: end the one closest to its own note-off.
                slot = &slots_[0];
                // Strict less-than keeps the earliest slot when several have the same time left.
                for (AuditionSlot& s : slots_)
                    if (s.remaining < slot->remaining)
                        slot = &s;
                out.append(slotNoteOff(0, *slot));
            }
        }
        out.append({0, kOrderNoteOn, e.status, e.data1, e.data2});
        const auto channel = static_cast<uint8_t>(e.status & 0x0F);
        if (slot != nullptr)
            *slot = {channel, e.data1, e.duration, true};

        // A note-on without its own note-off is held until one goes out; a
        // timed one belongs to its slot.
        const int kind = e.status & 0xF0;
        // A note-on with velocity 0 falls to the second branch, as a MIDI note-off would, and
        // clears any held bit.
        if (kind == 0x90 && e.data2 > 0)
            hold(channel, e.data1, e.duration <= 0);
        else if (kind == 0x80 || kind == 0x90)
            hold(channel, e.data1, false);
    });
}

void AuditionSlots::hold(uint8_t channel, uint8_t note, bool on) noexcept
{
    auto& notes = held_[channel & 0x0F];
    const size_t bit = note & 0x7F;
    // Returning early when the bit already matches keeps heldCount_ equal to the number of set
    // bits, even for repeated note-ons or note-offs.
    if (notes.test(bit) == on)
        return;
    notes.set(bit, on);
    heldCount_ += on ? 1 : -1;
}

bool AuditionSlots::releaseHeld(BlockEvents& out) noexcept
{
    // The heldCount_ test skips the remaining channels once every held note has been sent.
    for (uint8_t c = 0; c < 16 && heldCount_ > 0; ++c)
        for (uint8_t n = 0; n < 128; ++n) {
            if (!held_[c].test(n))
                continue;
            // The bit is cleared only after the append succeeds, so a note that meets a full
            // BlockEvents stays held.
            if (!out.append({0, kOrderNoteOff, static_cast<uint8_t>(0x80 | c), n, 0}))
                return false; // the rest next block
            held_[c].reset(n);
            --heldCount_;
        }
    return heldCount_ == 0;
}

void AuditionSlots::countDown(BlockEvents& out, int32_t n) noexcept
{
    for (AuditionSlot& s : slots_) {
        if (!s.active)
            continue;
        // A slot whose time ends within this block sends its note-off at an offset clamped to
        // 0..n-1. With n = 512, remaining 512 sends at 511 and remaining 100 sends at 100.
        if (s.remaining <= n) {
            const int32_t last = n > 0 ? n - 1 : 0;
            out.append(slotNoteOff(s.remaining < 0 ? 0 : (s.remaining > last ? last : s.remaining), s));
            // Resetting the slot to its default sets active to false, which frees it.
            s = {};
        } else {
            s.remaining -= n;
        }
    }
}

} // namespace qv::engine
