/*
 * Builds a format-1 Standard MIDI File in memory. writeMidiFile makes the conductor chunk from the
 * ExportSpec, then one or more note-track chunks through buildNoteTrack and appendClipEvents,
 * which collect timed MidiEvents. buildTrackChunk sorts these events by tick and order, writes
 * delta times as variable-length quantities and closes each chunk with an end-of-track meta. Beat
 * positions pass through fileTicks, and data values are clamped to their byte ranges. The header
 * is written last in the code but placed first in the bytes, once the chunk count is known.
 */
#include "persistence/midi/MidiFileWriter.h"

#include "plugin/ClipModel.h"
#include "plugin/MusicalTime.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace qv::io {

namespace {

// Beats to file ticks: negative or NaN positions at 0, rounded to the nearest
// tick, saturating at the largest tick the writer puts in a file.
uint32_t fileTicks(double beats)
{
    const int32_t t = beatsToTicks(beats);
    // The check comes before the unsigned cast, so negative values never become huge ticks.
    if (t <= 0)
        return 0;
    return std::min(static_cast<uint32_t>(t), kMaxMidiFileTick);
}

uint8_t channelNibble(int32_t channel)
{
    // Clip channels are 1-based, while a status byte's low nibble is 0-based.
    return static_cast<uint8_t>(clampMidiChannel(channel) - 1);
}

uint8_t dataByte(int32_t value)
{
    return static_cast<uint8_t>(std::clamp(value, 0, 127));
}

void appendEvent(std::vector<MidiEvent>& events, uint32_t tick, int32_t order,
                 std::vector<uint8_t> bytes)
{
    events.push_back(MidiEvent{tick, order, std::move(bytes)});
}

std::vector<uint8_t> makeTimeSignatureMeta(int32_t numerator, int32_t denominator)
{
    // Any invalid signature falls back to 4/4. dd is the denominator's exponent, so 6/8 is written
    // as 6, 3.
    uint8_t nn = 4;
    uint8_t dd = 2;
    if (numerator >= 1 && numerator <= 255 && denominator >= 1 && denominator <= 128
        && std::has_single_bit(static_cast<uint32_t>(denominator))) {
        nn = static_cast<uint8_t>(numerator);
        dd = static_cast<uint8_t>(std::countr_zero(static_cast<uint32_t>(denominator)));
    }
    const uint8_t data[] = {nn, dd, 24, 8}; // 24 MIDI clocks a click, 8 thirty-seconds a quarter
    return makeMetaEvent(0x58, data);
}

std::vector<uint8_t> buildConductorChunk(const ExportSpec& spec)
{
    std::vector<MidiEvent> events;
    appendEvent(events, 0, kMidiOrderMeta, makeTextMeta(0x03, "Conductor"));
    // With no tempo map, one tempo is written at tick 0.
    if (spec.tempoMap.empty()) {
        appendEvent(events, 0, kMidiOrderMeta, makeTempoMeta(spec.bpm));
    } else {
        for (size_t i = 0; i < spec.tempoMap.size(); ++i) {
            const TempoPoint& p = spec.tempoMap[i];
            // The first tempo point goes at tick 0 whatever its beat.
            appendEvent(events, i == 0 ? 0 : fileTicks(p.beat), kMidiOrderMeta, makeTempoMeta(p.bpm));
        }
    }
    appendEvent(events, 0, kMidiOrderMeta, makeTimeSignatureMeta(spec.numerator, spec.denominator));
    for (const MidiMarker& m : spec.markers)
        appendEvent(events, fileTicks(m.beat), kMidiOrderMeta, makeTextMeta(0x06, m.text));
    // An end tick of 0 makes the chunk end at its last event.
    return buildTrackChunk(std::move(events), 0);
}

} // namespace

void appendBE32(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value >> 24));
    out.push_back(static_cast<uint8_t>(value >> 16));
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

void appendVarLen(std::vector<uint8_t>& out, uint32_t value)
{
    // Starts at the top 7-bit group and skips leading zero groups. 200 gives 81 48, and 0 gives
    // one 00 byte. Values up to kMaxMidiFileTick take at most four bytes.
    int shift = 28;
    while (shift > 0 && (value >> shift) == 0)
        shift -= 7;
    for (; shift > 0; shift -= 7)
        out.push_back(static_cast<uint8_t>(0x80 | ((value >> shift) & 0x7F)));
    out.push_back(static_cast<uint8_t>(value & 0x7F));
}

