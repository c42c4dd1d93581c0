/*
 * Parses a Standard MIDI File from a byte span. readMidiFile checks the header and calls
 * readTrackChunk once per announced track. Each track is walked through one ByteReader, whose
 * sticky failed flag is checked after groups of reads rather than after each byte. PendingNotes
 * pairs note-ons with note-offs into NoteEvents in beats, and notes still open at the chunk end
 * are closed there. Tempo, time signature and markers go to file-level fields, other events to the
 * current MidiTrack, and any structural error empties the whole result.
 */
#include "persistence/midi/MidiFileReader.h"

#include <algorithm>

namespace qv::io {

uint8_t ByteReader::readByte()
{
    // The position stays at the end, so every later read also fails and returns 0.
    if (pos_ >= data_.size()) {
        failed_ = true;
        return 0;
    }
    return data_[pos_++];
}

uint8_t ByteReader::readDataByte()
{
    const uint8_t b = readByte();
    // A byte of 0x80 or above would be a status byte, so the message was cut short.
    if (b >= 0x80)
        failed_ = true;
    return b;
}

uint16_t ByteReader::readBE16()
{
    const uint8_t hi = readByte();
    const uint8_t lo = readByte();
    return static_cast<uint16_t>(hi << 8 | lo);
}

uint32_t ByteReader::readBE32()
{
    const uint32_t hi = readBE16();
    // hi is read in its own statement, so the high half always comes first.
    return hi << 16 | readBE16();
}

uint32_t ByteReader::readVarLen()
{
    uint32_t value = 0;
    // E.g. 81 00 gives 128. Past the end readByte returns 0, whose clear bit 7 ends the loop with
    // failed_ already set.
    for (int i = 0; i < 4; ++i) {
        const uint8_t b = readByte();
        value = value << 7 | (b & 0x7F);
        if ((b & 0x80) == 0)
            return value;
    }
    // The fourth byte still had bit 7 set.
    failed_ = true;
    return value;
}

void ByteReader::expectTag(const char (&tag)[5])
{
    bool same = true;
    for (int i = 0; i < 4; ++i)
        same = readByte() == static_cast<uint8_t>(tag[i]) && same;
    if (!same)
        failed_ = true;
}

void ByteReader::skip(size_t n)
{
    // Comparing with remaining() instead of computing pos_ + n cannot overflow for a huge n.
    if (n > remaining()) {
        pos_ = data_.size();
        failed_ = true;
        return;
    }
    pos_ += n;
}

double ticksToBeats(uint32_t ticksPerQuarter, uint64_t tick)
{
    // E.g. tick 1440 at 960 ticks per quarter is 1.5 beats. readMidiFile rejects division 0, so
    // the divisor is never zero here.
    return static_cast<double>(tick) / static_cast<double>(ticksPerQuarter);
}

void PendingNotes::start(int32_t channel, int32_t note, uint64_t tick, int32_t velocity)
{
    // Channel 0..15 and note 0..127 make every key distinct.
    pending_[channel * 128 + note].push_back(Start{tick, velocity});
}

void PendingNotes::close(int32_t channel, int32_t note, uint64_t tick)
{
    const auto it = pending_.find(channel * 128 + note);
    // A note-off with no matching note-on is ignored.
    if (it == pending_.end())
        return;
    // First in, first out: note-ons at 0 and 480 followed by one off at 960 end the note started
    // at 0.
    const Start s = it->second.front();
    it->second.pop_front();
    if (it->second.empty())
        pending_.erase(it);

    NoteEvent n;
    n.start = ticksToBeats(ticksPerQuarter_, s.tick);
    // Ticks only grow within a chunk, so this never wraps; an on and an off at the same tick give
    // length 0.
    n.length = ticksToBeats(ticksPerQuarter_, tick - s.tick);
    n.pitch = note;
    n.velocity = s.velocity;
    // Stored 1-based.
    n.channel = channel + 1;
    out_.push_back(n);
}

void PendingNotes::closeAll(uint64_t tick)
{
    // Each close removes one start and erases emptied entries, so the loop ends. The map's lowest
    // key gives the order by channel, then note.
    while (!pending_.empty()) {
        const int32_t key = pending_.begin()->first;
        close(key / 128, key % 128, tick);
    }
}

namespace {

// True when n more bytes lie inside the chunk (the cursor may already have
// run past its end while reading the length).
bool fitsInChunk(const ByteReader& in, size_t chunkEnd, uint32_t n)
{
    // The position is compared first, so the unsigned subtraction cannot wrap.
    return in.position() <= chunkEnd && n <= chunkEnd - in.position();
}

// Reads one track chunk into the file data; false when it is malformed.
bool readTrackChunk(ByteReader& in, MidiFileData& file)
{
    in.expectTag("MTrk");
    const uint32_t length = in.readBE32();
    // The length is checked against the bytes left, so chunkEnd never lies past the data.
    if (in.failed() || length > in.remaining())
        return false;
    const size_t chunkEnd = in.position() + length;
    const uint32_t tpq = file.ticksPerQuarter;

    MidiTrack track;
    PendingNotes pending(tpq, track.notes);
    uint64_t tick = 0;
    uint8_t runningStatus = 0; // 0: none yet
    bool endSeen = false;

    while (in.position() < chunkEnd) {
        // Channel messages do not check the flag themselves; a failure from the previous event is
        // caught here.
        if (in.failed())
            return false;
        tick += in.readVarLen();
        uint8_t status = in.readByte();
        if (in.failed())
            return false;

        if (status == 0xFF) {
            const uint8_t type = in.readByte();
            const uint32_t n = in.readVarLen();
            // Only after this check is bytesAt sure to stay inside the data.
            if (in.failed() || !fitsInChunk(in, chunkEnd, n))
                return false;
            const auto data = in.bytesAt(in.position(), n);
            in.skip(n);
            switch (type) {
            case 0x03:
                // A later track-name meta overwrites an earlier one.
                track.name.assign(data.begin(), data.end());
                break;
            case 0x06:
                file.markers.push_back(MidiMarker{ticksToBeats(tpq, tick), std::string(data.begin(), data.end())});
                break;
            case 0x2F:
                endSeen = true;
                // Events after the end meta are still read; lengthBeats holds the last end meta's
                // position.
                track.lengthBeats = ticksToBeats(tpq, tick);
                break;
            case 0x51:
                // A tempo of zero microseconds would divide by zero: skipped like
                // a tempo meta of the wrong length.
                if (n == 3 && file.tempoBpm == 0.0) {
                    // Three big-endian bytes of microseconds per quarter, e.g. 07 A1 20 = 500000,
                    // giving 120 bpm.
                    const uint32_t us = uint32_t(data[0]) << 16 | uint32_t(data[1]) << 8 | data[2];
                    if (us != 0)
                        file.tempoBpm = 60'000'000.0 / us;
                }
                break;
            case 0x58:
                if (n >= 2 && file.numerator == 0) {
                    file.numerator = data[0];
                    // The byte is a power-of-two exponent, e.g. 3 gives 8; the cap at 15 keeps the
                    // shift within an int.
                    file.denominator = 1 << std::min<int>(data[1], 15);
                }
                break;
            default:
                break;
            }
            continue;
        }
        // Only the length of system-exclusive data is read; its bytes are skipped.
        if (status == 0xF0 || status == 0xF7) {
            const uint32_t n = in.readVarLen();
            if (in.failed() || !fitsInChunk(in, chunkEnd, n))
                return false;
            in.skip(n);
            continue;
        }
        // A data byte in status position reuses the last channel status. The cursor steps back so
        // that the byte is read again as the first data byte.
        if (status < 0x80) {
            if (runningStatus == 0)
                return false;
            in.stepBack();
            status = runningStatus;
        } else {
            // Only channel status bytes set this; meta and system-exclusive events leave it
            // unchanged.
            runningStatus = status;
        }

        const int32_t channel = status & 0x0F;
        switch (status >> 4) {
        case 0x8: {
            const uint8_t note = in.readDataByte();
            in.readDataByte();
            // The release velocity is read and discarded.
            if (!in.failed())
                pending.close(channel, note, tick);
            break;
        }
        case 0x9: {
            const uint8_t note = in.readDataByte();
            const uint8_t velocity = in.readDataByte();
            if (in.failed())
                break;
            // A note-on with velocity 0 counts as a note-off.
            if (velocity == 0)
                pending.close(channel, note, tick);
            else
                pending.start(channel, note, tick, velocity);
            break;
        }
        case 0xA:
            in.readDataByte();
            in.readDataByte();
            break;
        case 0xB: {
            const uint8_t number = in.readDataByte();
            const uint8_t value = in.readDataByte();
            // This is pushed without a flag check; the next loop pass or the final check rejects
            // the chunk if a read failed.
            track.ccs.push_back(CcPoint{ticksToBeats(tpq, tick), number, value, channel + 1});
            break;
        }
        case 0xC:
            track.programs.push_back(in.readDataByte());
            break;
        case 0xD:
            in.readDataByte();
            break;
        case 0xE: {
            const uint8_t lo = in.readDataByte();
            const uint8_t hi = in.readDataByte();
            // A 14-bit value: lo 0 and hi 64 give 8192.
            track.bends.push_back(BendPoint{ticksToBeats(tpq, tick), lo + hi * 128, channel + 1});
            break;
        }
        // Channel statuses 8..E are all handled above, so only system statuses other than F0, F7
        // and FF land here.
        default: // F1..F6, F8..FE
            return false;
        }
    }
    // The events must end exactly at the chunk's end, and an end-of-track meta must have been
    // seen.
    if (in.failed() || in.position() != chunkEnd || !endSeen)
        return false;

    pending.closeAll(tick);
    // Notes come out in note-off order, so they are sorted afterwards.
    sortClipNotes(track.notes);
    file.tracks.push_back(std::move(track));
    return true;
}

} // namespace

std::optional<MidiFileData> readMidiFile(std::span<const uint8_t> bytes)
{
    ByteReader in(bytes);
    in.expectTag("MThd");
    const uint32_t headerLength = in.readBE32();
    // Only a header length of exactly 6 is accepted.
    if (headerLength != 6)
        return std::nullopt;
    const uint16_t format = in.readBE16();
    const uint16_t trackCount = in.readBE16();
    const uint16_t division = in.readBE16();
    // Bit 15 set marks an SMPTE time division, which is rejected along with format numbers above
    // 2.
    if (in.failed() || division == 0 || (division & 0x8000) != 0 || format > 2)
        return std::nullopt;

    MidiFileData file;
    file.format = format;
    file.ticksPerQuarter = division;
    // Each track chunk must begin with "MTrk", and bytes after the announced tracks are ignored.
    for (uint32_t i = 0; i < trackCount; ++i)
        if (!readTrackChunk(in, file))
            return std::nullopt;
    return file;
}

} // namespace qv::io
