/*
 * Tests readMidiFile on Standard MIDI File bytes, either made by writeMidiFile or built by hand
 * from a header, track chunks and event bytes. The helpers build the 14-byte MThd header, wrap a
 * body in an MTrk chunk, and join bodies into a file whose header announces one track per body.
 * The cases cover round trips of notes, bends, controllers, programs, markers, tempo and time
 * signature, and the pairing of note-ons with note-offs. They also cover unusual data the reader
 * accepts and malformed files it rejects. ByteReader and ticksToBeats are checked on their own at
 * the end.
 */
#include "persistence/midi/MidiFileReader.h"

#include "persistence/midi/MidiFileWriter.h"

#include "MidiTestSupport.h"
#include "tests/support/NoteFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv::io {
namespace {

using test::Bytes;
using test::note;

// The tag and a body length of 6, then format, track count and division, each as a big-endian
// 16-bit value.
Bytes header(uint16_t format, uint16_t tracks, uint16_t division)
{
    return {'M', 'T', 'h', 'd', 0, 0, 0, 6, uint8_t(format >> 8), uint8_t(format),
            uint8_t(tracks >> 8), uint8_t(tracks), uint8_t(division >> 8), uint8_t(division)};
}

// Puts the MTrk tag and the body's byte count in front of the body.
Bytes chunk(const Bytes& body)
{
    Bytes out{'M', 'T', 'r', 'k'};
    appendBE32(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// A file of these track bodies; the header announces as many tracks.
Bytes smf(std::vector<Bytes> bodies, uint16_t division = 96, uint16_t format = 1)
{
    Bytes out = header(format, uint16_t(bodies.size()), division);
    for (const Bytes& b : bodies) {
        const Bytes c = chunk(b);
        out.insert(out.end(), c.begin(), c.end());
    }
    return out;
}

// Delta 0, then the end-of-track meta FF 2F with length 0. A hand-built track without it is
// rejected.
const Bytes kEnd{0x00, 0xFF, 0x2F, 0x00};

// Concatenates byte lists so bodies can be written as a + b.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

NoteEvent readNote(double start, double length, int pitch, int channel, int velocity)
{
    return note(start, length, pitch, channel, velocity);
}

TEST(MidiFileReader, ReadsBackWhatTheWriterWrote)
{
    const std::vector<ExportTrack> tracks = {
        {"Bass", test::clipWith({note(0.0, 1.5, 36, 3, 100), note(2.0, 0.25, 43, 3, 90)},
                                {{1.0, 12000, 3}, {1.5, 8192, 3}}, {}, 8.0), 33},
        {"Chords", test::clipWith({note(0.0, 4.0, 60, 1, 80), note(0.0, 4.0, 64, 1, 80), note(4.0, 4.0, 65, 1, 81)},
                                  {}, {{0.0, 64, 127, 1}, {6.0, 64, 0, 1}}, 8.0), -1},
    };
    ExportSpec spec;
    spec.bpm = 100.0;
    spec.numerator = 6;
    spec.denominator = 8;
    spec.markers = {{0.0, "A"}, {4.5, "B"}};
    // The bytes the writer produced go straight back through the reader.
    const auto file = readMidiFile(writeMidiFile(tracks, spec));
    ASSERT_TRUE(file);

    EXPECT_EQ(file->format, 1u);
    EXPECT_EQ(file->ticksPerQuarter, 960u);
    EXPECT_DOUBLE_EQ(file->tempoBpm, 100.0);
    EXPECT_EQ(file->numerator, 6);
    EXPECT_EQ(file->denominator, 8);
    EXPECT_EQ(file->markers, (std::vector<MidiMarker>{{0.0, "A"}, {4.5, "B"}}));
    ASSERT_EQ(file->tracks.size(), 3u);

    // The reader finds one more track than was exported, and it comes first. Its length of 4.5
    // beats equals the last marker's time.
    const MidiTrack& conductor = file->tracks[0];
    EXPECT_EQ(conductor.name, "Conductor");
    EXPECT_TRUE(conductor.notes.empty());
    EXPECT_EQ(conductor.lengthBeats, 4.5);

    for (size_t i = 0; i < tracks.size(); ++i) {
        const MidiTrack& t = file->tracks[i + 1];
        const ClipData& c = tracks[i].clip.data();
        EXPECT_EQ(t.name, tracks[i].name);
        EXPECT_EQ(t.notes, c.notes);
        EXPECT_EQ(t.bends, c.bends);
        EXPECT_EQ(t.ccs, c.ccs);
        EXPECT_EQ(t.lengthBeats, c.length);
    }
    // Program 33 on the first track comes back as one program change. The second track's -1 gives
    // none.
    EXPECT_EQ(file->tracks[1].programs, (std::vector<int32_t>{33}));
    EXPECT_TRUE(file->tracks[2].programs.empty());
}

TEST(MidiFileReader, NotePairing)
{
    struct Case {
        const char* what;
        Bytes body;
        std::vector<NoteEvent> notes;
    };
    // The default division is 96 ticks per quarter, so a delta of 0x60 is one beat and 0x30 half a
    // beat. A status byte's low nibble is the channel, read back one-based: 0x93 is channel 4 and
    // 0x9F channel 16. In the first-in, first-out case, note-ons at beats 0 and 1 meet offs at
    // beats 2 and 3, so both notes are 2 beats long.
    const Case cases[] = {
        {"running status across a tempo meta",
         {0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x30, 0x3C, 0x00},
         {readNote(0.0, 0.5, 60, 1, 100)}},
        {"velocity 0 ends a note like a note-off",
         {0x00, 0x93, 0x40, 0x50, 0x60, 0x93, 0x40, 0x00},
         {readNote(0.0, 1.0, 64, 4, 80)}},
        {"two note-ons then two note-offs pair first in, first out",
         {0x00, 0x90, 0x3C, 0x64, 0x60, 0x3C, 0x50, 0x60, 0x80, 0x3C, 0x7F, 0x60, 0x90, 0x3C, 0x00},
         {readNote(0.0, 2.0, 60, 1, 100), readNote(1.0, 2.0, 60, 1, 80)}},
        {"a note-off with nothing pending is ignored",
         {0x00, 0x80, 0x3C, 0x00, 0x00, 0x91, 0x3C, 0x10, 0x30, 0x81, 0x3C, 0x00, 0x00, 0x80, 0x3C, 0x00},
         {readNote(0.0, 0.5, 60, 2, 16)}},
        {"note-on and note-off at one tick give length 0",
         {0x60, 0x9F, 0x24, 0x7F, 0x00, 0x8F, 0x24, 0x00},
         {readNote(1.0, 0.0, 36, 16, 127)}},
        {"other keys and channels are never closed",
         {0x00, 0x90, 0x3C, 0x64, 0x00, 0x91, 0x3C, 0x64, 0x00, 0x90, 0x3D, 0x64, 0x60, 0x81, 0x3C, 0x00,
          0x60, 0x80, 0x3D, 0x00, 0x00, 0x80, 0x3C, 0x00},
         {readNote(0.0, 2.0, 60, 1, 100), readNote(0.0, 1.0, 60, 2, 100), readNote(0.0, 2.0, 61, 1, 100)}},
    };
    for (const Case& c : cases) {
        // Each body becomes the only track of a format-1 file and is closed by kEnd.
        const auto file = readMidiFile(smf({c.body + kEnd}));
        ASSERT_TRUE(file) << c.what;
        EXPECT_EQ(file->tracks[0].notes, c.notes) << c.what;
    }
}

TEST(MidiFileReader, PendingNotesEndAtTheLastEvent)
{
    // The end-of-track meta lies mid-chunk: the events after it are still read,
    // the length is the meta's time, and notes still pending end at the last event.
    const Bytes body{0x00, 0x95, 0x30, 0x40, 0x00, 0x95, 0x2E, 0x41, 0x60, 0xFF, 0x2F, 0x00,
                     0x60, 0xB5, 0x07, 0x64, 0x30, 0xE5, 0x00, 0x40, 0x00, 0xFF, 0x03, 0x01, 'x'};
    const auto file = readMidiFile(smf({body}));
    ASSERT_TRUE(file);
    const MidiTrack& t = file->tracks[0];
    // The length is the end-of-track time: one delta of 0x60 at 96 ticks per quarter, which is 1
    // beat.
    EXPECT_EQ(t.lengthBeats, 1.0);
    EXPECT_EQ(t.name, "x");
    // Both notes stay open until the final name meta at 2.5 beats, which comes after the
    // controller at 2.0 and the bend at 2.5.
    EXPECT_EQ(t.notes, (std::vector<NoteEvent>{readNote(0.0, 2.5, 46, 6, 65), readNote(0.0, 2.5, 48, 6, 64)}));
    EXPECT_EQ(t.ccs, (std::vector<CcPoint>{{2.0, 7, 100, 6}}));
    // The bend bytes 00 40 are LSB 0 and MSB 64, giving 64 × 128 = 8192.
    EXPECT_EQ(t.bends, (std::vector<BendPoint>{{2.5, 8192, 6}}));
}

TEST(MidiFileReader, FileWideTempoAndTimeSignature)
{
    const Bytes zeroTempo{0x00, 0xFF, 0x51, 0x03, 0x00, 0x00, 0x00};
    const Bytes longTempo{0x00, 0xFF, 0x51, 0x04, 0x07, 0xA1, 0x20, 0x00};
    // Tempo metas hold microseconds per quarter note. 0x0927C0 is 600000, which gives 60e6 /
    // 600000 = 100 bpm, and 0x07A120 is 500000, which gives 120.
    const Bytes tempo100{0x00, 0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0};
    const Bytes tempo120{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
    // A signature meta holds the numerator and the denominator as a power of two, so 07 03 is 7/8.
    // The two trailing bytes are optional: sig3_4 has only the first two.
    const Bytes sigZero{0x00, 0xFF, 0x58, 0x04, 0x00, 0x02, 0x18, 0x08};
    const Bytes sig7_8{0x00, 0xFF, 0x58, 0x04, 0x07, 0x03, 0x18, 0x08};
    const Bytes sig3_4{0x00, 0xFF, 0x58, 0x02, 0x03, 0x02};
    // Power 0x14 is 20. It is capped at 15, so the denominator is 2^15 = 32768.
    const Bytes sigHuge{0x00, 0xFF, 0x58, 0x04, 0x05, 0x14, 0x18, 0x08};
    const Bytes sigShort{0x00, 0xFF, 0x58, 0x01, 0x02};
    struct Case {
        const char* what;
        std::vector<Bytes> bodies;
        double bpm;
        int32_t num, den;
    };
    // Without a usable meta the result is 0.0 bpm and a 0/0 signature. When a case has several
    // bodies, each is its own track, so the first usable value across all tracks wins.
    const Case cases[] = {
        {"none", {kEnd}, 0.0, 0, 0},
        {"only the first tempo counts", {tempo100 + tempo120 + kEnd}, 100.0, 0, 0},
        {"a tempo of length 4 is ignored", {longTempo + tempo120 + tempo100 + kEnd}, 120.0, 0, 0},
        {"a zero tempo is skipped", {zeroTempo + kEnd, tempo100 + kEnd}, 100.0, 0, 0},
        {"first signature counts", {sig7_8 + sig3_4 + kEnd}, 0.0, 7, 8},
        {"a zero numerator lets a later one in", {sigZero + kEnd, sig3_4 + kEnd}, 0.0, 3, 4},
        {"a signature shorter than 2 bytes is ignored", {sigShort + sig7_8 + kEnd}, 0.0, 7, 8},
        {"denominator power capped at 15", {sigHuge + kEnd}, 0.0, 5, 32768},
    };
    for (const Case& c : cases) {
        const auto file = readMidiFile(smf(c.bodies));
        ASSERT_TRUE(file) << c.what;
        EXPECT_EQ(file->tempoBpm, c.bpm) << c.what;
        // A zero tempo must never turn into an infinite bpm.
        EXPECT_TRUE(std::isfinite(file->tempoBpm)) << c.what;
        EXPECT_EQ(file->numerator, c.num) << c.what;
        EXPECT_EQ(file->denominator, c.den) << c.what;
    }
}

TEST(MidiFileReader, LenientParts)
{
    // Unknown metas, system-exclusive data of both kinds, pressure messages and
    // the last of two names; markers from every track in file order.
    const Bytes one{0x00, 0xFF, 0x03, 0x01, 'a', 0x00, 0xFF, 0x7F, 0x02, 0x01, 0x02, 0x00, 0xF0, 0x03, 0x7E,
                    0x01, 0xF7, 0x00, 0xF7, 0x01, 0xF8, 0x00, 0xA0, 0x3C, 0x10, 0x00, 0xD0, 0x20,
                    0x60, 0xFF, 0x06, 0x02, 'm', '1', 0x00, 0xFF, 0x03, 0x01, 'b', 0x00, 0xC4, 0x05, 0x00, 0x07};
    const Bytes two{0x30, 0xFF, 0x06, 0x00};
    Bytes file = smf({one + kEnd, two + kEnd}, 96, 2);
    file.insert(file.end(), {0xDE, 0xAD}); // bytes after the last announced track are ignored
    const auto data = readMidiFile(file);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->format, 2u);
    EXPECT_EQ(data->tracks[0].name, "b");
    // The second program comes from running status: delta 00, then data byte 07, reusing C4.
    EXPECT_EQ(data->tracks[0].programs, (std::vector<int32_t>{5, 7}));
    // Markers stay in file order, so track one's marker at 1 beat comes before track two's at 0.5.
    // A zero-length marker gives empty text.
    EXPECT_EQ(data->markers, (std::vector<MidiMarker>{{1.0, "m1"}, {0.5, ""}}));

    // No tracks at all is a valid, empty file.
    const auto empty = readMidiFile(header(0, 0, 480));
    ASSERT_TRUE(empty);
    // A header announcing zero tracks gives format 0, division 480, and every other field zero or
    // empty.
    EXPECT_EQ(*empty, (MidiFileData{0, 480, {}, 0.0, 0, 0, {}}));
}

TEST(MidiFileReader, MalformedFilesAreRejected)
{
    const Bytes good = smf({Bytes{0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x00} + kEnd});
    ASSERT_TRUE(readMidiFile(good));

    // Copies the good file and overwrites bytes at an offset: 8 is the format, 10 the track count,
    // 12 the division and 14 the first chunk tag.
    auto withHeader = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        Bytes b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + std::ptrdiff_t(at));
        return b;
    };
    Bytes headerLength8 = good;
    // A header length of 8 is rejected even with its two extra bytes in place.
    headerLength8[7] = 8;
    headerLength8.insert(headerLength8.begin() + 14, {0, 0});
    Bytes truncated = good;
    truncated.pop_back();
    Bytes chunkTooLong = good;
    // Byte 21 is the low byte of the chunk length, just after the 14-byte header and the 4-byte
    // tag. One more than the body's size makes the chunk run past the end of the file.
    chunkTooLong[21] += 1;
    Bytes strayByte = smf({Bytes{0x00, 0x90, 0x3C, 0x64} + kEnd + Bytes{0x00}}, 96);
    strayByte = strayByte + chunk(kEnd); // the stray delta reads on into the bytes after the chunk

    struct Case {
        const char* what;
        Bytes file;
    };
    // A division with its top bit set is the time-code form and is rejected for any value. A
    // variable-length number may use at most four bytes, and F1, F8 and FE are not accepted as
    // track statuses.
    const Case cases[] = {
        {"empty input", {}},
        {"header only partly there", Bytes(good.begin(), good.begin() + 12)},
        {"wrong header tag", withHeader(0, {'M', 'T', 'h', 'x'})},
        {"header length 8", headerLength8},
        {"format 3", withHeader(8, {0, 3})},
        {"division 0", withHeader(12, {0, 0})},
        {"time-code division", withHeader(12, {0x80, 0x00})},
        {"time-code division 0xE728", withHeader(12, {0xE7, 0x28})},
        {"two tracks announced, one present", withHeader(10, {0, 2})},
        {"wrong track tag", withHeader(14, {'M', 'T', 'r', 'x'})},
        {"chunk longer than the file", chunkTooLong},
        {"file cut inside the chunk", truncated},
        {"stray bytes inside the chunk", strayByte},
        {"no end of track", smf({{0x00, 0x90, 0x3C, 0x64}})},
        {"data byte without running status", smf({Bytes{0x00, 0x3C, 0x64} + kEnd})},
        {"note number of 128 or more", smf({Bytes{0x00, 0x90, 0x80, 0x64} + kEnd})},
        {"velocity of 128 or more", smf({Bytes{0x00, 0x90, 0x3C, 0xC0} + kEnd})},
        {"controller value of 128 or more", smf({Bytes{0x00, 0xB0, 0x07, 0xFF} + kEnd})},
        {"program of 128 or more", smf({Bytes{0x00, 0xC0, 0x80} + kEnd})},
        {"bend byte of 128 or more", smf({Bytes{0x00, 0xE0, 0x00, 0x80} + kEnd})},
        {"pressure byte of 128 or more", smf({Bytes{0x00, 0xD0, 0x90} + kEnd})},
        {"status F1", smf({Bytes{0x00, 0xF1, 0x00} + kEnd})},
        {"status F8", smf({Bytes{0x00, 0xF8} + kEnd})},
        {"status FE", smf({Bytes{0x00, 0xFE} + kEnd})},
        {"variable length of five bytes", smf({Bytes{0x81, 0x80, 0x80, 0x80, 0x00, 0x90, 0x3C, 0x64} + kEnd})},
        {"meta running past the chunk", smf({Bytes{0x00, 0xFF, 0x03, 0x10, 'a'} + kEnd})},
        {"system exclusive running past the chunk", smf({Bytes{0x00, 0xF0, 0x7F} + kEnd})},
        {"message cut by the chunk end", smf({kEnd + Bytes{0x00, 0x90, 0x3C}})},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(readMidiFile(c.file)) << c.what;
}

TEST(MidiFileReader, ByteReader)
{
    const Bytes data{0x81, 0x00, 0xFF, 0xFF, 0xFF, 0x7F, 0x12};
    ByteReader r(data);
    // In 81 00 the set top bit means another byte follows, giving 1 × 128 + 0 = 128.
    EXPECT_EQ(r.readVarLen(), 128u);
    // Each byte carries 7 bits, so the four bytes FF FF FF 7F give the 28-bit maximum 0x0FFFFFFF.
    EXPECT_EQ(r.readVarLen(), 0x0FFFFFFFu);
    EXPECT_FALSE(r.failed());
    EXPECT_EQ(r.readByte(), 0x12);
    EXPECT_EQ(r.readByte(), 0); // exhausted: 0 and a sticky error
    EXPECT_TRUE(r.failed());
    // 144 ticks at 96 per quarter is 1.5 beats.
    EXPECT_EQ(ticksToBeats(96, 144), 1.5);
}

} // namespace
} // namespace qv::io
