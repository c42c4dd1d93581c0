/*
 * Checks NoteIntervalIndex, which keeps a model's notes sorted by start then id and records the
 * version it was built from. Random note sets of several sizes are queried with touching and
 * overlapping walks and a pitch range query, and each answer is compared with a plain scan of all
 * the notes. Further tests check that refresh rebuilds only when the model's version changes.
 * Others check that hitTest picks the note and the edge or body zone under a point, through the
 * view's scroll and its row layout.
 */
#include "editing/NoteEditCommands.h"
#include "editing/UndoHistory.h"
#include "plugin/Rng.h"
#include "tests/support/EditModelFixtures.h"
#include "ui/clip_editor/NoteIntervalIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace qv::ui {
namespace {

using test::note;
using Ids = std::vector<uint32_t>;

NoteEvent hidden(NoteEvent n)
{
    n.ghost = true;
    return n;
}

// Notes with ids 1..n: starts on a coarse grid (so that starts tie) or free,
// some of length 0, pitches 58..62, some hidden.
std::vector<editor::NoteEntry> randomNotes(uint64_t seed, size_t n)
{
    // A fixed seed makes each note set, and so each failure, reproducible.
    Rng rng(seed);
    std::vector<editor::NoteEntry> notes;
    for (uint32_t id = 1; id <= n; ++id) {
        NoteEvent e;
        // Half the starts fall on a quarter-beat grid from 0 to 15.75, so starts tie. The rest are
        // free between 0 and 16.
        e.start = rng.chance(0.5) ? rng.below(64) / 4.0 : rng.uniform() * 16.0;
        // About 15 % of the notes get length 0, which tests the bounds at a single point.
        e.length = rng.chance(0.15) ? 0.0 : rng.uniform() * 4.0;
        e.pitch = 58 + static_cast<int32_t>(rng.below(5));
        e.ghost = rng.chance(0.2);
        notes.push_back({id, e});
    }
    return notes;
}

// A model of exactly these notes with ids 1..n in the order given, unsanitised
// (a length of 0 stays 0).
editor::EditModel rawModel(const std::vector<NoteEvent>& notes)
{
    editor::ModelData data;
    for (const NoteEvent& n : notes)
        data.notes.push_back({data.nextId++, n});
    editor::EditModel model;
    model.setData(editor::makeModelData(std::move(data)));
    return model;
}

Ids sorted(Ids ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

TEST(NoteIntervalIndex, BothWalksAndTheRangeQueryMatchAScanOfEveryNote)
{
    for (const uint64_t seed : {1u, 2u, 3u}) {
        for (const size_t n : {size_t{0}, size_t{1}, size_t{2}, size_t{7}, size_t{64}, size_t{500}}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << n << " notes");
            const std::vector<editor::NoteEntry> notes = randomNotes(seed, n);
            NoteIntervalIndex index;
            // Version 5 is only a tag, which builtFrom must echo.
            index.build(notes, 5);
            EXPECT_EQ(index.builtFrom, 5);
            ASSERT_EQ(index.entries.size(), n);
            // Ties on start are broken by ascending id.
            EXPECT_TRUE(std::is_sorted(index.entries.begin(), index.entries.end(), [](const auto& a, const auto& b) {
                return a.note.start != b.note.start ? a.note.start < b.note.start : a.id < b.id;
            }));

            // The query stream is seeded from both the note seed and the count, so each
            // combination gets its own queries.
            Rng rng(seed * 7919u + n);
            // The bounds reach outside the notes (-2 to 20), and grid bounds land exactly on note
            // starts and ends.
            for (int q = 0; q < 300; ++q) {
                // Free bounds, grid bounds (on note starts and ends) and zero widths.
                double a = rng.chance(0.5) ? rng.below(80) / 4.0 - 1.0 : rng.uniform() * 22.0 - 2.0;
                // A quarter of the queries have zero width (b == a).
                double b = rng.chance(0.25) ? a : a + rng.uniform() * 3.0;
                // Pitch bounds from 57 up to p + 2, partly outside the notes' 58 to 62.
                const int32_t p = 57 + static_cast<int32_t>(rng.below(7));
                const int32_t pq = p + static_cast<int32_t>(rng.below(3));
                Ids touching, overlapping, touchingScan, overlappingScan, rangeScan;
                index.forEachTouching(a, b, [&](const editor::NoteEntry& e) { touching.push_back(e.id); });
                index.forEachOverlapping(a, b, [&](const editor::NoteEntry& e) { overlapping.push_back(e.id); });
                for (const editor::NoteEntry& e : notes) {
                    const double s = e.note.start, end = s + e.note.length;
                    // Touching is closed: a note ending at a or starting at b counts, as does a
                    // length-0 note on either bound.
                    if (a <= end && s <= b)
                        touchingScan.push_back(e.id);
                    // Overlapping is open: shared endpoints alone do not count. A zero-width query
                    // at a matches only notes with s < a < end.
                    if (a < end && s < b) {
                        overlappingScan.push_back(e.id);
                        // The range query also keeps the pitch bounds inclusive and leaves out
                        // hidden notes.
                        if (e.note.pitch >= p && e.note.pitch <= pq && !e.note.ghost)
                            rangeScan.push_back(e.id);
                    }
                }
                SCOPED_TRACE(testing::Message() << "query " << a << ".." << b << ", pitches " << p << ".." << pq);
                // The scan walks notes in id order, so the walks' results are sorted before
                // comparing.
                EXPECT_EQ(sorted(touching), touchingScan);
                EXPECT_EQ(sorted(overlapping), overlappingScan);
                // Bounds in either order; the ids come out ascending.
                EXPECT_EQ(index.notesInRange(b, a, pq, p), rangeScan);
            }
        }
    }
}

TEST(NoteIntervalIndex, RebuildsOnlyForANewModelVersion)
{
    // Id 1 starts at beat 2 and id 2 at beat 0.
    editor::EditModel model = rawModel({note(2, 1, 60), note(0, 1, 62)});
    NoteIntervalIndex index;
    EXPECT_EQ(index.builtFrom, NoteIntervalIndex::kStale);
    // refresh returns true only when it rebuilt.
    EXPECT_TRUE(index.refresh(model));
    EXPECT_EQ(index.builtFrom, static_cast<int64_t>(model.version()));
    ASSERT_EQ(index.entries.size(), 2u);
    // Id 2 comes first because it starts earlier.
    EXPECT_EQ(index.entries[0].id, 2u) << "sorted by start";

    EXPECT_FALSE(index.refresh(model));
    editor::UndoHistory history;
    // Deleting note 1 gives a new model version, so the next refresh rebuilds.
    ASSERT_TRUE(history.execute(model, editor::makeDeleteNotesCommand(model, {1}), false));
    EXPECT_TRUE(index.refresh(model));
    EXPECT_EQ(index.entries.size(), 1u);
}

// The hit test at 96 px per beat and 16 px rows; pitch 60 lies in the row
// from y 112 to 128 (scroll row 60).
struct HitCase {
    const char* what;
    std::vector<NoteEvent> notes;
    double x;
    NoteHit expected;
};

TEST(NoteIntervalIndex, HitTestPicksTheLatestNoteOfTheRowAndTheZoneOfThePress)
{
    // At 96 px per beat, beat 1 is x 96 and the note covers x 96 to 106.
    const NoteEvent tenPixels = note(1.0, 10.0 / 96.0, 60); // x 96..106
    // On the 10 px note the left zone ends 4 px in and the right zone starts 6 px in. The zones
    // reach 2 px outside the note but not 3, and on a long note each stays within 6 px of its
    // edge.
    const HitCase cases[] = {
        {"overlap: the later start", {note(1, 2, 60), note(1.5, 1, 60)}, 192.0, {2, NoteHitZone::Body}},
        {"overlap: the later start, whatever the id order", {note(1.5, 1, 60), note(1, 2, 60)}, 192.0,
         {1, NoteHitZone::Body}},
        {"equal starts: the larger id", {note(1, 1, 60), note(1, 2, 60)}, 140.0, {2, NoteHitZone::Body}},
        {"4 px in: left edge", {tenPixels}, 100.0, {1, NoteHitZone::LeftEdge}},
        {"5 px in: body", {tenPixels}, 101.0, {1, NoteHitZone::Body}},
        {"6 px in: right edge", {tenPixels}, 102.0, {1, NoteHitZone::RightEdge}},
        {"2 px before the start: left edge", {tenPixels}, 94.0, {1, NoteHitZone::LeftEdge}},
        {"3 px before the start: nothing", {tenPixels}, 93.0, {}},
        {"2 px after the end: right edge", {tenPixels}, 108.0, {1, NoteHitZone::RightEdge}},
        {"3 px after the end: nothing", {tenPixels}, 109.0, {}},
        {"a long note's edge zones stop at 6 px", {note(1, 1, 60)}, 96.0 + 7.0, {1, NoteHitZone::Body}},
        {"a long note's right zone", {note(1, 1, 60)}, 192.0 - 6.0, {1, NoteHitZone::RightEdge}},
        {"a hidden note: nothing", {hidden(note(1, 1, 60))}, 140.0, {}},
        {"a hidden note over a visible one: the visible one", {note(1, 1, 60), hidden(note(1.2, 1, 60))}, 140.0,
         {1, NoteHitZone::Body}},
        {"another row: nothing", {note(1, 1, 61)}, 140.0, {}},
        {"a note of length 0: body", {note(1, 0, 60)}, 97.0, {1, NoteHitZone::Body}},
        {"no notes: nothing", {}, 140.0, {}},
    };
    editor::ViewTransform view;
    view.scrollRow = 60.0;
    // Unfolded rows, one per pitch, so pitch 60 sits at scroll row 60.
    const editor::PitchRows rows = editor::buildPitchRows(editor::FoldMode::Off, 0, {});
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.what);
        const editor::EditModel model = rawModel(c.notes);
        NoteIntervalIndex index;
        index.refresh(model);
        // y 120 lies mid-row of pitch 60.
        EXPECT_EQ(index.hitTest(view, rows, c.x, 120.0), c.expected);
    }
}

