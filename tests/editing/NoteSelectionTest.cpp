/*
 * Tests a set of note ids that stays sorted, holds no duplicates and never holds id 0, together
 * with a version counter that rises only when the contents really change. It also tests the free
 * functions that read this set against an EditModel: pruning deleted ids, listing unselected ids
 * filtered by the hidden and locked flags, and bounding the selected notes. Each test builds its
 * own model and selection, so no state carries over between tests.
 */
#include "editing/NoteSelection.h"
#include "tests/support/NoteFixtures.h"

#include <gtest/gtest.h>

namespace qv::editor {
namespace {

using test::note;

// Notes 1..4: 1 plain, 2 hidden (ghost), 3 locked, 4 plain.
EditModel fourNotes()
{
    NoteEvent hidden = note(1, 1, 62);
    hidden.ghost = true;
    NoteEvent locked = note(2, 2, 55);
    locked.locked = true;
    EditModel m;
    // The fixture relies on modelDataFromClip numbering the notes 1..4 in list order. note takes
    // start, length and pitch, so note 3 spans beats 2 to 4 at pitch 55.
    m.setData(modelDataFromClip(test::clipOf({note(0, 0.5, 60), hidden, locked, note(3, 1, 67)})));
    return m;
}

TEST(NoteSelection, SetSortsDropsDuplicatesAndZeroAndCountsOnlyChanges)
{
    NoteSelection s;
    EXPECT_EQ(s.version(), 0u);
    // Id 0 is dropped and the repeated 5 is kept once, leaving {3, 5} and one version step.
    s.set({5, 3, 5, 0});
    EXPECT_EQ(s.ids(), (std::vector<uint32_t>{3, 5}));
    EXPECT_EQ(s.version(), 1u);
    // The same set in another order and without the 0 normalises to the same contents, so the
    // version stays 1.
    s.set({5, 3});
    EXPECT_EQ(s.version(), 1u);

    // selectOnly(0) empties the selection, which counts as a change only while something was
    // selected.
    s.selectOnly(0);
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(s.version(), 2u);
    s.selectOnly(0);
    EXPECT_EQ(s.version(), 2u);
    s.selectOnly(4);
    EXPECT_EQ(s.ids(), (std::vector<uint32_t>{4}));
    EXPECT_EQ(s.version(), 3u);

    s.clear();
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(s.version(), 4u);
    s.clear();
    EXPECT_EQ(s.version(), 4u);
}

TEST(NoteSelection, IdsAboveTwoToTheThirtyOneSortUnsigned)
{
    NoteSelection s;
    const uint32_t big = 0x80000005u;
    // The ids compare as unsigned values, so 0x80000005 sorts between 7 and 0xFFFFFFFF.
    s.set({big, 7, 0xFFFFFFFFu});
    EXPECT_EQ(s.ids(), (std::vector<uint32_t>{7, big, 0xFFFFFFFFu}));
    EXPECT_TRUE(s.contains(big));
    EXPECT_TRUE(s.contains(0xFFFFFFFFu));
    EXPECT_FALSE(s.contains(8));
}

TEST(NoteSelection, PruneDropsDeletedNotesOnly)
{
    EditModel m = fourNotes();
    NoteSelection s;
    s.set({1, 3, 4});
    // When every selected id still exists, prune reports false and leaves the version alone.
    EXPECT_FALSE(s.prune(m));
    EXPECT_EQ(s.version(), 1u);

    // A change whose after side is empty deletes note 3, and setData installs the result.
    m.setData(applyNoteChanges(m, {{3, m.findNote(3)->note, std::nullopt}}, ChangeDirection::Forward));
    EXPECT_TRUE(s.prune(m));
    EXPECT_EQ(s.ids(), (std::vector<uint32_t>{1, 4}));
    EXPECT_EQ(s.version(), 2u);
    EXPECT_FALSE(s.prune(m));
}

TEST(NoteSelection, UnselectedIdsHonourTheHiddenAndLockedFlags)
{
    const EditModel m = fourNotes();
    NoteSelection s;
    s.set({2, 4});
    struct Case {
        bool hidden, locked;
        std::vector<uint32_t> expected;
    };
    // With {2, 4} selected, only 1 and 3 are unselected. Note 3 is listed only when locked notes
    // are included. Ghost note 2 is selected, so the hidden flag makes no difference here.
    const Case cases[] = {
        {false, false, {1}},
        {false, true, {1, 3}}, // the piano roll's invert
        {true, false, {1}},
        {true, true, {1, 3}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(unselectedNoteIds(m, s, c.hidden, c.locked), c.expected) << c.hidden << c.locked;

    s.set({});
    EXPECT_EQ(unselectedNoteIds(m, s, false, false), (std::vector<uint32_t>{1, 4}));
    EXPECT_EQ(unselectedNoteIds(m, s, true, true), (std::vector<uint32_t>{1, 2, 3, 4}));
}

TEST(NoteSelection, BoundsSpanTheExistingSelectedNotes)
{
    EditModel m = fourNotes();
    NoteSelection s;
    s.selectOnly(3);
    auto one = selectionBounds(m, s);
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ(one->start, 2.0);
    EXPECT_EQ(one->end, 4.0);
    EXPECT_EQ(one->lowPitch, 55);
    EXPECT_EQ(one->highPitch, 55);

    // Id 99 has no note and is ignored. The span runs from note 1's start at 0 to the end at 4 of
    // notes 3 and 4, with pitches 55 to 67.
    s.set({1, 3, 4, 99});
    auto all = selectionBounds(m, s);
    ASSERT_TRUE(all.has_value());
    EXPECT_EQ(all->start, 0.0);
    EXPECT_EQ(all->end, 4.0);
    EXPECT_EQ(all->lowPitch, 55);
    EXPECT_EQ(all->highPitch, 67);

    s.set({1});
    m.setData(applyNoteChanges(m, {{1, m.findNote(1)->note, std::nullopt}}, ChangeDirection::Forward));
    // The selection still names note 1, but no selected note exists any more, so there are no
    // bounds.
    EXPECT_FALSE(selectionBounds(m, s).has_value());
}

} // namespace
} // namespace qv::editor
