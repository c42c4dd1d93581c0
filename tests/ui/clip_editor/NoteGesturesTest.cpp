/*
 * Tests the free functions behind note gestures: beat snapping with a grid and magnet targets,
 * finding the nearest pitch in a scale mask, pitch snapping under scale lock, selecting newly
 * created notes, and building the copy-notes command. Each test builds its inputs directly, as
 * SnapSettings, NoteGestureContext or an EditModel from the fixtures, and checks the returned
 * values without any view.
 */
#include "editing/NoteSelection.h"
#include "tests/support/EditModelFixtures.h"
#include "theory/Scales.h"
#include "ui/clip_editor/NoteGestures.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace qv::ui {
namespace {

TEST(NoteGestures, SnapNoteBeatPrefersANearerMagnetTargetToTheGrid)
{
    // 96 px per beat: the magnet reaches 6 px = 0.0625 beat; grid 1/16.
    struct Case {
        const char* name;
        double beat;
        bool snapOn;
        bool bypass;
        std::vector<double> targets;
        double expected;
        uint8_t kind;
        double target;
    };
    // Traces at 1.45 on a quarter-beat grid: the grid line at 1.5 is 0.05 away. A magnet at 1.41
    // is 0.04 away and within reach, so it wins. One at 1.39 is within reach but 0.06 away, so the
    // grid wins. 1.38 is 0.07 away, beyond the 0.0625 reach. In the tie case both targets lie
    // 0.0234375 from 1.03125, and the earlier one is taken. Below zero, the beat clamps to 0 even
    // with snap off.
    const Case cases[] = {
        {"grid", 1.45, true, false, {}, 1.5, SnapResult::kGrid, 0.0},
        {"magnet nearer than the grid line", 1.45, true, false, {1.41}, 1.41, SnapResult::kMagnet, 1.41},
        {"grid line nearer than the magnet", 1.45, true, false, {1.39}, 1.5, SnapResult::kGrid, 0.0},
        {"magnet out of reach", 1.45, true, false, {1.0, 1.38}, 1.5, SnapResult::kGrid, 0.0},
        {"the nearer of two targets", 1.46, true, false, {1.42, 1.48}, 1.48, SnapResult::kMagnet, 1.48},
        {"two targets equally near: the earlier", 1.03125, true, false, {1.0078125, 1.0546875}, 1.0078125,
         SnapResult::kMagnet, 1.0078125},
        {"Alt bypasses", 1.45, true, true, {1.41}, 1.45, SnapResult::kFree, 0.0},
        {"below zero", -0.2, true, false, {}, 0.0, SnapResult::kGrid, 0.0},
        {"snap off", 1.45, false, false, {1.41}, 1.45, SnapResult::kFree, 0.0},
        {"snap off below zero", -0.2, false, false, {}, 0.0, SnapResult::kFree, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SnapSettings s;
        s.snapOn = c.snapOn;
        s.snapBypass = c.bypass;
        // A null pointer when there are no targets, so the grid-only cases also exercise the path
        // with no magnet list.
        s.magnetBeats = c.targets.empty() ? nullptr : &c.targets;
        s.magnetRadius = 6.0 / 96.0;
        const SnapResult r = snapNoteBeat(c.beat, s);
        EXPECT_DOUBLE_EQ(r.beat, c.expected);
        EXPECT_EQ(r.kind, c.kind);
        if (c.kind == SnapResult::kMagnet) {
            EXPECT_DOUBLE_EQ(r.target, c.target);
        }
    }

    // Triplet sixteenths step by 1/6 beat.
    SnapSettings triplet;
    triplet.gridModifier = 2;
    // With sixths, 0.3 lies 0.0333 from 2/6 and 0.133 from 1/6, so it snaps to 1/3.
    EXPECT_NEAR(snapNoteBeat(0.3, triplet).beat, 1.0 / 3.0, 1e-12);
}

TEST(NoteGestures, NearestPitchInMaskLooksDownFirstAndStaysInRange)
{
    const uint16_t cMajor = 0xAB5;
    EXPECT_EQ(cMajor, theory::scaleMask(0, theory::kScaleIonian));
    // 61 is out of the mask; 60 lies below, and the search looks down first. For 66 both
    // neighbours, 65 and 67, are a semitone away, and the lower one wins. An empty mask leaves the
    // pitch as it is. At 0 nothing lies below, so the search goes up to 1.
    EXPECT_EQ(nearestPitchInMask(61, cMajor), 60);
    EXPECT_EQ(nearestPitchInMask(66, cMajor), 65);
    EXPECT_EQ(nearestPitchInMask(64, cMajor), 64);
    EXPECT_EQ(nearestPitchInMask(60, 0), 60);
    EXPECT_EQ(nearestPitchInMask(127, 0x100), 116) << "only G# is in the mask; 128 and up do not exist";
    EXPECT_EQ(nearestPitchInMask(0, 0x002), 1);
}

TEST(NoteGestures, ScaleSnapOfAPitchNeedsSnapScaleLockAndNoBypass)
{
    NoteGestureContext c;
    c.scaleLock = true;
    c.key = 2; // D major: C#, not C
    c.scale = theory::kScaleIonian;
    // 60 is out of D major, and snapping looks down first, to 59.
    EXPECT_EQ(snapNotePitch(c, 60, false), 59);
    EXPECT_EQ(snapNotePitch(c, 60, true), 60);
    EXPECT_EQ(snapNotePitch(c, 200, false), 127) << "clamped first; 127 is G, in D major";
    c.snap.snapOn = false;
    EXPECT_EQ(snapNotePitch(c, 60, false), 60);
    c.snap.snapOn = true;
    c.scaleLock = false;
    // With scale lock off, the pitch is still clamped into 0..127.
    EXPECT_EQ(snapNotePitch(c, -3, false), 0);
}

TEST(NoteGestures, SelectNotesFromIdSelectsTheNewestNotes)
{
    editor::EditModel model = test::modelOf({test::note(0, 1, 60), test::note(1, 1, 62), test::note(2, 1, 64)});
    editor::NoteSelection selection;
    selection.set({1});
    // Ids 2 and 3 are selected, and the earlier selection of id 1 is dropped. Starting from 4,
    // past the newest id, selects nothing.
    selectNotesFromId(model, 2, selection);
    EXPECT_EQ(selection.ids(), (std::vector<uint32_t>{2, 3}));
    selectNotesFromId(model, 4, selection);
    EXPECT_TRUE(selection.empty());
}

TEST(NoteGestures, CopiesKeepTheFlagsOfTheNotesTheyCopy)
{
    NoteEvent lockedNote = test::locked(test::note(1, 1, 62));
    NoteEvent muted = test::note(2, 1, 64);
    muted.muted = true;
    // A locked note at 3 blocks a copy that would start inside it.
    editor::EditModel model = test::modelOf({test::note(0, 1, 60), lockedNote, muted, test::locked(test::note(3, 1, 60))});

    // Each copy is shifted four beats: the locked note's copy lands at 5 and the muted note's at
    // 6. The third copy is moved inside the locked note at 3 and must be dropped. The fourth is
    // placed at 9 and locked.
    std::vector<NoteEvent> copies = {lockedNote, muted, test::note(3.5, 1, 60), test::note(0.5, 1, 62)};
    for (NoteEvent& c : copies)
        c.start += 4.0;
    copies[2].start = 3.5; // inside the locked note at 3: dropped
    copies[3].locked = true;
    copies[3].start = 9.0;
    auto command = makeCopyNotesCommand(model, copies, 1);
    ASSERT_EQ(command->name(), "Create notes");
    std::vector<NoteEvent> made;
    // A change with id 0 and an `after` value is a created note.
    for (const auto& change : command->changes())
        if (change.id == 0 && change.after)
            made.push_back(*change.after);
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0].start, 5.0);
    EXPECT_TRUE(made[0].locked);
    EXPECT_TRUE(made[0].edited);
    EXPECT_EQ(made[1].start, 6.0);
    EXPECT_TRUE(made[1].muted);
    EXPECT_FALSE(made[1].locked);
    EXPECT_EQ(made[2].start, 9.0);
    EXPECT_TRUE(made[2].locked) << "the copy after the dropped one is still matched to its own note";
}

} // namespace
} // namespace qv::ui