std::vector<uint8_t> makeMetaEvent(uint8_t type, std::span<const uint8_t> data)
{
    // A length beyond four variable-length bytes is unreadable: such data is cut.
    const size_t n = std::min<size_t>(data.size(), kMaxMidiFileTick);
    std::vector<uint8_t> out;
    // Room for FF, the type and up to four length bytes.
    out.reserve(n + 6);
    out.push_back(0xFF);
    out.push_back(type);
    appendVarLen(out, static_cast<uint32_t>(n));
    out.insert(out.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
    return out;
}

std::vector<uint8_t> makeTextMeta(uint8_t type, const std::string& text)
{
    return makeMetaEvent(
        type, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::vector<uint8_t> makeTempoMeta(double bpm)
{
    // With bpm in 20..300 the result is at most 3,000,000, which fits in three bytes; 120 bpm
    // gives 500000.
    const long us = std::lround(60'000'000.0 / clampTempo(bpm));
    const uint8_t data[] = {static_cast<uint8_t>(us >> 16), static_cast<uint8_t>(us >> 8),
                            static_cast<uint8_t>(us)};
    return makeMetaEvent(0x51, data);
}

void appendClipEvents(std::vector<MidiEvent>& events, const ClipData& clip)
{
    std::vector<NoteSpan> spans;
    spans.reserve(clip.notes.size());
    for (const NoteEvent& n : clip.notes) {
        if (n.muted)
            continue;
        NoteSpan s;
        // One tick below the limit, so that a one-tick note still fits.
        s.startTick = std::min(fileTicks(n.start), kMaxMidiFileTick - 1);
        // The end lies at least one tick after the start, so zero or negative lengths become one
        // tick. The start cap keeps start + 1 within the limit.
        s.endTick = std::max(fileTicks(n.start + n.length), s.startTick + 1);
        s.pitch = std::clamp(n.pitch, 0, 127);
        // Velocity is at least 1, because a note-on with velocity 0 would read as a note-off.
        s.velocity = std::clamp(n.velocity, 1, 127);
        s.channel = channelNibble(n.channel);
        spans.push_back(s);
    }
    // Groups each channel and pitch in start order. The sort is stable, so notes with equal starts
    // keep their clip order and the first in the clip survives.
    std::stable_sort(spans.begin(), spans.end(), [](const NoteSpan& a, const NoteSpan& b) {
        if (a.channel != b.channel)
            return a.channel < b.channel;
        if (a.pitch != b.pitch)
            return a.pitch < b.pitch;
        return a.startTick < b.startTick;
    });

    // Notes of one channel and pitch never overlap: an earlier one ends where
    // the next starts, and of several starting together only the first stays.
    for (size_t i = 0; i < spans.size(); ++i) {
        NoteSpan& a = spans[i];
        if (a.dropped)
            continue;
        for (size_t j = i + 1; j < spans.size(); ++j) {
            NoteSpan& b = spans[j];
            if (b.channel != a.channel || b.pitch != a.pitch)
                break;
            // Sorting makes the first later start the only one that matters: notes at 0 (length
            // 960) and 480 make the first end at 480.
            if (b.startTick > a.startTick) {
                a.endTick = std::min(a.endTick, b.startTick);
                break;
            }
            b.dropped = true;
        }
    }

    for (const NoteSpan& s : spans) {
        if (s.dropped)
            continue;
        const auto ch = static_cast<uint8_t>(s.channel);
        const auto pitch = static_cast<uint8_t>(s.pitch);
        appendEvent(events, s.startTick, kMidiOrderNoteOn,
                    {static_cast<uint8_t>(0x90 | ch), pitch, static_cast<uint8_t>(s.velocity)});
        // Note-off is written as status 8n with velocity 0.
        appendEvent(events, s.endTick, kMidiOrderNoteOff, {static_cast<uint8_t>(0x80 | ch), pitch, 0});
    }
    for (const BendPoint& b : clip.bends) {
        // The 14-bit value is split into a low and a high 7-bit byte: 8192 gives 00 40.
        const int32_t v = std::clamp(b.value, 0, 16383);
        appendEvent(events, fileTicks(b.time), kMidiOrderControl,
                    {static_cast<uint8_t>(0xE0 | channelNibble(b.channel)),
                     static_cast<uint8_t>(v & 0x7F), static_cast<uint8_t>(v >> 7)});
    }
    for (const CcPoint& c : clip.ccs)
        appendEvent(events, fileTicks(c.time), kMidiOrderControl,
                    {static_cast<uint8_t>(0xB0 | channelNibble(c.channel)), dataByte(c.controller),
                     dataByte(c.value)});
}

void buildNoteTrack(std::vector<std::vector<uint8_t>>& chunks, const std::string& name,
                    std::span<const ExportTrack* const> tracks)
{
    std::vector<MidiEvent> events;
    appendEvent(events, 0, kMidiOrderMeta, makeTextMeta(0x03, name));
    uint32_t endTick = 0;
    for (const ExportTrack* t : tracks) {
        const ClipData& clip = t->clip.data();
        if (t->program >= 0) {
            // The program change goes on the channel of the clip's first note, or on channel 1
            // when the clip has no notes.
            const uint8_t ch = clip.notes.empty() ? 0 : channelNibble(clip.notes.front().channel);
            appendEvent(events, 0, kMidiOrderControl,
                        {static_cast<uint8_t>(0xC0 | ch), dataByte(t->program)});
        }
        appendClipEvents(events, clip);
        // The chunk ends at the longest clip's length, or later if events run past it.
        endTick = std::max(endTick, fileTicks(clip.length));
    }
    chunks.push_back(buildTrackChunk(std::move(events), endTick));
}

std::vector<uint8_t> buildTrackChunk(std::vector<MidiEvent> events, uint32_t endTick)
{
    // At one tick, metas come first, then note-offs, controls and note-ons. A note ending where
    // the same pitch starts again is thus read off before on.
    std::stable_sort(events.begin(), events.end(), [](const MidiEvent& a, const MidiEvent& b) {
        if (a.tick != b.tick)
            return a.tick < b.tick;
        return a.order < b.order;
    });
    std::vector<uint8_t> body;
    uint32_t last = 0;
    for (const MidiEvent& e : events) {
        // The events are sorted, so e.tick is never below last and the delta cannot wrap.
        appendVarLen(body, e.tick - last);
        body.insert(body.end(), e.bytes.begin(), e.bytes.end());
        last = e.tick;
    }
    // When endTick lies before the last event, the end-of-track delta is 0.
    appendVarLen(body, std::max(endTick, last) - last);
    body.insert(body.end(), {0xFF, 0x2F, 0x00});

    std::vector<uint8_t> chunk{'M', 'T', 'r', 'k'};
    chunk.reserve(body.size() + 8);
    appendBE32(chunk, static_cast<uint32_t>(body.size()));
    chunk.insert(chunk.end(), body.begin(), body.end());
    return chunk;
}

std::vector<uint8_t> writeMidiFile(const std::vector<ExportTrack>& tracks, const ExportSpec& spec)
{
    std::vector<std::vector<uint8_t>> chunks;
    chunks.push_back(buildConductorChunk(spec));

    // With no tracks, only the conductor chunk is written.
    if (spec.singleTrack) {
        if (!tracks.empty()) {
            std::vector<const ExportTrack*> all;
            all.reserve(tracks.size());
            for (const ExportTrack& t : tracks)
                all.push_back(&t);
            buildNoteTrack(chunks, spec.name, all);
        }
    } else {
        // Tracks past what the header's 16-bit count can announce are left out.
        const size_t count = std::min(tracks.size(), kMaxNoteTrackChunks);
        for (size_t i = 0; i < count; ++i) {
            const ExportTrack* one[] = {&tracks[i]};
            buildNoteTrack(chunks, tracks[i].name.empty() ? std::string("Track") : tracks[i].name, one);
        }
    }

    // "MThd", header length 6, format 1.
    std::vector<uint8_t> out{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
    // The chunk count is big-endian; at most 1 + kMaxNoteTrackChunks = 0xFFFF, so it fits in 16
    // bits.
    out.push_back(static_cast<uint8_t>(chunks.size() >> 8));
    out.push_back(static_cast<uint8_t>(chunks.size()));
    out.push_back(static_cast<uint8_t>(kMidiFileTicksPerQuarter >> 8));
    out.push_back(static_cast<uint8_t>(kMidiFileTicksPerQuarter));
    size_t total = out.size();
    for (const auto& c : chunks)
        total += c.size();
    // One reservation for the header and all chunks avoids regrowing while they are appended.
    out.reserve(total);
    for (const auto& c : chunks)
        out.insert(out.end(), c.begin(), c.end());
    return out;
}

} // namespace qv::io
