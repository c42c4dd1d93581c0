#pragma once
// Standard MIDI File writer: layer clips to the bytes of a format-1 file at 960
// ticks per quarter note, with a conductor track ("Conductor": tempo, time
// signature, markers) followed by one note track per exported clip, or one
// merged note track. Builds bytes in memory only; writing them out is the
// caller's business. It never fails: every value is clamped into what the file
// format can hold, and the result is always a complete file.
//
// Not to be confused with qv::engine::MidiEvent, the audio thread's fixed-size
// block event: the records here own their bytes and live on the message thread.

#include "persistence/midi/MidiMarker.h"
#include "plugin/ClipModel.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qv::io {

inline constexpr uint16_t kMidiFileTicksPerQuarter = 960;
// The largest tick the writer puts in a file: the largest delta time a
// variable-length quantity of four bytes can carry, so that every delta of a
// written track stays readable. Later positions saturate here.
inline constexpr uint32_t kMaxMidiFileTick = 0x0FFFFFFF;
// The header counts tracks in 16 bits: the conductor plus at most this many note tracks.
inline constexpr size_t kMaxNoteTrackChunks = 0xFFFF - 1;

struct ExportTrack {
    std::string name; // written as it stands; empty is written "Track" in per-track mode
    Clip clip;
    int32_t program = -1; // program change at tick 0 when >= 0 (above 127 written as 127)
};

struct TempoPoint {
    double beat = 0.0;
    double bpm = 120.0;
};

struct ExportSpec {
    double bpm = 120.0;                 // used when tempoMap is empty
    std::vector<TempoPoint> tempoMap;   // written in this order, the first at tick 0
    int32_t numerator = 4;
    int32_t denominator = 4;
    std::vector<MidiMarker> markers;
    bool singleTrack = false;           // all tracks merged into one note track
    std::string name;                   // the merged track's name
};

// Order of events at one tick.
inline constexpr int32_t kMidiOrderMeta = 0;
inline constexpr int32_t kMidiOrderNoteOff = 1;
inline constexpr int32_t kMidiOrderControl = 2; // program change, pitch bend, controller
inline constexpr int32_t kMidiOrderNoteOn = 3;

// One timed event of a track being assembled: the complete event without its
// delta time, status byte included.
struct MidiEvent {
    uint32_t tick = 0;
    int32_t order = kMidiOrderMeta;
    std::vector<uint8_t> bytes;

    bool operator==(const MidiEvent&) const = default;
};

// One note while a clip's events are built.
struct NoteSpan {
    uint32_t startTick = 0;
    uint32_t endTick = 0;
    int32_t pitch = 0;
    int32_t velocity = 0;
    int32_t channel = 0; // 0..15
    bool dropped = false;
};

std::vector<uint8_t> writeMidiFile(const std::vector<ExportTrack>& tracks, const ExportSpec& spec);

void appendBE32(std::vector<uint8_t>& out, uint32_t value);
// Seven bits a byte, most significant group first, bit 7 set on all but the last.
void appendVarLen(std::vector<uint8_t>& out, uint32_t value);

// FF, type, data length, data.
std::vector<uint8_t> makeMetaEvent(uint8_t type, std::span<const uint8_t> data);
// A meta event holding the text's bytes (03 track name, 06 marker).
std::vector<uint8_t> makeTextMeta(uint8_t type, const std::string& text);
// FF 51 03 and the microseconds per quarter note; non-finite bpm is 120, then clamped to 20..300.
std::vector<uint8_t> makeTempoMeta(double bpm);

// The clip's unmuted notes (same channel and pitch never overlapping), bend
// points and controller points.
void appendClipEvents(std::vector<MidiEvent>& events, const ClipData& clip);
// Appends one complete note-track chunk holding the tracks' events in order.
void buildNoteTrack(std::vector<std::vector<uint8_t>>& chunks, const std::string& name,
                    std::span<const ExportTrack* const> tracks);
// The "MTrk" chunk of the events, sorted by tick and order; the end of track
// lies at endTick or at the last event, whichever is later.
std::vector<uint8_t> buildTrackChunk(std::vector<MidiEvent> events, uint32_t endTick);

} // namespace qv::io
