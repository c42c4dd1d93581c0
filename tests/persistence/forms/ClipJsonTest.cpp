/*
 * Checks the JSON form of a clip in both directions. clipToJson writes the clip's members in a
 * fixed order, with each note, bend and CC as a positional number array. clipFromJson reads such a
 * value back: it fills short or mistyped entries with defaults, clamps numbers into range and
 * sorts events into clip order. Reads go through readClip and readNote, which parse literal text
 * with jsonOf, while writes are inspected as Value members or as compact text from json::write
 * with indent -1. The last tests check the per-list element limit, that a non-object leaves the
 * clip's shared data in place, and that write then read loses nothing.
 */
#include "persistence/forms/ClipJson.h"

#include "persistence/json/JsonWriter.h"
#include "plugin/MusicalTime.h"

#include "tests/persistence/forms/FormTestHelpers.h"
#include "tests/support/NoteFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::io {
namespace {

using json::Kind;
using json::Value;
using test::jsonOf;

// The clip read from a JSON text; the read must succeed.
ClipData readClip(std::string_view text)
{
    Clip clip;
    // EXPECT rather than ASSERT, so a failed read still returns the clip's data and the caller's
    // own checks report what went wrong.
    EXPECT_TRUE(clipFromJson(jsonOf(text), clip)) << text;
    return clip.data();
}

NoteEvent readNote(const std::string& noteArray)
{
    // Wraps one note array in a clip object, so every note rule is tested through the same entry
    // point as a whole clip.
    const ClipData c = readClip(R"({"notes":[)" + noteArray + "]}");
    EXPECT_EQ(c.notes.size(), 1u) << noteArray;
    // Falls back to a default note when nothing was read, so a failed count check does not also
    // index an empty vector.
    return c.notes.empty() ? NoteEvent{} : c.notes[0];
}

TEST(ClipJson, WritesMembersInOrderAndNotesAsSixOrTenNumbers)
{
    // The fixture takes pitch, channel, velocity in that order, while the written array puts
    // velocity before channel: 64, 2, 90 is written as 64,90,2.
    NoteEvent plain = qv::test::note(0.5, 0.25, 64, 2, 90);
    NoteEvent offset = qv::test::note(1.0, 1.0, 60);
    offset.velocityOffset = -5;
    offset.locked = true;
    offset.muted = true;
    const Value v = clipToJson(qv::test::clipOf({plain, offset}, 8.0, true));

    EXPECT_EQ(v.keys, (std::vector<std::string>{"schema", "length", "locked", "notes", "bends", "ccs"}));
    EXPECT_EQ(v.get("schema").kind, Kind::Int);
    EXPECT_EQ(v.get("length").kind, Kind::Double);
    EXPECT_EQ(v.get("length").number, 8.0);
    EXPECT_TRUE(v.get("locked").boolean);

    const Value& notes = v.get("notes");
    ASSERT_EQ(notes.items.size(), 2u);
    // A note with no flags and no offsets is six numbers: start, length, pitch, velocity, channel,
    // flags.
    EXPECT_EQ(json::write(notes.items[0], -1), "[0.5,0.25,64,90,2,0]");
    // With a velocity offset the array grows to ten numbers, adding startOffset, shift, endOffset
    // and velocityOffset; locked plus muted give flags 18, and velocity 100 and channel 1 are the
    // fixture's defaults.
    EXPECT_EQ(json::write(notes.items[1], -1), "[1,1,60,100,1,18,0,0,0,-5]");
    // A whole-number start prints as 1 but keeps the Double kind, while pitch is an Int.
    EXPECT_EQ(notes.items[1].items[0].kind, Kind::Double);
    EXPECT_EQ(notes.items[1].items[2].kind, Kind::Int);
}

TEST(ClipJson, GenVariationIsWrittenOnlyWhenSet)
{
    ClipData d;
    // A value above the int32 range, so it must be written as a positive integer and not wrap
    // negative.
    d.genVariation = 4'000'000'000u;
    const Value v = clipToJson(makeClip(d));
    EXPECT_EQ(v.keys, (std::vector<std::string>{"schema", "length", "locked", "genVariation", "notes", "bends",
                                                "ccs"}));
    EXPECT_EQ(v.get("genVariation").kind, Kind::Int);
    EXPECT_EQ(v.get("genVariation").integer, 4'000'000'000);
    // An empty clip writes no genVariation key at all.
    EXPECT_EQ(clipToJson(makeEmptyClip()).find("genVariation"), nullptr);
}

TEST(ClipJson, PointsAreWrittenAsPositionalArrays)
{
    ClipData d;
    // Points are written in their struct's member order, with a whole 2.0 printed as 2.
    d.bends = {{0.75, 12000, 3}};
    d.ccs = {{2.0, 74, 100, 4}};
    const Value v = clipToJson(makeClip(d));
    EXPECT_EQ(json::write(v.get("bends"), -1), "[[0.75,12000,3]]");
    EXPECT_EQ(json::write(v.get("ccs"), -1), "[[2,74,100,4]]");
}

TEST(ClipJson, ShortNoteArraysTakeDefaults)
{
    // Only the start is given; every other field keeps the NoteEvent default.
    const NoteEvent n = readNote("[1.5]");
    NoteEvent expected;
    expected.start = 1.5;
    EXPECT_EQ(n, expected);
    EXPECT_EQ(readNote("[]"), NoteEvent{});
    // Mistyped entries take their defaults too.
    EXPECT_EQ(readNote(R"(["a", null, "60", true, {}, []])"), NoteEvent{});
}

TEST(ClipJson, NoteNumbersAreClampedThenNormalised)
{
    struct Case {
        const char* note;
        double start, length;
        int pitch, velocity, channel;
    };
    // Each row gives the note text and the expected start, length, pitch, velocity and channel.
    // Starts are held to 0..1e6, lengths below kMinNoteBeats are raised to it, velocity lands in
    // 1..127 and channel in 1..16. Fractions are rounded, so 2.6 gives channel 3.
    const Case cases[] = {
        {"[0, 1, 200, 100, 1]", 0.0, 1.0, 127, 100, 1},       // pitch to 127 by the normalisation
        {"[0, 1, 60, 0, 1]", 0.0, 1.0, 60, 1, 1},             // velocity 0 to 1
        {"[0, 0, 60, 100, 1]", 0.0, kMinNoteBeats, 60, 100, 1},
        {"[0, -3, 60, 100, 1]", 0.0, kMinNoteBeats, 60, 100, 1},
        {"[-2, 1, -5, 300, 40]", 0.0, 1.0, 0, 127, 16},
        {"[5e6, 9e9, 60, 100, 0]", 1e6, 1e6, 60, 100, 1},
        {"[0, 1, 1e12, -1e12, 2.6]", 0.0, 1.0, 127, 1, 3},
    };
    for (const Case& c : cases) {
        const NoteEvent n = readNote(c.note);
        EXPECT_EQ(n.start, c.start) << c.note;
        EXPECT_EQ(n.length, c.length) << c.note;
        EXPECT_EQ(n.pitch, c.pitch) << c.note;
        EXPECT_EQ(n.velocity, c.velocity) << c.note;
        EXPECT_EQ(n.channel, c.channel) << c.note;
    }
}

TEST(ClipJson, FlagBitsAndOffsets)
{
    // Flags 18 sets exactly locked and muted among the five flags.
    const NoteEvent lockedMuted = readNote("[0, 1, 60, 100, 1, 18]");
    EXPECT_TRUE(lockedMuted.locked && lockedMuted.muted);
    EXPECT_FALSE(lockedMuted.edited || lockedMuted.ghost || lockedMuted.generated);

    // Flags 32 sets none of the five, so bits above them are ignored.
    const NoteEvent none = readNote("[0, 1, 60, 100, 1, 32]");
    EXPECT_FALSE(none.edited || none.locked || none.ghost || none.generated || none.muted);

    // -1 has every bit set, which gives all five flags.
    const NoteEvent all = readNote("[0, 1, 60, 100, 1, -1]");
    EXPECT_TRUE(all.edited && all.locked && all.ghost && all.generated && all.muted);

    // The first three offsets are clamped to 16 bits, 40000 to 32767 and -40000 to -32768, while
    // the velocity offset is held to -127..127.
    const NoteEvent offsets = readNote("[0, 1, 60, 100, 1, 0, 40000, -40000, 12, -128]");
    EXPECT_EQ(offsets.startOffset, 32767);
    EXPECT_EQ(offsets.shift, -32768);
    EXPECT_EQ(offsets.endOffset, 12);
    EXPECT_EQ(offsets.velocityOffset, -127);
    EXPECT_EQ(readNote("[0, 1, 60, 100, 1, 0, 0, 0, 0, 500]").velocityOffset, 127);
}

TEST(ClipJson, ClipMembers)
{
    // An empty object gives a default ClipData exactly.
    const ClipData defaults = readClip("{}");
    EXPECT_EQ(defaults, ClipData{});

    // Length follows the note rules: 5e6 is capped at 1e6 and 0 is raised to kMinNoteBeats, while
    // a string keeps the default of 4.
    EXPECT_EQ(readClip(R"({"length": 5e6})").length, 1e6);
    EXPECT_EQ(readClip(R"({"length": 0})").length, kMinNoteBeats);
    EXPECT_EQ(readClip(R"({"length": "8"})").length, 4.0);
    // locked is read only from a boolean; the number 1 leaves it false.
    EXPECT_TRUE(readClip(R"({"locked": true})").locked);
    EXPECT_FALSE(readClip(R"({"locked": 1})").locked);

    struct Case {
        const char* text;
        uint32_t genVariation;
    };
    // A negative value gives 0, values past the uint32 range saturate at 4294967295, fractions
    // round (6.5 to 7), and a string keeps 0.
    for (const Case& c : {Case{R"({"genVariation": -1})", 0u}, Case{R"({"genVariation": 5e9})", 4294967295u},
                          Case{R"({"genVariation": 7})", 7u}, Case{R"({"genVariation": 6.5})", 7u},
                          Case{R"({"genVariation": 18446744073709551615})", 4294967295u},
                          Case{R"({"genVariation": "7"})", 0u}})
        EXPECT_EQ(readClip(c.text).genVariation, c.genVariation) << c.text;
}

TEST(ClipJson, PointArraysTakeDefaultsAndAreNormalised)
{
    // Too-short arrays take defaults, the string x is skipped without taking a slot, and a fifth
    // CC number is ignored.
    const ClipData c = readClip(R"({"bends": [[2], [1, 20000, 0], "x", [0.5, -4, 2]],
                                    "ccs": [[0], [3, 200, -1, 17], [1, 74, 64, 2, 99]]})");
    ASSERT_EQ(c.bends.size(), 3u);
    // Points come back sorted by time: the 0.5 bend comes first, with its value -4 raised to 0.
    EXPECT_EQ(c.bends[0], (BendPoint{0.5, 0, 2}));
    // 20000 is capped at 16383 and channel 0 is raised to 1.
    EXPECT_EQ(c.bends[1], (BendPoint{1.0, 16383, 1}));
    // The one-number bend [2] takes the value 8192 and channel 1.
    EXPECT_EQ(c.bends[2], (BendPoint{2.0, 8192, 1}));
    ASSERT_EQ(c.ccs.size(), 3u);
    // [0] gives the CC defaults 1, 0, 1 after its time.
    EXPECT_EQ(c.ccs[0], (CcPoint{0.0, 1, 0, 1}));
    EXPECT_EQ(c.ccs[1], (CcPoint{1.0, 74, 64, 2}));
    // 200 is capped at 127, -1 rises to 0 and 17 drops to 16.
    EXPECT_EQ(c.ccs[2], (CcPoint{3.0, 127, 0, 16}));
}

TEST(ClipJson, NotesAreSortedIntoClipOrder)
{
    // The sort is by start, then pitch, then channel: the two pitch-62 notes at 0 come first with
    // channel 1 before 2, then pitch 64, then the note at 2.
    const ClipData c = readClip(R"({"notes": [[2, 1, 60], [0, 1, 64], [0, 1, 62, 100, 2], [0, 1, 62, 100, 1]]})");
    ASSERT_EQ(c.notes.size(), 4u);
    EXPECT_EQ(c.notes[0].pitch, 62);
    EXPECT_EQ(c.notes[0].channel, 1);
    EXPECT_EQ(c.notes[1].channel, 2);
    EXPECT_EQ(c.notes[2].pitch, 64);
    EXPECT_EQ(c.notes[3].start, 2.0);
}

TEST(ClipJson, EventListsOfTheWrongKindGiveNoEvents)
{
    // Strings, objects, numbers, null and booleans in place of arrays each give empty lists, and
    // the read still succeeds.
    for (const char* text : {R"({"notes": "[[0,1,60]]", "bends": {}, "ccs": 3})",
                             R"({"notes": {"0": [0, 1, 60]}, "bends": null, "ccs": true})"}) {
        const ClipData c = readClip(text);
        EXPECT_TRUE(c.notes.empty() && c.bends.empty() && c.ccs.empty()) << text;
    }
}

TEST(ClipJson, AtMost200000ElementsOfEachListAreLookedAt)
{
    Value clip = Value::object();
    Value notes = Value::array();
    // 250,000 one-number notes, more than the limit, with starts 0.001 apart so the last kept
    // start shows how many were read.
    for (int i = 0; i < 250'000; ++i) {
        Value n = Value::array();
        n.push(i * 0.001);
        notes.push(std::move(n));
    }
    clip.set("notes", std::move(notes));
    // Skipped elements count toward the limit: nothing past the first
    // 200,000 is read, even when all of those were skipped.
    Value bends = Value::array();
    for (size_t i = 0; i < kMaxClipEvents; ++i)
        bends.push("skip");
    // The one readable bend sits at index kMaxClipEvents, just past the limit, so it is never
    // read.
    Value bend = Value::array();
    bend.push(1.0);
    bends.push(std::move(bend));
    clip.set("bends", std::move(bends));

    Clip c;
    ASSERT_TRUE(clipFromJson(clip, c));
    // Exactly kMaxClipEvents notes are kept, the first ones in order, so the last start is 199,999
    // times 0.001.
    EXPECT_EQ(c->notes.size(), kMaxClipEvents);
    EXPECT_EQ(c->notes.back().start, 199'999 * 0.001);
    EXPECT_TRUE(c->bends.empty());
}

TEST(ClipJson, ValueThatIsNotAnObjectLeavesTheClipUntouched)
{
    const Clip original = qv::test::clipOf({qv::test::note(0, 1, 60)});
    for (const char* text : {"null", "[]", "\"clip\"", "4"}) {
        Clip c = original;
        EXPECT_FALSE(clipFromJson(jsonOf(text), c)) << text;
        // The copy shares the original's data, and it still does after the failed read, so no new
        // data was made.
        EXPECT_TRUE(c.sharesDataWith(original)) << text;
    }
}

TEST(ClipJson, WriteThenReadGivesTheSameClip)
{
    // Values sit at the ends of each range (offsets at -32768 and 32767, velocity offset at 127
    // and -127, pitches 0 and 127, a start near 1e6), so an equal round trip also shows nothing
    // was clamped or rounded.
    ClipData d;
    d.length = 16.0;
    d.locked = true;
    d.genVariation = 3;
    NoteEvent a = qv::test::note(0.0, 0.5, 36, 3, 110);
    a.edited = true;
    a.generated = true;
    NoteEvent b = qv::test::note(1.0 / 3.0, 0.1, 127, 16, 1);
    b.startOffset = -32768;
    b.shift = 17;
    b.endOffset = 32767;
    b.velocityOffset = 127;
    b.ghost = true;
    NoteEvent c = qv::test::note(999'999.5, kMinNoteBeats, 0, 1, 64);
    c.velocityOffset = -127;
    d.notes = {a, b, c};
    d.bends = {{0.0, 0, 1}, {0.1, 16383, 16}};
    d.ccs = {{0.25, 0, 127, 2}, {0.25, 1, 0, 2}};
    const Clip clip = makeClip(d);

    // Compact and two-space indented text must both read back to the same data.
    for (int indent : {-1, 2}) {
        Clip back;
        ASSERT_TRUE(clipFromJson(test::throughText(clipToJson(clip), indent), back));
        EXPECT_EQ(back.data(), clip.data()) << "indent " << indent;
    }
}

} // namespace
} // namespace qv::io
