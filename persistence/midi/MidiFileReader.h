#pragma once
// Standard MIDI File reader: the bytes of a format 0, 1 or 2 file with a
// ticks-per-quarter-note division into per-track notes, pitch-bend points,
// controller points and program numbers in beats, plus the file's first tempo,
// first time signature and all markers. Lenient where that costs nothing
// (running status, unknown metas, system-exclusive data, events after the end
// of track), strict about structure: files come from anywhere, so anything
// malformed rejects the whole file rather than being misread.

#include "persistence/midi/MidiMarker.h"
#include "plugin/ClipModel.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qv::io {

struct MidiTrack {
    std::string name;              // the chunk's last track-name meta
    std::vector<NoteEvent> notes;  // sorted by start, then pitch, then channel
    std::vector<BendPoint> bends;  // in file order
    std::vector<CcPoint> ccs;      // in file order
    std::vector<int32_t> programs; // program changes in file order
    double lengthBeats = 0.0;      // position of the end-of-track meta

    bool operator==(const MidiTrack&) const = default;
};

struct MidiFileData {
    uint32_t format = 0;          // 0..2
    uint32_t ticksPerQuarter = 0; // 1..32767
    std::vector<MidiTrack> tracks;
    double tempoBpm = 0.0;        // first valid tempo meta; 0 when none
    int32_t numerator = 0;        // first time signature; 0 when none
    int32_t denominator = 0;
    std::vector<MidiMarker> markers; // every track's markers, in file order

    bool operator==(const MidiFileData&) const = default;
};

// A cursor over the file with a sticky error flag: reading past the end gives
// 0 and sets the flag, and later reads go on returning values.
class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> data) : data_(data) {}

    uint8_t readByte();
    // A data byte of a channel message: one with bit 7 set is an error.
    uint8_t readDataByte();
    uint16_t readBE16();
    uint32_t readBE32();
    // At most four bytes; a fourth byte with bit 7 set is an error.
    uint32_t readVarLen();
    // Reads four bytes; an error when they are not the tag.
    void expectTag(const char (&tag)[5]);
    // Skips n bytes; an error when fewer remain.
    void skip(size_t n);
    void stepBack() { if (pos_ > 0) --pos_; }

    bool failed() const { return failed_; }
    size_t position() const { return pos_; }
    size_t remaining() const { return data_.size() - pos_; }
    std::span<const uint8_t> bytesAt(size_t pos, size_t n) const { return data_.subspan(pos, n); }

private:
    std::span<const uint8_t> data_;
    size_t pos_ = 0;
    bool failed_ = false;
};

// The started, not yet ended notes of one track chunk, oldest first per
// channel and note number.
class PendingNotes {
public:
    PendingNotes(uint32_t ticksPerQuarter, std::vector<NoteEvent>& out)
        : ticksPerQuarter_(ticksPerQuarter), out_(out)
    {
    }

    void start(int32_t channel, int32_t note, uint64_t tick, int32_t velocity);
    // Ends the oldest pending note of that channel and note number at the tick;
    // nothing when none is pending.
    void close(int32_t channel, int32_t note, uint64_t tick);
    // Ends every pending note at the tick: by channel, then note number, oldest first.
    void closeAll(uint64_t tick);

private:
    struct Start {
        uint64_t tick = 0;
        int32_t velocity = 0;
    };
    uint32_t ticksPerQuarter_;
    std::vector<NoteEvent>& out_;
    std::map<int32_t, std::deque<Start>> pending_; // key: channel * 128 + note
};

double ticksToBeats(uint32_t ticksPerQuarter, uint64_t tick);

// The file's content, or nothing when the file is malformed.
std::optional<MidiFileData> readMidiFile(std::span<const uint8_t> bytes);

} // namespace qv::io
