#include "persistence/midi/MidiFileWriter.h"

#include "MidiTestSupport.h"
#include "tests/support/NoteFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qv::io {
namespace {

using test::Bytes;
using test::clipWith;
using test::note;
using test::TrackEvent;
using test::trackEvents;

ExportTrack track(std::string name, Clip clip, int32_t program = -1)
{
    return ExportTrack{std::move(name), std::move(clip), program};
}

// The channel events (no metas) of the single note track of a file.
std::vector<TrackEvent> noteTrackEvents(const Bytes& file, size_t index = 1)
{
    std::vector<TrackEvent> out;
    for (auto& e : trackEvents(file, index))
        if (e.bytes[0] != 0xFF)
            out.push_back(e);
    return out;
}

Bytes varLen(uint32_t v)
{
    Bytes b;
    appendVarLen(b, v);
    return b;
}

Bytes textBytes(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(MidiFileWriter, OneNoteFileByteForByte)
{
    NoteEvent n = note(0.0, 1.0, 60, 3, 100);
    const Bytes file = writeMidiFile({track("Bass", clipWith({n}))}, ExportSpec{});
    const Bytes expected = cat({
        {0x4D, 0x54, 0x68, 0x64, 0, 0, 0, 6, 0, 1, 0, 2, 0x03, 0xC0},
        {0x4D, 0x54, 0x72, 0x6B, 0, 0, 0, 0x20, 0, 0xFF, 0x03, 0x09},
        textBytes("Conductor"),
        {0, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20},
        {0, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08},
        {0, 0xFF, 0x2F, 0},
        {0x4D, 0x54, 0x72, 0x6B, 0, 0, 0, 0x16, 0, 0xFF, 0x03, 0x04},
        textBytes("Bass"),
        {0, 0x92, 0x3C, 0x64},
        {0x87, 0x40, 0x82, 0x3C, 0},
        {0x96, 0x40, 0xFF, 0x2F, 0},
    });
    EXPECT_EQ(file.size(), 84u);
    EXPECT_EQ(file, expected);
}

TEST(MidiFileWriter, VariableLengthQuantities)
{
    const std::pair<uint32_t, Bytes> cases[] = {
        {0, {0x00}},
        {127, {0x7F}},
        {128, {0x81, 0x00}},
        {960, {0x87, 0x40}},
        {2880, {0x96, 0x40}},
        {0x3FFF, {0xFF, 0x7F}},
        {0x4000, {0x81, 0x80, 0x00}},
        {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
        {0xFFFFFFFF, {0x8F, 0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const auto& [value, bytes] : cases)
        EXPECT_EQ(varLen(value), bytes) << value;

    Bytes be;
    appendBE32(be, 0x01020304);
    EXPECT_EQ(be, (Bytes{1, 2, 3, 4}));
}

TEST(MidiFileWriter, TempoMetaIsClampedAndNeverInvalid)
{
    const Bytes b120{0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
    const Bytes b300{0xFF, 0x51, 0x03, 0x03, 0x0D, 0x40};
    const Bytes b20{0xFF, 0x51, 0x03, 0x2D, 0xC6, 0xC0};
    const double inf = std::numeric_limits<double>::infinity();
    const std::pair<double, Bytes> cases[] = {
        {120.0, b120}, {std::nan(""), b120}, {inf, b120}, {-inf, b120},
        {300.0, b300}, {1000.0, b300},       {20.0, b20}, {10.0, b20},
        {-5.0, b20},
    };
    for (const auto& [bpm, bytes] : cases)
        EXPECT_EQ(makeTempoMeta(bpm), bytes) << bpm;
}

TEST(MidiFileWriter, TimeSignatureFallsBackToFourFour)
{
    struct Case {
        int32_t num, den;
        uint8_t nn, dd;
    };
    const Case cases[] = {
        {7, 8, 7, 3},   {4, 4, 4, 2},    {1, 1, 1, 0},   {255, 128, 255, 7},
        {3, 6, 4, 2},   {0, 4, 4, 2},    {4, 0, 4, 2},   {4, 256, 4, 2},
        {-3, 4, 4, 2},  {256, 4, 4, 2},  {4, -4, 4, 2},
    };
    for (const Case& c : cases) {
        ExportSpec spec;
        spec.numerator = c.num;
        spec.denominator = c.den;
        const auto events = trackEvents(writeMidiFile({}, spec), 0);
        ASSERT_EQ(events.size(), 4u);
        EXPECT_EQ(events[2].bytes, (Bytes{0xFF, 0x58, 0x04, c.nn, c.dd, 0x18, 0x08}))
            << c.num << "/" << c.den;
    }
}

TEST(MidiFileWriter, ConductorOrderTempoMapAndMarkers)
{
    ExportSpec spec;
    spec.bpm = 90.0; // ignored: the map has points
    spec.tempoMap = {{2.0, 100.0}, {4.0, 150.0}, {1.0, 60.0}};
    spec.markers = {{0.0, "Intro"}, {4.0, "Drop"}, {-1.0, ""}};
    const auto events = trackEvents(writeMidiFile({}, spec), 0);

    const std::vector<TrackEvent> expected = {
        {0, cat({{0xFF, 0x03, 0x09}, textBytes("Conductor")})},
        {0, makeTempoMeta(100.0)},           // the first point always at tick 0
        {0, {0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08}},
        {0, cat({{0xFF, 0x06, 0x05}, textBytes("Intro")})},
        {0, {0xFF, 0x06, 0x00}},              // a negative beat is tick 0
        {960, makeTempoMeta(60.0)},
        {3840, makeTempoMeta(150.0)},         // tempo before a marker of the same tick
        {3840, cat({{0xFF, 0x06, 0x04}, textBytes("Drop")})},
        {3840, {0xFF, 0x2F, 0x00}},
    };
    EXPECT_EQ(events, expected);
}

TEST(MidiFileWriter, NoTracksGivesConductorOnly)
{
    for (bool single : {false, true}) {
        ExportSpec spec;
        spec.singleTrack = single;
        const Bytes file = writeMidiFile({}, spec);
        EXPECT_EQ(test::trackChunkCount(file), 1u);
        EXPECT_EQ(file.size(), 14u + 8u + 0x20u);
    }
}

TEST(MidiFileWriter, EmptyClipAndNotesPastTheEnd)
{
    // An empty clip: name and an end of track at the clip's length.
    auto events = trackEvents(writeMidiFile({track("", clipWith({}, {}, {}, 2.5))}, ExportSpec{}), 1);
    const std::vector<TrackEvent> expected = {
        {0, cat({{0xFF, 0x03, 0x05}, textBytes("Track")})},
        {2400, {0xFF, 0x2F, 0x00}},
    };
    EXPECT_EQ(events, expected);

    // A note past the end: written where it is; the track ends at its note-off.
    events = trackEvents(writeMidiFile({track("A", clipWith({note(5.0, 1.0, 60)}, {}, {}, 4.0))}, {}), 1);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[1].tick, 4800u);
    EXPECT_EQ(events[3], (TrackEvent{5760, {0xFF, 0x2F, 0x00}}));
}

TEST(MidiFileWriter, SameChannelAndPitchNeverOverlap)
{
    std::vector<NoteEvent> notes = {
        note(0.0, 2.0, 60, 1, 10),  // cut at beat 1 by the next one
        note(1.0, 1.0, 60, 1, 20),  // kept with its own length
        note(1.0, 3.0, 60, 1, 30),  // same start: dropped
        note(0.0, 3.0, 60, 2, 40),  // other channel: never cut
        note(0.5, 1.0, 62, 1, 50),  // other pitch: never cut
    };
    const auto events = noteTrackEvents(writeMidiFile({track("T", clipWith(notes))}, {}));
    const std::vector<TrackEvent> expected = {
        {0, {0x90, 60, 10}},
        {0, {0x91, 60, 40}},
        {480, {0x90, 62, 50}},
        {960, {0x80, 60, 0}}, // note-off before the note-on of the same tick
        {960, {0x90, 60, 20}},
        {1440, {0x80, 62, 0}},
        {1920, {0x80, 60, 0}},
        {2880, {0x81, 60, 0}},
    };
    EXPECT_EQ(events, expected);
}

TEST(MidiFileWriter, NotesAreClampedAndLastAtLeastOneTick)
{
    // Raw clip data, not normalised, straight into the event builder: notes
    // come by channel, then pitch, then start, each as note-on and note-off.
    ClipData d;
    d.notes = {note(1.0, 0.0, 60), note(2.0, -1.0, 61), note(-3.0, 1.0, 200, 0, 0),
               note(3.0, 1.0, -4, 99, 300)};
    std::vector<MidiEvent> events;
    appendClipEvents(events, d);
    const std::vector<MidiEvent> expected = {
        {960, kMidiOrderNoteOn, {0x90, 60, 100}},
        {961, kMidiOrderNoteOff, {0x80, 60, 0}},  // length 0: one tick
        {1920, kMidiOrderNoteOn, {0x90, 61, 100}},
        {1921, kMidiOrderNoteOff, {0x80, 61, 0}}, // negative length: one tick
        {0, kMidiOrderNoteOn, {0x90, 127, 1}},    // negative start at 0; pitch, channel, velocity clamped
        {1, kMidiOrderNoteOff, {0x80, 127, 0}},
        {2880, kMidiOrderNoteOn, {0x9F, 0, 127}},
        {3840, kMidiOrderNoteOff, {0x8F, 0, 0}},
    };
    EXPECT_EQ(events, expected);
}

TEST(MidiFileWriter, MutedNotesAbsentBendsAndControllersKept)
{
    NoteEvent muted = note(0.0, 1.0, 60, 2);
    muted.muted = true;
    const Clip clip = clipWith({muted, note(1.0, 1.0, 64, 2)},
                               {{0.0, 8192, 1}, {0.5, 20000, 16}, {0.0, 0, 2}},
                               {{0.0, 74, 300, 2}, {0.0, 1, 5, 1}});
    const auto events = noteTrackEvents(writeMidiFile({track("T", clip, 5)}, {}));
    const std::vector<TrackEvent> expected = {
        {0, {0xC1, 5}},          // program change on the first note's channel, muted or not
        {0, {0xE0, 0x00, 0x40}}, // bends in clip order
        {0, {0xE1, 0x00, 0x00}},
        {0, {0xB0, 1, 5}},       // then controllers in clip order (time, then number)
        {0, {0xB1, 74, 127}},
        {480, {0xEF, 0x7F, 0x7F}},
        {960, {0x91, 64, 100}},
        {1920, {0x81, 64, 0}},
    };
    EXPECT_EQ(events, expected);
}

TEST(MidiFileWriter, ProgramChangeRules)
{
    const std::pair<int32_t, std::vector<TrackEvent>> cases[] = {
        {-1, {}},
        {0, {{0, {0xC3, 0}}}},
        {200, {{0, {0xC3, 127}}}},
    };
    for (const auto& [program, expected] : cases) {
        const Bytes file = writeMidiFile({track("T", clipWith({note(0.0, 1.0, 60, 4)}), program)}, {});
        auto events = noteTrackEvents(file);
        events.resize(events.size() - 2); // drop the note
        EXPECT_EQ(events, expected) << program;
    }
    // A clip with no notes: channel 1.
    const auto events = noteTrackEvents(writeMidiFile({track("T", clipWith({}), 9)}, {}));
    EXPECT_EQ(events, (std::vector<TrackEvent>{{0, {0xC0, 9}}}));
}

TEST(MidiFileWriter, SingleTrackMergesInOrder)
{
    ExportSpec spec;
    spec.singleTrack = true;
    const std::vector<ExportTrack> tracks = {
        track("Bass", clipWith({note(0.0, 1.0, 40, 3)}, {}, {}, 2.0), 1),
        track("Chords", clipWith({note(0.0, 1.0, 60, 1)}, {}, {}, 8.0), 2),
    };
    auto events = trackEvents(writeMidiFile(tracks, spec), 1);
    const std::vector<TrackEvent> expected = {
        {0, {0xFF, 0x03, 0x00}}, // the spec's empty name
        {0, {0xC2, 1}},
        {0, {0xC0, 2}},
        {0, {0x92, 40, 100}},    // note-ons of one tick by channel, across the merged tracks
        {0, {0x90, 60, 100}},
        {960, {0x82, 40, 0}},
        {960, {0x80, 60, 0}},
        {7680, {0xFF, 0x2F, 0x00}}, // the longest clip
    };
    EXPECT_EQ(events, expected);

    spec.name = "Loop";
    const Bytes file = writeMidiFile(tracks, spec);
    EXPECT_EQ(test::trackChunkCount(file), 2u);
    EXPECT_EQ(trackEvents(file, 1)[0].bytes, cat({{0xFF, 0x03, 0x04}, textBytes("Loop")}));
}

TEST(MidiFileWriter, FarPositionsSaturateInsteadOfWrapping)
{
    ClipData d;
    d.notes = {note(1e9, 1.0, 60)};
    d.bends = {{1e12, 0, 1}};
    d.length = 1e15;
    const Bytes file = writeMidiFile({track("T", makeClip(std::move(d)))}, {});
    const auto events = trackEvents(file, 1);
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[1], (TrackEvent{kMaxMidiFileTick - 1, {0x90, 60, 100}}));
    EXPECT_EQ(events[2], (TrackEvent{kMaxMidiFileTick, {0x80, 60, 0}}));
    EXPECT_EQ(events[3], (TrackEvent{kMaxMidiFileTick, {0xE0, 0, 0}}));
    EXPECT_EQ(events[4].tick, kMaxMidiFileTick);
    // Every delta fits four bytes: the note-on's delta (after the name event) is FF FF FF 7E.
    const size_t at = 14 + (8 + 0x20) + 8 + 5;
    const Bytes firstDelta(file.begin() + at, file.begin() + at + 4);
    EXPECT_EQ(firstDelta, (Bytes{0xFF, 0xFF, 0xFF, 0x7E}));
}

} // namespace
} // namespace qv::io
