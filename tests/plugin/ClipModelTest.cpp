/*
 * Tests for clip normalisation and the clip helpers. Each test builds a ClipData and passes it
 * through makeClip, sanitizeNote, replaceNotes or another helper, then reads the result through
 * the Clip handle. The tests check that fields are clamped, that non-finite times and lengths get
 * fallbacks, that events are sorted stably, and that Clip and OptionalClip copies share their
 * data. The tests share no state.
 */
#include "tests/support/NoteFixtures.h"
#include "plugin/ClipModel.h"
#include "plugin/MusicalTime.h"

#include "tests/support/NonFinite.h"

#include <gtest/gtest.h>

#include <limits>

namespace qv {
namespace {

using test::kInf;
using test::kNaN;

using test::note;

TEST(ClipModel, NoteSanitizingClampsEveryField)
{
    // sanitizeNote and a clip's normalisation alike: notes in range stay as
    // they are, the others are sanitised.
    struct Case {
        NoteEvent in;
        NoteEvent out;
    };
    const Case cases[] = {
        {note(0, 0, 60), note(0, kMinNoteBeats, 60)},
        {note(-0.5, 1, 60), note(0, 1, 60)},
        {note(0, 1, 200, 0, 0), note(0, 1, 127, 1, 1)},
        {note(0, 1, -3, 17, 300), note(0, 1, 0, 16, 127)},
        {note(kNaN, kNaN, 60), note(0, kMinNoteBeats, 60)},
        {note(kInf, -kInf, 60), note(0, kMinNoteBeats, 60)},
        {note(0, 1, -1), note(0, 1, 0)},
        {note(0, 1, 128, 1, 1), note(0, 1, 127, 1, 1)},
        {note(0, 1, 60, 0, 100), note(0, 1, 60, 1, 100)},
        {note(0, 1, 60, 17, 100), note(0, 1, 60, 16, 100)},
        {note(0, 1, 60, 1, 0), note(0, 1, 60, 1, 1)},
        {note(0, 1, 60, 1, 128), note(0, 1, 60, 1, 127)},
        {note(kNaN, 1, 60), note(0, 1, 60)},
        {note(kInf, 1, 60), note(0, 1, 60)},
        {note(0, kNaN, 60), note(0, kMinNoteBeats, 60)},
        {note(0, kInf, 60), note(0, kMinNoteBeats, 60)},
        // At the edges of the ranges: kept as they are.
        {note(0, kMinNoteBeats, 0, 1, 1), note(0, kMinNoteBeats, 0, 1, 1)},
        {note(3.5, 1e300, 127, 16, 127), note(3.5, 1e300, 127, 16, 127)},
    };
    // Each case runs through sanitizeNote and through makeClip, so both paths must give the same
    // note.
    for (const auto& c : cases) {
        NoteEvent n = c.in;
        sanitizeNote(n);
        EXPECT_EQ(n, c.out);
        ClipData d;
        d.notes = {c.in};
        EXPECT_EQ(makeClip(std::move(d))->notes.at(0), c.out);
    }
}

TEST(ClipModel, NormalisationOrdersByTheSanitisedTimes)
{
    ClipData d;
    // The NaN start is sanitised to 0 before sorting, so the note given last comes out first.
    d.notes = {note(1, 1, 60), note(kNaN, 1, 62)};
    const Clip c = makeClip(std::move(d));
    ASSERT_EQ(c->notes.size(), 2u);
    EXPECT_EQ(c->notes[0], note(0, 1, 62));
    EXPECT_EQ(c->notes[1], note(1, 1, 60));
}

TEST(ClipModel, NormalisationClampsAndOrdersStably)
{
    ClipData d;
    d.length = 0;
    NoteEvent first = note(1, 1, 60, 4);
    first.edited = true;
    NoteEvent second = note(1, 2, 60, 4);
    // All notes but the pitch-50 one start at beat 1. They come out ordered by pitch, then
    // channel, and the two channel-4 notes keep the order they were given in.
    d.notes = {note(2, 1, 50), note(1, 1, 60, 3), first, note(1, 1, 60, 2), second, note(1, 1, 55)};
    // Bend values clamp to 0..16383, so 20000 becomes 16383 and -5 becomes 0. Channel 0 becomes 1.
    d.bends = {{1.0, 20000, 0}, {0.5, 100, 1}, {1.0, -5, 3}, {kNaN, 8192, 1}};
    // The CC at -1 moves to time 0 and its controller clamps from 300 to 127. At the shared time
    // 1.0, controller 1 comes before 74 even though it was given second.
    d.ccs = {{1.0, 74, 10, 1}, {1.0, 1, 200, 20}, {-1.0, 300, 5, 1}};

    Clip c = makeClip(std::move(d));
    EXPECT_DOUBLE_EQ(c->length, kMinNoteBeats);
    ASSERT_EQ(c->notes.size(), 6u);
    EXPECT_EQ(c->notes[0].pitch, 55);
    EXPECT_EQ(c->notes[1].channel, 2);
    EXPECT_EQ(c->notes[2].channel, 3);
    EXPECT_TRUE(c->notes[3].edited); // full tie keeps input order
    EXPECT_DOUBLE_EQ(c->notes[4].length, 2.0);
    EXPECT_EQ(c->notes[5].pitch, 50); // beyond the clip length, still there

    ASSERT_EQ(c->bends.size(), 4u);
    EXPECT_EQ(c->bends[0].time, 0.0); // the NaN time
    EXPECT_EQ(c->bends[1].value, 100);
    EXPECT_EQ(c->bends[2].value, 16383); // equal times keep input order
    EXPECT_EQ(c->bends[2].channel, 1);
    EXPECT_EQ(c->bends[3].value, 0);

    ASSERT_EQ(c->ccs.size(), 3u);
    EXPECT_EQ(c->ccs[0].controller, 127);
    EXPECT_EQ(c->ccs[0].time, 0.0);
    EXPECT_EQ(c->ccs[1].controller, 1);
    EXPECT_EQ(c->ccs[1].value, 127);
    EXPECT_EQ(c->ccs[1].channel, 16);
    EXPECT_EQ(c->ccs[2].controller, 74);
}

TEST(ClipModel, NonFiniteClipLengthFallsBackToDefault)
{
    ClipData d;
    // A non-finite length falls back to 4 beats, while a length of 0 is clamped to kMinNoteBeats.
    d.length = kNaN;
    EXPECT_DOUBLE_EQ(makeClip(d)->length, 4.0);
    d.length = kInf;
    EXPECT_DOUBLE_EQ(makeClip(d)->length, 4.0);
}

TEST(ClipModel, EmptyClips)
{
    Clip e = makeEmptyClip();
    EXPECT_EQ(e.data(), ClipData{});
    EXPECT_EQ(e.noteCount(), 0u);
    LayerClips layers = makeEmptyLayerClips();
    for (const auto& c : layers)
        EXPECT_EQ(c.data(), ClipData{});
}

TEST(ClipModel, ReplaceNotesKeepsEverythingElse)
{
    ClipData d;
    d.length = 8;
    d.locked = true;
    d.genVariation = 7;
    d.notes = {note(0, 1, 60)};
    d.bends = {{0.5, 9000, 2}};
    d.ccs = {{0.25, 1, 64, 2}};
    const Clip src = makeClip(d);

    // replaceNotes builds a new clip and leaves src with its one note. Every field except the
    // notes is carried over.
    const Clip empty = replaceNotes(src, {});
    EXPECT_TRUE(empty->notes.empty());
    EXPECT_EQ(empty->length, 8.0);
    EXPECT_TRUE(empty->locked);
    EXPECT_EQ(empty->genVariation, 7u);
    EXPECT_EQ(empty->bends, src->bends);
    EXPECT_EQ(empty->ccs, src->ccs);
    EXPECT_EQ(src->notes.size(), 1u);

    // The replacement notes are sanitised and sorted too. The note at beat 1 with pitch 300 comes
    // first, clamped to 127, and the zero-length note at beat 3 gets kMinNoteBeats.
    const Clip sorted = replaceNotes(src, {note(3, 0, 70), note(1, 1, 300)});
    ASSERT_EQ(sorted.noteCount(), 2u);
    EXPECT_EQ(sorted->notes[0].pitch, 127);
    EXPECT_DOUBLE_EQ(sorted->notes[1].length, kMinNoteBeats);
}

TEST(ClipModel, NotesActiveAtIncludesStartExcludesEnd)
{
    ClipData d;
    d.notes = {note(0, 1, 60), note(1, 1, 62), note(0.5, 2, 64)};
    const Clip c = makeClip(d);
    auto at = [&](double beat) {
        std::vector<int> pitches;
        for (const auto& n : notesActiveAt(c, beat))
            pitches.push_back(n.pitch);
        return pitches;
    };
    // A note is active on [start, start + length). At beat 1, pitch 60 (0..1) has ended while 64
    // (0.5..2.5) and 62 (1..2) sound, listed in start order.
    EXPECT_EQ(at(1.0), (std::vector<int>{64, 62}));
    EXPECT_EQ(at(0.0), (std::vector<int>{60}));
    EXPECT_EQ(at(2.5), (std::vector<int>{}));
    EXPECT_EQ(at(2.4999), (std::vector<int>{64}));
}

TEST(ClipModel, NominalValuesUndoTweakOffsets)
{
    NoteEvent n = note(1.0, 0.5, 60);
    n.startOffset = 24;
    n.shift = -48;
    n.endOffset = 96;
    n.velocity = 90;
    n.velocityOffset = -10;
    // The expectations treat offsets as 960ths of a beat. The start gains 24/960, the length loses
    // (96 - 24)/960, and shift appears in neither.
    EXPECT_DOUBLE_EQ(nominalStart(n), 1.0 + 24.0 / 960.0);
    EXPECT_DOUBLE_EQ(nominalLength(n), 0.5 - 72.0 / 960.0);
    // Velocity 90 with an offset of -10 gives a nominal velocity of 100.
    EXPECT_EQ(nominalVelocity(n), 100);
}

TEST(ClipModel, FlagBitsRoundTrip)
{
    NoteEvent n;
    // 0b10110 sets bits 1, 2 and 4, which read back as locked, ghost and muted. Bits 0 and 3 are
    // edited and generated.
    setNoteFlagBits(n, 0b10110);
    EXPECT_FALSE(n.edited);
    EXPECT_TRUE(n.locked);
    EXPECT_TRUE(n.ghost);
    EXPECT_FALSE(n.generated);
    EXPECT_TRUE(n.muted);
    EXPECT_EQ(noteFlagBits(n), 0b10110);
}

TEST(ClipModel, SharingAndAssignment)
{
    ClipData d;
    d.notes = {note(0, 1, 60)};
    Clip a = makeClip(d);
    Clip b = a;
    EXPECT_TRUE(a.sharesDataWith(b));
    Clip& self = a;
    a = self;
    EXPECT_EQ(a.noteCount(), 1u);
    a = b;
    EXPECT_EQ(a.noteCount(), 1u);

    OptionalClip opt;
    opt = a;
    ASSERT_TRUE(opt.has_value());
    EXPECT_TRUE(opt->sharesDataWith(b));
    OptionalClip copy = opt;
    EXPECT_TRUE(copy->sharesDataWith(b));
    opt = std::nullopt;
    EXPECT_FALSE(opt.has_value());
    opt = makeEmptyClip();
    EXPECT_TRUE(opt.has_value());
    copy = opt;
    EXPECT_EQ(copy->noteCount(), 0u);

    LayerClips group = makeEmptyLayerClips();
    LayerClips other = group;
    // Assigning other to group shares the clip stored at the Arp layer's index, which is 2 here.
    other[layerIndex(LayerId::Arp)] = a;
    group = other;
    EXPECT_TRUE(group[2].sharesDataWith(a));
}

} // namespace
} // namespace qv