TEST(NoteIntervalIndex, HitTestFollowsTheScrollAndTheFoldedRows)
{
    // Ids 1 and 2 are pitches 64 and 67, both at beat 4.
    const editor::EditModel model = test::modelOf({note(4, 1, 64), note(4, 1, 67)}, 8.0);
    NoteIntervalIndex index;
    index.refresh(model);
    editor::ViewTransform view;
    // With the scroll at beat 3, beat 4 is at x 96 and the notes span x 96 to 192.
    view.scrollBeat = 3.0;
    view.contentBeats = 8.0;
    // Rows run from the top, so y 8 hits 67 (id 2) and y 24 hits 64 (id 1).
    const editor::PitchRows rows{67, 64}; // folded: only the used pitches
    view.rowCount = 2;
    EXPECT_EQ(index.hitTest(view, rows, 140.0, 8.0), (NoteHit{2, NoteHitZone::Body}));
    EXPECT_EQ(index.hitTest(view, rows, 140.0, 24.0), (NoteHit{1, NoteHitZone::Body}));
    // A point below the last row resolves to that last row.
    EXPECT_EQ(index.hitTest(view, rows, 140.0, 300.0), (NoteHit{1, NoteHitZone::Body})) << "below the last row";
    // x 40 is about beat 3.42, before either note starts.
    EXPECT_EQ(index.hitTest(view, rows, 40.0, 8.0), NoteHit{});
}

} // namespace
} // namespace qv::ui
