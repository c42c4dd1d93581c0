#pragma once
// The audio thread's playback of the merged loop: turns one stretch of the host
// timeline at a time into timed MIDI events, keeps every sounding note until
// its note-off has gone out (across blocks, loop cycles and transport changes)
// and remembers which channels need a reset at stop. Fixed-size stores only:
// after construction nothing here allocates, locks or throws.

#include "plugin/MidiEvent.h"

#include <array>
#include <cstdint>

namespace qv {
struct ClipData;
}

namespace qv::engine {

inline constexpr int32_t kMaxPendingNotes = 512;

// One sounding note.
struct PendingNoteOff {
    double end = 0.0; // absolute position in quarter notes
    uint8_t channel = 0; // 0-based
    uint8_t note = 0;
};

// Constant tempo of one block.
struct TempoMap {
    double bpm = 120.0;
    double sampleRate = 44100.0;

    // Samples from position a to position b (quarter notes); 0 unless b > a.
    double samplesBetween(double a, double b) const noexcept;
};

// One stretch of a block with continuous musical time.
struct BlockSegment {
    TempoMap tempo;
    double start = 0.0; // quarter notes
    double end = 0.0;
    double sampleBase = 0.0; // samples of the block before this segment
    int32_t blockSize = 0;

    // Sample offset of position x: rounded half away from zero and kept
    // inside the block.
    int32_t offsetOf(double x) const noexcept;
};

class SchedulerRun;

struct MidiScheduler {
    // The merged clip of the current playback loop; not owned. Whoever sets it
    // keeps the data alive while the audio thread may read it.
    const ClipData* clip = nullptr;
    // The sounding notes, kept as a binary min-heap by end: pending[0] ends
    // first. Read it as an unordered list; only the scheduler changes it.
    std::array<PendingNoteOff, kMaxPendingNotes> pending{};
    int32_t pendingCount = 0;
    int32_t droppedNotes = 0; // notes not started because every slot was taken
    bool wasPlaying = false;
    double expectedBeat = 0.0; // where the next block starts when the transport runs on
    uint32_t noteChannelMask = 0; // bit c: a note-on went out on channel c since the last reset
    uint32_t bendChannelMask = 0; // bit c: a pitch bend was due on channel c since the last reset

    // Plays the clip's notes, bends and controllers that fall into the
    // segment, then releases the notes that ended inside it. The loop repeats
    // from position 0; nothing plays at negative positions.
    void renderSegment(BlockEvents& events, const BlockSegment& segment) noexcept;

    // Note-offs for the notes that end before x (at or before x when
    // inclusive); a note that ended before the segment goes out at its start.
    void flushNoteOffs(BlockEvents& events, const BlockSegment& segment, double x,
                       bool inclusive) noexcept;

    // Note-offs for every sounding note at one offset; with reset also All
    // Notes Off and a centred bend on the channels used since the last reset.
    void releaseAll(BlockEvents& events, int32_t offset, bool reset) noexcept;

    // Forgets the sounding notes, the was-playing flag and the channel masks
    // without sending anything.
    void reset() noexcept;

private:
    friend class SchedulerRun;

    // What the scheduler knows of one channel and pitch, so that a note-on
    // finds its sounding note without searching: 1 + its slot in pending (0
    // while the pitch is silent), and 1 + the index in the block's event list
    // of its latest note-on (stale from earlier blocks; checked against the
    // list before use).
    struct Voice {
        uint16_t slot = 0;
        uint16_t noteOn = 0;
    };
    static constexpr int32_t kVoices = 16 * 128;
    std::array<Voice, kVoices> voices_{};
};

} // namespace qv::engine
