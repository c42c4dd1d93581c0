/*
 * Drives a VelocityLane with synthesised mouse, key and focus events, then checks the velocities,
 * the pending map, the undo history and the pixels that result. Each test builds a
 * VelocityLaneFixture, which owns the model, history and selection the lane points at. A gesture
 * runs as a press, any number of drags, then a release. The press picks a stem drag or a paint
 * stroke, and drags only fill pendingVelocities. Only the release writes one grouped undo step and
 * counts one edit. Escape, focus loss and cancelGesture drop the pending values instead.
 */
#include "tests/support/EditModelFixtures.h"
#include "tests/support/UiTestSupport.h"
#include "ui/clip_editor/VelocityLane.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace qv::ui {
namespace {

using test::note;

// Returns the note with its three flags set; the hidden argument is stored in the ghost field.
NoteEvent velocityLaneFlagged(NoteEvent n, bool locked, bool hidden, bool muted)
{
    n.locked = locked;
    n.ghost = hidden;
    n.muted = muted;
    return n;
}

// A lane 400 x 50 px on an edit state of its own, at 96 px per beat from
// beat 0, played with synthesised mouse events; counts the edits it reports.
struct VelocityLaneFixture {
    // The lane keeps pointers to this fixture's members and the callback captures this, so a
    // fixture is used where it was built. The view width and the component are both 400 px, so
    // beats map across the whole lane.
    explicit VelocityLaneFixture(std::vector<NoteEvent> notes, bool clipLocked = false)
        : model(test::modelOf(std::move(notes), 4.0, clipLocked))
    {
        lane.model = &model;
        lane.history = &history;
        lane.selection = &selection;
        lane.view.width = 400.0;
        lane.setSize(400, 50);
        lane.onEdited = [this] { ++edits; };
    }

    // The point of a beat at a velocity's height.
    juce::Point<float> at(double beat, int velocity) const
    {
        // Assumes 96 px per beat with no scroll, so beat 1.5 gives x 144. The height is taken from
        // the lane itself, so it always follows the lane's own mapping.
        return {static_cast<float>(beat * 96.0), lane.yOfVelocity(velocity)};
    }
    void press(juce::Point<float> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        // Remembers the press point, because every later drag and release passes it as the
        // mouse-down position, as a real drag would.
        down = p;
        lane.mouseDown(test::mouseEvent(lane, p, mods, p));
    }
    void drag(juce::Point<float> p)
    {
        lane.mouseDrag(test::mouseEvent(lane, p, juce::ModifierKeys::leftButtonModifier, down));
    }
    // Released with no buttons held, as a real mouse-up reports it.
    void release(juce::Point<float> p) { lane.mouseUp(test::mouseEvent(lane, p, {}, down)); }

    // The tests compare these in the order the notes were given.
    std::vector<int32_t> velocities() const { return test::velocitiesOf(model); }

