#pragma once
// The audio thread's work for one block, apart from the plug-in framework:
// it reads the host's transport, picks the tempo, runs the plug-in's own clock
// while the host is stopped, decides on MIDI Machine Control, sends the
// current loop's setup messages at each start of play, cuts the block into
// segments at the host's loop end, lets the scheduler render them, orders the
// events and finally plays the queued audition notes.
//
// Everything here is fixed-size: once constructed, process() allocates
// nothing, takes no lock and never waits. The caller turns the output into
// the host's MIDI buffer.

#include "plugin/AuditionQueue.h"
#include "plugin/MidiEvent.h"
#include "plugin/MidiScheduler.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>

namespace qv {
struct ClipData;
}

namespace qv::engine {

// What the host's play head reports for a block.
struct HostPosition {
    struct LoopPoints {
        double start = 0.0; // quarter notes
        double end = 0.0;
    };

    bool playing = false;
    double ppq = 0.0;          // 0 when the host gives no position
    std::optional<double> bpm; // empty when the host gives no tempo
    bool looping = false;
    std::optional<LoopPoints> loop;
};

// The values of the processor's atomic settings, read once per block.
struct TransportSettings {
    bool syncToHost = true;
    double globalBpm = 120.0;
    bool playWhenStopped = false; // run the own clock while the host is stopped
    bool sendMmc = false;
};

// The playback loop as the audio thread sees it. `identity` tells one
// published loop from another (the loop's address); the clip and setup
// messages stay alive for as long as the loop is handed in.
struct LoopView {
    const void* identity = nullptr;
    const ClipData* clip = nullptr;
    std::span<const MidiEvent> setup; // message i at sample offset i
};

// The position of one block.
struct BlockTiming {
    double startBeat = 0.0; // quarter notes
    double bpm = 120.0;
    double sampleRate = 44100.0;
    int32_t blockSize = 0;
    bool playing = false;
    bool looping = false;
    double loopStart = 0.0;
    double loopEnd = 0.0;
};

enum class MmcCommand : uint8_t { None, Play, Stop };

// The system-exclusive message of a MIDI Machine Control command for all
// devices (empty for None).
std::span<const uint8_t> mmcMessage(MmcCommand command) noexcept;

// What one block sends, in sending order: the MMC message at sample 0, then
// the events (setup messages first, then the block's events ordered), then
// the audition messages. Events at one sample keep this order.
struct BlockOutput {
    bool ran = false; // false for an empty block, which does nothing
    MmcCommand mmc = MmcCommand::None;
    std::span<const MidiEvent> events;
    std::span<const MidiEvent> audition;
    int32_t overflow = 0; // events of this block dropped for want of room
    BlockTiming timing;
    // For the editor's display.
    double tempo = 120.0; // the tempo used for this block
    bool hostPlaying = false;
};

class BlockEngine {
public:
    // ---- Message thread ------------------------------------------------------

    // Takes the sample rate (44100 when not above 0) and starts playback
    // afresh. Notes still sounding (from the loop or the audition slots) are
    // remembered and ended at sample 0 of the next block, together with All
    // Notes Off on their channels, so the receiving instrument is not left
    // with hanging notes. Only while the host does not call process().
    void prepare(double sampleRate) noexcept;

    // Queues an audition message for the next block; dropped when 63 wait.
    bool pushAudition(const AuditionEvent& event) noexcept { return queue_.push(event); }

    // Asks the next block to end every audition note still held (sent
    // without a note-off of its own, and none sent since), after the messages
    // queued before this call: for the editor going away.
    void requestAuditionRelease() noexcept { releaseRequested_.store(true, std::memory_order_release); }

    // ---- Audio thread --------------------------------------------------------

    // One block of n samples. The result stays valid until the next call.
    const BlockOutput& process(const LoopView& loop, const HostPosition& host,
                               const TransportSettings& settings, int32_t n) noexcept;

    // ---- Inspection ------------------------------------------------------------
    const MidiScheduler& scheduler() const noexcept { return sched_; }
    const AuditionSlots& auditionSlots() const noexcept { return slots_; }
    const AuditionQueue& auditionQueue() const noexcept { return queue_; }
    double sampleRate() const noexcept { return sampleRate_; }
    double ownClockBeat() const noexcept { return ownClockBeat_; }
    int32_t setupIndex() const noexcept { return setupIndex_; }

    static constexpr int32_t kMaxSegments = 8;

private:
    static double tempoFor(const HostPosition& host, const TransportSettings& settings) noexcept;
    void sendSetup(BlockEvents& events, int32_t n) noexcept;
    void releaseHanging(BlockEvents& events) noexcept;
    void play(BlockEvents& events, const BlockTiming& timing) noexcept;

    MidiScheduler sched_;
    std::array<MidiEvent, kBlockEventCapacity> buffer_{};
    std::array<MidiEvent, kAuditionEventCapacity> auditionBuffer_{};
    AuditionQueue queue_;
    AuditionSlots slots_;
    std::atomic<bool> releaseRequested_{false};
    bool releasing_ = false; // held audition notes are being ended (audio thread)

    const void* cachedLoop_ = nullptr;
    std::span<const MidiEvent> setup_;
    int32_t setupIndex_ = 0;
    bool wasPlaying_ = false;
    double ownClockBeat_ = 0.0;
    bool ownClockRunning_ = false;
    double sampleRate_ = 44100.0;

    // Notes that were sounding when prepare() came, ended by the next block.
    struct Hanging {
        uint8_t channel = 0; // 0-based
        uint8_t note = 0;
    };
    std::array<Hanging, kMaxPendingNotes + AuditionSlots::kSlots> hanging_{};
    int32_t hangingCount_ = 0;
    uint32_t hangingChannels_ = 0;

    BlockOutput out_;
};

} // namespace qv::engine
