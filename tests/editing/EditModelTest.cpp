/*
 * Tests an editing model that keeps its notes as an immutable shared ModelData, where each note
 * carries a numeric id. applyNoteChanges builds a new state from a list of before/after note pairs
 * and leaves the installed one alone. setData installs a state and raises the version, and
 * snapshot() rebuilds a Clip from the installed state once per version. The tests cover id
 * numbering and nextId growth, forward/backward round trips, clamping of stored values, and the
 * order of notes that tie.
 */
#include "editing/EditModel.h"
#include "plugin/MusicalTime.h"
#include "tests/support/NoteFixtures.h"

#include "tests/support/NonFinite.h"

#include <gtest/gtest.h>

#include <limits>

namespace qv::editor {
namespace {

using test::note;

using test::kNaN;

// A model opened from a clip of three notes (ids 1..3 in clip order) with lanes.
EditModel openedModel()
{
    // The notes are listed out of start order. The checks below show id 1 going to the note at
    // beat 0 (pitch 60), so ids follow start order rather than list order.
    ClipData d;
    d.length = 8.0;
    d.genVariation = 5;
    d.notes = {note(2, 1, 64), note(0, 1, 60), note(1, 0.5, 62)};
    d.bends = {{1.0, 9000, 1}};
    d.ccs = {{0.5, 1, 64, 1}};
    EditModel m;
    m.setData(modelDataFromClip(makeClip(std::move(d))));
    return m;
}

// Keeps the stored order, so comparisons check both which ids exist and their order.
std::vector<uint32_t> idsOf(const ModelData& d)
{
    std::vector<uint32_t> ids;
    for (const auto& e : d.notes)
        ids.push_back(e.id);
    return ids;
}

TEST(EditModel, NewModelIsEmptyWithAStaleSnapshot)
{
    EditModel m;
    // Version stays 0 until the first setData; openedModel's single install gives 1.
    EXPECT_EQ(m.version(), 0u);
    EXPECT_EQ(m.data()->length, 4.0);
    EXPECT_FALSE(m.data()->locked);
    EXPECT_TRUE(m.data()->notes.empty());
    EXPECT_EQ(m.data()->nextId, 1u);
    EXPECT_EQ(m.snapshot().data(), makeEmptyClip().data());
}

TEST(EditModel, OpeningAClipNumbersItsNotesInClipOrder)
{
    EditModel m = openedModel();
    EXPECT_EQ(m.version(), 1u);
    const ModelData& d = *m.data();
    EXPECT_EQ(idsOf(d), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(d.notes[0].note.pitch, 60);
    EXPECT_EQ(d.notes[2].note.pitch, 64);
    EXPECT_EQ(d.nextId, 4u);
    EXPECT_EQ(d.length, 8.0);
    EXPECT_EQ(d.genVariation, 5u);
    ASSERT_EQ(d.bends.size(), 1u);
    ASSERT_EQ(d.ccs.size(), 1u);

    ASSERT_NE(m.findNote(2), nullptr);
    EXPECT_EQ(m.findNote(2)->note.pitch, 62);
    // Id 0 is never given out, and 4 is only the next free id, not a note.
    EXPECT_EQ(m.findNote(0), nullptr);
    EXPECT_EQ(m.findNote(4), nullptr);
}

TEST(EditModel, EmptyChangeListKeepsEverything)
{
    EditModel m = openedModel();
    ModelDataPtr next = applyNoteChanges(m, {}, ChangeDirection::Forward);
    EXPECT_NE(next, m.data()); // a new state, never the installed one changed
    EXPECT_EQ(idsOf(*next), idsOf(*m.data()));
    EXPECT_EQ(next->bends, m.data()->bends);
    EXPECT_EQ(next->ccs, m.data()->ccs);
    EXPECT_EQ(next->nextId, m.data()->nextId);
    EXPECT_EQ(m.version(), 1u); // not installed
}

TEST(EditModel, CreatedNoteComesAndGoesAndNextIdNeverFalls)
{
    EditModel m = openedModel();
    // NoteChange is {id, before, after}. No before side means a creation: Forward stores the after
    // side, and Backward restores the empty before side, which removes the note.
    const NoteChange create{7, std::nullopt, note(3, 1, 70)};

    m.setData(applyNoteChanges(m, {create}, ChangeDirection::Forward));
    ASSERT_NE(m.findNote(7), nullptr);
    EXPECT_EQ(m.findNote(7)->note.pitch, 70);
    EXPECT_EQ(idsOf(*m.data()), (std::vector<uint32_t>{1, 2, 3, 7}));
    // Creating id 7 lifts nextId to at least 8.
    EXPECT_GE(m.data()->nextId, 8u);

    m.setData(applyNoteChanges(m, {create}, ChangeDirection::Backward));
    EXPECT_EQ(m.findNote(7), nullptr);
    // Undoing the creation leaves nextId at 8, so id 7 cannot be handed out again.
    EXPECT_EQ(m.data()->nextId, 8u);
}

TEST(EditModel, StoredSidesAreSanitised)
{
    EditModel m;
    // Every field is out of range. Start -2 becomes 0, length 0 becomes kMinNoteBeats, pitch 200
    // becomes 127, and channel 0 and velocity 0 both become 1.
    NoteEvent wild = note(-2, 0, 200, 0, 0);
    m.setData(applyNoteChanges(m, {{7, std::nullopt, wild}}, ChangeDirection::Forward));
    ASSERT_NE(m.findNote(7), nullptr);
    const NoteEvent& n = m.findNote(7)->note;
    EXPECT_EQ(n.pitch, 127);
    EXPECT_EQ(n.velocity, 1);
    EXPECT_EQ(n.channel, 1);
    EXPECT_EQ(n.start, 0.0);
    EXPECT_EQ(n.length, kMinNoteBeats);
}

TEST(EditModel, MixedChangeListMergesByIdAndRoundTrips)
{
    EditModel m = openedModel();
    const ModelDataPtr original = m.data();
    NoteEvent moved = m.findNote(2)->note;
    moved.start = 3.0;
    // Unsorted: a creation beyond the last id, a change in the middle, a deletion first.
    std::vector<NoteChange> changes = {
        {9, std::nullopt, note(4, 1, 72)},
        {2, m.findNote(2)->note, moved},
        {1, m.findNote(1)->note, std::nullopt},
    };
    // Forward deletes id 1, moves id 2 to beat 3 and creates id 9. The result is ordered by id,
    // and nextId becomes 9 + 1.
    m.setData(applyNoteChanges(m, changes, ChangeDirection::Forward));
    EXPECT_EQ(idsOf(*m.data()), (std::vector<uint32_t>{2, 3, 9}));
    EXPECT_EQ(m.findNote(2)->note.start, 3.0);
    EXPECT_EQ(m.data()->nextId, 10u);

    // Backward applies each before side: id 9 goes, id 1 returns and id 2 is back at beat 1.
    // nextId does not fall back.
    m.setData(applyNoteChanges(m, changes, ChangeDirection::Backward));
    const ModelData& back = *m.data();
    ASSERT_EQ(idsOf(back), idsOf(*original));
    for (size_t i = 0; i < back.notes.size(); ++i)
        EXPECT_TRUE(sameNote(back.notes[i].note, original->notes[i].note));
    EXPECT_EQ(back.nextId, 10u);
}

TEST(EditModel, TwoEntriesForOneIdNeverDuplicateTheNote)
{
    EditModel m = openedModel();
    const NoteEvent old = m.findNote(2)->note;
    // Both entries name id 2. The note is replaced rather than added twice, and the list order
    // picks the winner.
    m.setData(applyNoteChanges(m, {{2, old, note(0, 1, 40)}, {2, old, note(0, 1, 41)}}, ChangeDirection::Forward));
    EXPECT_EQ(idsOf(*m.data()), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(m.findNote(2)->note.pitch, 41); // the later entry decides
}

TEST(EditModel, ReserveIdsLeavesVersionAndSnapshot)
{
    EditModel m;
    m.setData(applyNoteChanges(m, {{11, std::nullopt, note(0, 1, 60)}}, ChangeDirection::Forward));
    ASSERT_EQ(m.data()->nextId, 12u);
    const Clip before = m.snapshot();
    const uint64_t version = m.version();

    // Returns the first reserved id (12) and skips 12, 13 and 14. Nothing is installed, so the
    // version and the cached snapshot stay as they were.
    EXPECT_EQ(m.reserveIds(3), 12u);
    EXPECT_EQ(m.data()->nextId, 15u);
    EXPECT_EQ(m.version(), version);
    EXPECT_TRUE(m.snapshot().sharesDataWith(before));
    ASSERT_NE(m.findNote(11), nullptr);
}

TEST(EditModel, SnapshotIsCachedPerVersion)
{
    EditModel m = openedModel();
    const Clip first = m.snapshot();
    EXPECT_TRUE(m.snapshot().sharesDataWith(first));
    EXPECT_EQ(first->length, 8.0);
    EXPECT_EQ(first->genVariation, 5u);
    ASSERT_EQ(first->notes.size(), 3u);
    EXPECT_EQ(first->notes[0].pitch, 60);
    EXPECT_EQ(first->bends.size(), 1u);

    // Installing the very same state still counts as a new version. The snapshot is rebuilt into
    // new storage with equal contents.
    m.setData(m.data());
    EXPECT_FALSE(m.snapshot().sharesDataWith(first));
    EXPECT_EQ(m.snapshot().data(), first.data());
}

TEST(EditModel, FullTiesKeepIdOrderInTimeOrderAndSnapshot)
{
    EditModel m;
    NoteEvent a = note(1, 1, 60);
    a.velocity = 50;
    NoteEvent b = note(1, 1, 60);
    b.velocity = 90;
    // Id 3 is the quieter note; id 8 the louder; id 5 starts earlier.
    m.setData(applyNoteChanges(m, {{8, std::nullopt, b}, {3, std::nullopt, a}, {5, std::nullopt, note(0.5, 1, 70)}},
                               ChangeDirection::Forward));
    // Id 5 starts at 0.5 and so comes first. Ids 3 and 8 match in start, length and pitch, so the
    // lower id comes first even though 8 was listed first. The snapshot uses the same order, so
    // the velocities read 50 then 90.
    EXPECT_EQ(noteIdsInTimeOrder(m), (std::vector<uint32_t>{5, 3, 8}));
    const Clip& clip = m.snapshot();
    ASSERT_EQ(clip->notes.size(), 3u);
    EXPECT_EQ(clip->notes[1].velocity, 50);
    EXPECT_EQ(clip->notes[2].velocity, 90);
}

TEST(EditModel, SameNoteComparesEveryField)
{
    const NoteEvent base = note(1, 1, 60);
    EXPECT_TRUE(sameNote(base, base));
    EXPECT_TRUE(equalNoteOffsets(base, base));

    NoteEvent velOffset = base;
    velOffset.velocityOffset = 3;
    EXPECT_FALSE(sameNote(base, velOffset));
    EXPECT_FALSE(equalNoteOffsets(base, velOffset));

    NoteEvent nan = base;
    nan.start = kNaN;
    // A NaN start makes the note unequal even to itself, because the comparison is a plain float
    // equality.
    EXPECT_FALSE(sameNote(nan, nan));

    NoteEvent flag = base;
    flag.generated = true;
    EXPECT_FALSE(sameNote(base, flag));
    EXPECT_TRUE(equalNoteOffsets(base, flag)); // only offsets looked at

    NoteEvent shifted = base;
    shifted.shift = -4;
    EXPECT_FALSE(equalNoteOffsets(base, shifted));

    // Two empty sides or two equal sides make a no-op. A flag difference or a creation does not.
    EXPECT_TRUE((NoteChange{3, std::nullopt, std::nullopt}.isNoOp()));
    EXPECT_TRUE((NoteChange{3, base, base}.isNoOp()));
    EXPECT_FALSE((NoteChange{3, base, flag}.isNoOp()));
    EXPECT_FALSE((NoteChange{3, std::nullopt, base}.isNoOp()));
}

TEST(EditModel, WithLanesSanitisesAndSortsWithoutInstalling)
{
    EditModel m = openedModel();
    // Bend time -1 clamps to 0, value 20000 to 16383 and channel 0 to 1. The bends come back
    // sorted by time. The CC value 300 clamps to 127, and at equal times the controller-1 entry
    // comes first even though it was listed second.
    ModelDataPtr next = m.withLanes({{2.0, 8192, 1}, {-1.0, 20000, 0}, {1.0, 100, 3}},
                                    {{1.0, 11, 5, 1}, {1.0, 1, 300, 1}});
    ASSERT_EQ(next->bends.size(), 3u);
    EXPECT_EQ(next->bends[0].time, 0.0);
    EXPECT_EQ(next->bends[0].value, 16383);
    EXPECT_EQ(next->bends[0].channel, 1);
    EXPECT_EQ(next->bends[1].time, 1.0);
    EXPECT_EQ(next->bends[2].time, 2.0);
    ASSERT_EQ(next->ccs.size(), 2u);
    EXPECT_EQ(next->ccs[0].controller, 1);
    EXPECT_EQ(next->ccs[0].value, 127);
    EXPECT_EQ(idsOf(*next), idsOf(*m.data()));
    EXPECT_EQ(next->nextId, m.data()->nextId);
    // The installed state still has its single bend and the version is unchanged: withLanes only
    // returns a new state.
    EXPECT_EQ(m.data()->bends.size(), 1u);
    EXPECT_EQ(m.version(), 1u);
}

} // namespace
} // namespace qv::editor