    editor::EditModel model;
    editor::UndoHistory history;
    editor::NoteSelection selection;
    VelocityLane lane;
    juce::Point<float> down;
    int edits = 0;
};

TEST(VelocityLane, MapsVelocitiesToHeightsAndBeatsToX)
{
    VelocityLaneFixture f({});
    const struct {
        float y;
        int32_t velocity;
    } cases[] = {{4.0f, 127}, {46.0f, 1}, {25.0f, 64}, {0.0f, 127}, {50.0f, 1}, {13.0f, 100}};
    for (const auto& c : cases)
        EXPECT_EQ(f.lane.velocityAtY(c.y), c.velocity) << c.y;
    EXPECT_FLOAT_EQ(f.lane.yOfVelocity(127), 4.0f);
    EXPECT_FLOAT_EQ(f.lane.yOfVelocity(1), 46.0f);
    // Velocities outside 1 to 127 clamp to the ends of the range.
    EXPECT_FLOAT_EQ(f.lane.yOfVelocity(500), 4.0f);
    EXPECT_FLOAT_EQ(f.lane.yOfVelocity(-3), 46.0f);
    f.lane.view.scrollBeat = 0.5;
    f.lane.view.pixelsPerBeat = 40.0;
    // x is (beat - scrollBeat) x pixelsPerBeat, so (2.0 - 0.5) x 40 = 60.
    EXPECT_FLOAT_EQ(f.lane.xOfBeat(2.0), 60.0f);
    // A lane too low for the insets still maps.
    f.lane.setSize(400, 6);
    // At 6 px high the insets leave almost no room, yet y 4 still maps to the top velocity and y 5
    // already to the bottom one.
    EXPECT_EQ(f.lane.velocityAtY(4.0f), 127);
    EXPECT_EQ(f.lane.velocityAtY(5.0f), 1);
}

TEST(VelocityLane, DraggingASelectedStemMovesEverySelectedUnlockedNote)
{
    VelocityLaneFixture f({note(0, 1, 60, 1, 100), note(1, 1, 62, 1, 120), test::locked(note(2, 1, 64, 1, 90)),
                           note(3, 1, 65, 1, 50)});
    // Note ids count from 1 in the order given, so the selection holds the 100 and 120 notes and
    // the locked 90 note, but not the 50 note.
    f.selection.set({1, 2, 3});
    f.press(f.at(0, 100));
    EXPECT_EQ(f.lane.gestureMode, VelocityLane::kStemDrag);
    EXPECT_EQ(f.lane.dragNoteId, 1u);
    EXPECT_TRUE(f.lane.dragNoteSelected);
    f.drag(f.at(0, 110));
    // Moving the caught stem from 100 to 110 adds 10 to each selected unlocked note. 120 + 10
    // clamps to 127, the locked note 3 gets no entry, and the unselected note 4 is left alone.
    EXPECT_EQ(f.lane.pendingVelocities, (std::map<uint32_t, int32_t>{{1, 110}, {2, 127}}));
    EXPECT_EQ(f.velocities(), (std::vector<int32_t>{100, 120, 90, 50})); // nothing until the release
    f.release(f.at(0, 110));

    EXPECT_EQ(f.velocities(), (std::vector<int32_t>{110, 127, 90, 50}));
    EXPECT_TRUE(f.model.findNote(1)->note.edited);
    ASSERT_EQ(f.history.size(), 1u);
    EXPECT_EQ(f.history.command(0).name(), "Edit velocity");
    // The gesture lands as one compound command with a Set velocity child per changed note; only
    // notes 1 and 2 changed, hence two children.
    const auto& group = dynamic_cast<const editor::CompoundCommand&>(f.history.command(0));
    ASSERT_EQ(group.children().size(), 2u);
    EXPECT_EQ(group.children()[0]->name(), "Set velocity");
    EXPECT_EQ(f.edits, 1);
    EXPECT_EQ(f.lane.gestureMode, VelocityLane::kNoGesture);
    EXPECT_TRUE(f.lane.pendingVelocities.empty());
    EXPECT_EQ(f.lane.dragNoteId, 0u);

    // One undo step takes the whole gesture back.
    ASSERT_TRUE(f.history.undo(f.model));
    EXPECT_EQ(f.velocities(), (std::vector<int32_t>{100, 120, 90, 50}));
}

TEST(VelocityLane, DraggingAnUnselectedStemChangesThatNoteAlone)
{
    VelocityLaneFixture f({note(0, 1, 60, 1, 100), note(1, 1, 62, 1, 80), note(2, 1, 64, 1, 80)});
    // The selection leaves out note 1, the note the press catches.
    f.selection.set({2, 3});
    f.press(f.at(0, 100));
    EXPECT_FALSE(f.lane.dragNoteSelected);
    // A lone stem takes the absolute velocity under the mouse rather than an offset, and each drag
    // overwrites the one before: first 30, then 40.
    f.drag(f.at(0, 30));
    f.drag(f.at(0, 40));
    EXPECT_EQ(f.lane.pendingVelocities, (std::map<uint32_t, int32_t>{{1, 40}}));
    f.release(f.at(0, 40));
    EXPECT_EQ(f.velocities(), (std::vector<int32_t>{40, 80, 80}));
    EXPECT_EQ(f.edits, 1);

    // A locked stem can be caught but does not move.
    VelocityLaneFixture locked({test::locked(note(0, 1, 60, 1, 100))});
    locked.press(locked.at(0, 100));
    // The press still catches the locked stem, so it does not fall through to a paint stroke.
    EXPECT_EQ(locked.lane.gestureMode, VelocityLane::kStemDrag);
    locked.drag(locked.at(0, 20));
    EXPECT_TRUE(locked.lane.pendingVelocities.empty());
    locked.release(locked.at(0, 20));
    EXPECT_EQ(locked.history.size(), 0u);
    EXPECT_EQ(locked.edits, 0);
}

TEST(VelocityLane, AReleaseWithoutAChangeRecordsNothing)
{
    VelocityLaneFixture f({note(0, 1, 60, 1, 100)});
    f.press(f.at(0, 100));
    f.drag(f.at(0, 60));
    // Dragging back to 100 ends at the stored value, so the release finds nothing to change and
    // leaves no group open in the history.
    f.drag(f.at(0, 100));
    f.release(f.at(0, 100));
    EXPECT_EQ(f.history.size(), 0u);
    EXPECT_EQ(f.history.openGroups(), 0u);
    EXPECT_EQ(f.edits, 0);
}

TEST(VelocityLane, EscapeAndFocusLossCancelTheGesture)
{
    VelocityLaneFixture f({note(0, 1, 60, 1, 100)});
    f.press(f.at(0, 100));
    f.drag(f.at(0, 20));
    // Only a plain Escape cancels. With Shift held, or for any other key, keyPressed returns
    // false, so the key passes on and the gesture continues.
    EXPECT_FALSE(f.lane.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE(f.lane.keyPressed(juce::KeyPress('A')));
    EXPECT_EQ(f.lane.gestureMode, VelocityLane::kStemDrag);
    EXPECT_TRUE(f.lane.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_EQ(f.lane.gestureMode, VelocityLane::kNoGesture);
    EXPECT_TRUE(f.lane.pendingVelocities.empty());
    // After the cancel, the same mouse still drags and releases, but with no gesture running these
    // events change nothing.
    f.drag(f.at(0, 10));
    f.release(f.at(0, 10));
    EXPECT_EQ(f.velocities(), (std::vector<int32_t>{100}));
    EXPECT_EQ(f.history.size(), 0u);
    EXPECT_EQ(f.edits, 0);

    f.press(f.at(2, 100)); // paint over empty space
    EXPECT_EQ(f.lane.gestureMode, VelocityLane::kPaint);
    f.drag(f.at(0, 30));
    // Losing focus mid-stroke cancels the same way Escape does, so the release that follows
    // records nothing.
    f.lane.focusLost(juce::Component::focusChangedByMouseClick);
    f.release(f.at(0, 30));
    EXPECT_EQ(f.velocities(), (std::vector<int32_t>{100}));
    EXPECT_EQ(f.history.size(), 0u);
}

TEST(VelocityLane, TheStemNearestTheMouseIsHit)
{
    // Two notes at one start: the head nearer the mouse wins.
    VelocityLaneFixture f({note(1, 1, 60, 1, 40), note(1, 1, 64, 1, 100)});
    // Both heads sit at x 96. A press at velocity 90 is 10 steps from the 100 head and 50 from the
    // 40 head, so note 2 wins; a press at 50 picks note 1.
    f.press(f.at(1, 90));
    EXPECT_EQ(f.lane.dragNoteId, 2u);
    f.release(f.at(1, 90));
    f.press(f.at(1, 50));
    EXPECT_EQ(f.lane.dragNoteId, 1u);
    f.release(f.at(1, 50));

    // Equally near: the lower id.
    VelocityLaneFixture tied({note(1, 1, 60, 1, 70), note(1, 1, 64, 1, 70)});
    tied.press(tied.at(1, 70));
    // Two heads at the same distance resolve to the lower id.
    EXPECT_EQ(tied.lane.dragNoteId, 1u);
    tied.release(tied.at(1, 70));

    // Sideways distance weighs four times the height; beyond 5 px nothing is hit.
    VelocityLaneFixture sideways({note(1, 1, 60, 1, 100), note(1.05, 1, 62, 1, 90)});
    // 4 px beside the first head, 0.8 px beside the second stem and 3.3 px under its head.
    sideways.press({96.0f + 4.0f, sideways.lane.yOfVelocity(100)});
    EXPECT_EQ(sideways.lane.dragNoteId, 2u);
    // Ends the drag without a release, so the next press starts afresh.
    sideways.lane.cancelGesture();
    // A press 5.5 px left of the first stem, at its head's height, is past the 5 px reach, so it
    // falls through to a paint stroke.
    sideways.press({96.0f - 5.5f, sideways.lane.yOfVelocity(100)});
    EXPECT_EQ(sideways.lane.gestureMode, VelocityLane::kPaint);
    sideways.lane.cancelGesture();
}

TEST(VelocityLane, APaintStrokeSetsVelocitiesAlongItsLine)
{
    // Notes at beats 1, 2 and 3 (x 96, 192, 288), a locked one at 2.5 and a hidden one at 1.5.
    VelocityLaneFixture f({note(1, 1, 60, 1, 100), velocityLaneFlagged(note(1.5, 1, 60, 1, 100), false, true, false),
                           note(2, 1, 60, 1, 100), test::locked(note(2.5, 1, 60, 1, 100)), note(3, 1, 60, 1, 100)});
    // The stroke runs from velocity 20 at x 50 to velocity 120 at x 340.
    const float y0 = f.lane.yOfVelocity(20);
    const float y1 = f.lane.yOfVelocity(120);
    f.press({50.0f, y0});
    EXPECT_EQ(f.lane.gestureMode, VelocityLane::kPaint);
    f.drag({340.0f, y1});
    // Gives the stroke's line interpolated at a note's x. At x 96, t = 46 / 290, about 0.16 of the
    // way from y0 to y1. The result is read back through velocityAtY so its rounding matches the
    // lane's.
    const auto at = [&](float x) {
        const float t = (x - 50.0f) / 290.0f;
        return f.lane.velocityAtY(y0 + (y1 - y0) * t);
    };
    // Every note the stroke passes gets an entry except the locked note 4 at x 240. The hidden
    // note 2 at x 144 is painted like the rest.
    EXPECT_EQ(f.lane.pendingVelocities,
              (std::map<uint32_t, int32_t>{{1, at(96.0f)}, {2, at(144.0f)}, {3, at(192.0f)}, {5, at(288.0f)}}));
    // Back over the last note: its pending value is replaced, the others stay.
    f.drag({288.0f, f.lane.yOfVelocity(10)});
    EXPECT_EQ(f.lane.pendingVelocities[5], 10);
    EXPECT_EQ(f.lane.pendingVelocities[1], at(96.0f));
    f.release({288.0f, f.lane.yOfVelocity(10)});
    // The locked note keeps 100, and every other note takes its pending value.
    EXPECT_EQ(f.velocities(), (std::vector<int32_t>{at(96.0f), at(144.0f), at(192.0f), 100, 10}));
    EXPECT_EQ(f.history.size(), 1u);
    EXPECT_EQ(f.edits, 1);

    // A press on its own reaches the notes within 2 px.
    VelocityLaneFixture click({note(1, 1, 60, 1, 100), note(2, 1, 60, 1, 100)});
    // x 103 is 7 px from the note at 96, beyond the 2 px reach, so the press starts painting with
    // nothing pending.
    click.press({96.0f + 7.0f, click.lane.yOfVelocity(30)});
    EXPECT_EQ(click.lane.gestureMode, VelocityLane::kPaint);
    EXPECT_TRUE(click.lane.pendingVelocities.empty());
    click.lane.cancelGesture();
}

TEST(VelocityLane, RightButtonsLockedClipsAndMissingStateDoNothing)
{
    VelocityLaneFixture f({note(0, 1, 60, 1, 100)});
    // A right-button press starts no gesture.
    f.press(f.at(0, 100), juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ(f.lane.gestureMode, VelocityLane::kNoGesture);

    VelocityLaneFixture locked({note(0, 1, 60, 1, 100)}, true);
    locked.press(locked.at(0, 100));
    EXPECT_EQ(locked.lane.gestureMode, VelocityLane::kNoGesture);
    locked.release(locked.at(0, 20));
    EXPECT_EQ(locked.history.size(), 0u);

    VelocityLaneFixture bare({note(0, 1, 60, 1, 100)});
    // Without a selection the press starts no gesture at all.
    bare.lane.selection = nullptr;
    bare.press(bare.at(0, 100));
    EXPECT_EQ(bare.lane.gestureMode, VelocityLane::kNoGesture);

    // The middle button starts a gesture; losing the history before the release only ends it.
    VelocityLaneFixture middle({note(0, 1, 60, 1, 100)});
    middle.press(middle.at(0, 100), juce::ModifierKeys::middleButtonModifier);
    EXPECT_EQ(middle.lane.gestureMode, VelocityLane::kStemDrag);
    // Clearing the history before the release checks that the release then ends the gesture
    // without writing the pending value.
    middle.lane.history = nullptr;
    middle.release(middle.at(0, 50));
    EXPECT_EQ(middle.lane.gestureMode, VelocityLane::kNoGesture);
    EXPECT_EQ(middle.velocities(), (std::vector<int32_t>{100}));
}

TEST(VelocityLane, PaintsStemsHeadsGridAndPlayhead)
{
    // Beats 0.5 (plain), 1.5 (muted), 2.5 (selected), 3.5 (hidden and selected).
    VelocityLaneFixture f({note(0.5, 1, 60, 1, 127), velocityLaneFlagged(note(1.5, 1, 60, 1, 64), false, false, true),
                           note(2.5, 1, 60, 1, 64), velocityLaneFlagged(note(3.5, 1, 60, 1, 64), false, true, false)});
    f.selection.set({3, 4});
    // 1.25 beats x 96 px gives x 120.
    f.lane.playhead = 1.25; // x 120
    const juce::Image image = test::snapshot(f.lane);

    // These pixels lie away from every stem. x 20 is empty, x 96 is beat 1's line, and x 384 is
    // beat 4, drawn as bar 2 in the same colour as the top line.
    EXPECT_EQ(test::argbAt(image, 20, 30), 0xFF1A1A23u);  // background
    EXPECT_EQ(test::argbAt(image, 20, 0), 0xFF30303Cu);   // top line
    EXPECT_EQ(test::argbAt(image, 96, 30), 0xFF25252Fu);  // beat 1
    EXPECT_EQ(test::argbAt(image, 384, 30), 0xFF30303Cu); // bar 2
    EXPECT_EQ(test::argbAt(image, 120, 30), 0xFFFF4272u); // playhead

    const struct {
        const char* what;
        int x;
        int velocity;
        std::uint32_t stem, head;
    } stems[] = {
        {"plain", 48, 127, 0xFF7567B2u, 0xFFA690FFu},
        {"muted", 144, 64, 0xFF554C80u, 0xFF7567B2u},
        {"selected", 240, 64, 0xFF8169DCu, 0xFF8A6BFFu},
        {"hidden and selected", 336, 64, 0xFF725DC6u, 0xFF8A6BFFu},
    };
    for (const auto& s : stems) {
        SCOPED_TRACE(s.what);
        // Each stem is probed at x + 1 near the bottom for its stem colour, at points 1 to 2 px
        // around the head for its head colour, and at x - 2 for background, so the stem is
        // narrower than the head.
        const int y = static_cast<int>(f.lane.yOfVelocity(s.velocity));
        EXPECT_EQ(test::argbAt(image, s.x + 1, 45), s.stem);
        EXPECT_EQ(test::argbAt(image, s.x - 1, y - 1), s.head);
        EXPECT_EQ(test::argbAt(image, s.x + 2, y - 2), s.head);
        EXPECT_EQ(test::argbAt(image, s.x - 2, 45), 0xFF1A1A23u);
    }

    // A gesture shows its pending value in place of the note's own.
    f.lane.pendingVelocities[3] = 127;
    const juce::Image pending = test::snapshot(f.lane);
    // Note 3 at x 240 is stored at 64, with its head near y 25, but now draws up to velocity 127,
    // so y 7 falls on its stem.
    EXPECT_EQ(test::argbAt(pending, 241, 7), 0xFF8169DCu);

    // A playhead off the lane, or none, draws nothing.
    f.lane.playhead = -1.0;
    // A playhead at -1 lies before the lane, so x 120 shows plain background again.
    EXPECT_EQ(test::argbAt(test::snapshot(f.lane), 120, 30), 0xFF1A1A23u);
}

} // namespace
} // namespace qv::ui
