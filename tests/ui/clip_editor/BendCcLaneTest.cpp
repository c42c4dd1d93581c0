#include "tests/support/EditModelFixtures.h"
#include "tests/support/UiTestSupport.h"
#include "ui/clip_editor/BendCcLane.h"
#include "ui/clip_editor/ClipEditorHost.h"
#include "ui/toolkit/Painters.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace qv::ui {
namespace {

using BendCcGesture = BendCcLane::Gesture;

// A lane on an edit state of its own, as the host and the piano roll set it
// up: 800 x 100 px at 96 px per beat from beat 0, pitch bend on channel 1,
// snap 1/4, draw step 1/16. Played with synthesised mouse and key events.
struct BendLaneFixture {
    explicit BendLaneFixture(std::vector<BendPoint> bends = {}, std::vector<CcPoint> ccs = {}, double length = 4.0,
                             bool locked = false)
        : model(test::modelOfLanes(std::move(bends), std::move(ccs), length, locked))
    {
        lane.model = &model;
        lane.history = &history;
        lane.view.contentBeats = length;
        lane.layer = 3;
        lane.setSize(800, 100);
        lane.onChange = [this] { ++changes; };
    }

    // Shows controller cc (1, 11 or 74) instead of pitch bend.
    void showController(int32_t cc)
    {
        lane.controllerMode = true;
        lane.controller = cc;
    }

    // The point of a value at a beat in the lane's current mode.
    juce::Point<float> at(double beat, int32_t value) const
    {
        const int32_t max = lane.controllerMode ? kCcMaxValue : kBendMaxValue;
        return {static_cast<float>(beat * 96.0), static_cast<float>(laneYFromValue(value, 100.0, max))};
    }

    static juce::ModifierKeys withButton(juce::ModifierKeys mods)
    {
        return mods.isAnyMouseButtonDown() ? mods : mods.withFlags(juce::ModifierKeys::leftButtonModifier);
    }
    void press(juce::Point<float> p, juce::ModifierKeys mods = {}, int clicks = 1)
    {
        down = p;
        lane.mouseDown(test::mouseEvent(lane, p, withButton(mods), p, clicks));
    }
    void drag(juce::Point<float> p, juce::ModifierKeys mods = {})
    {
        lane.mouseDrag(test::mouseEvent(lane, p, withButton(mods), down));
    }
    void release(juce::Point<float> p, juce::ModifierKeys mods = {})
    {
        lane.mouseUp(test::mouseEvent(lane, p, mods, down));
    }
    void clickAt(juce::Point<float> p, juce::ModifierKeys mods = {})
    {
        press(p, mods);
        release(p, mods);
    }
    void dragFromTo(juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods = {})
    {
        press(from, mods);
        drag(to, mods);
        release(to, mods);
    }
    void doubleClick(juce::Point<float> p)
    {
        clickAt(p);
        press(p, {}, 2);
        release(p);
    }
    bool key(int code, juce::ModifierKeys mods = {}) { return lane.keyPressed(juce::KeyPress(code, mods, 0)); }
    bool ctrlKey(int code) { return key(code, juce::ModifierKeys::commandModifier); }

    const std::vector<BendPoint>& bends() const { return model.data()->bends; }
    const std::vector<CcPoint>& ccs() const { return model.data()->ccs; }
    std::string lastCommand() const
    {
        return history.size() == 0 ? std::string() : history.command(history.size() - 1).name();
    }

    editor::EditModel model;
    editor::UndoHistory history;
    BendCcLane lane;
    juce::Point<float> down;
    int changes = 0;
};

const juce::ModifierKeys kLaneShift(juce::ModifierKeys::shiftModifier);
const juce::ModifierKeys kLaneCtrl(juce::ModifierKeys::commandModifier);
const juce::ModifierKeys kLaneRight(juce::ModifierKeys::rightButtonModifier);

TEST(BendCcLane, ASingleClickAddsOnePointAtTheNearestDrawStep)
{
    BendLaneFixture f;
    f.clickAt(f.at(0.53, 9000)); // 8.48 sixteenths: the draw step, not the 1/4 snap
    EXPECT_EQ(f.bends(), (std::vector<BendPoint>{{0.5, 9000, 1}}));
    EXPECT_EQ(f.history.size(), 1u);
    EXPECT_EQ(f.lastCommand(), "Draw pitch bend");
    EXPECT_EQ(f.changes, 1);
    EXPECT_EQ(f.lane.gesture, BendCcGesture::None);

    f.showController(11);
    f.lane.channel = 2;
    f.clickAt(f.at(1.0, 100));
    EXPECT_EQ(f.ccs(), (std::vector<CcPoint>{{1.0, 11, 100, 2}}));
    EXPECT_EQ(f.lastCommand(), "Draw CC");
}

TEST(BendCcLane, AFastStrokeFillsEveryStepAndIsOneUndoStep)
{
    BendLaneFixture f({{0.5, 100, 1}, {3.0, 200, 1}});
    f.press(f.at(1.0, 0));
    f.drag(f.at(2.0, 16000)); // one event over sixteen steps
    EXPECT_EQ(f.lane.drawnPoints.size(), 17u);
    f.release(f.at(2.0, 16000));

    ASSERT_EQ(f.bends().size(), 19u);
    EXPECT_EQ(f.bends().front(), (BendPoint{0.5, 100, 1}));
    EXPECT_EQ(f.bends().back(), (BendPoint{3.0, 200, 1}));
    for (int i = 0; i <= 16; ++i) {
        const BendPoint& p = f.bends()[static_cast<size_t>(i) + 1];
        EXPECT_DOUBLE_EQ(p.time, 1.0 + i / 16.0);
        EXPECT_EQ(p.value, static_cast<int32_t>(std::lround(16000.0 * i / 16.0))) << i;
    }
    EXPECT_EQ(f.history.size(), 1u);
    EXPECT_EQ(f.changes, 1);
    f.history.undo(f.model);
    EXPECT_EQ(f.bends().size(), 2u);
}

TEST(BendCcLane, ShiftRampsAndTheHitTestComesFirst)
{
    BendLaneFixture f({{1.0, 8192, 1}});
    // Shift on a point moves it.
    f.press(f.at(1.0, 8192), kLaneShift);
    EXPECT_EQ(f.lane.gesture, BendCcGesture::MovePoint);
    f.release(f.at(1.0, 8192), kLaneShift);
    // Shift on empty space and released in place: nothing.
    f.clickAt(f.at(2.0, 12000), kLaneShift);
    EXPECT_EQ(f.history.size(), 0u);
    EXPECT_EQ(f.changes, 0);

    // A vertical ramp writes one point with the end value.
    f.dragFromTo(f.at(2.0, 8192), f.at(2.0, 12000), kLaneShift);
    EXPECT_EQ(f.bends(), (std::vector<BendPoint>{{1.0, 8192, 1}, {2.0, 12000, 1}}));
    EXPECT_EQ(f.lastCommand(), "Shape pitch bend");
    EXPECT_EQ(f.changes, 1);

    // A CC 74 ramp over a quarter beat at the 1/16 draw step.
    BendLaneFixture c({}, {{0.1, 74, 64, 1}, {0.1, 1, 64, 1}});
    c.showController(74);
    c.press(c.at(0.0, 0), kLaneShift);
    c.drag(c.at(0.26, 100), kLaneShift); // snapped to 0.25
    EXPECT_EQ(c.lane.rampEnd, (LanePoint{0.25, 100}));
    c.release(c.at(0.26, 100), kLaneShift);
    EXPECT_EQ(c.ccs(), (std::vector<CcPoint>{{0.0, 74, 0, 1}, {0.0625, 74, 25, 1}, {0.1, 1, 64, 1},
                                             {0.125, 74, 50, 1}, {0.1875, 74, 75, 1}, {0.25, 74, 100, 1}}));
    EXPECT_EQ(c.lastCommand(), "Shape CC");
}

TEST(BendCcLane, MovingAPointIsOneStepAndMovingItBackIsNone)
{
    BendLaneFixture f({{1.0, 8192, 1}, {1.0, 3000, 2}});
    // Grabbed a little right of the point: the grab offset keeps it on the grid.
    const auto grab = f.at(1.0, 8192) + juce::Point<float>(3.0f, 0.0f);
    f.press(grab);
    f.drag(f.at(2.0, 12000) + juce::Point<float>(3.0f, 0.0f));
    EXPECT_TRUE(f.lane.moved);
    f.drag(grab);
    f.release(grab);
    EXPECT_EQ(f.history.size(), 0u);
    EXPECT_EQ(f.changes, 0);

    f.press(grab);
    f.drag(f.at(2.0, 12000) + juce::Point<float>(3.0f, 0.0f));
    f.release(f.at(2.0, 12000));
    EXPECT_EQ(f.bends(), (std::vector<BendPoint>{{1.0, 3000, 2}, {2.0, 12000, 1}}));
    EXPECT_EQ(f.history.size(), 1u);
    EXPECT_EQ(f.lastCommand(), "Move bend point");
    EXPECT_EQ(f.changes, 1);
    EXPECT_FALSE(f.lane.moved);

    // Moved to another value in place.
    f.dragFromTo(f.at(2.0, 12000), f.at(2.0, 4000));
    EXPECT_EQ(f.bends().back(), (BendPoint{2.0, 4000, 1}));
    f.history.undo(f.model);
    f.history.undo(f.model);
    EXPECT_EQ(f.bends(), (std::vector<BendPoint>{{1.0, 8192, 1}, {1.0, 3000, 2}}));
}

TEST(BendCcLane, DoubleClickDeletesTheShownStreamAtThatBeat)
{
    const std::vector<BendPoint> bends = {{1.0, 8192, 1}, {1.0, 3000, 2}, {2.0, 9000, 1}};
    const std::vector<CcPoint> ccs = {{1.0, 1, 64, 1}, {1.0, 74, 64, 1}};
    BendLaneFixture f(bends, ccs);
    f.doubleClick(f.at(1.0, 8192));
    EXPECT_EQ(f.bends(), (std::vector<BendPoint>{{1.0, 3000, 2}, {2.0, 9000, 1}}));
    EXPECT_EQ(f.ccs(), ccs);
    EXPECT_EQ(f.lastCommand(), "Delete bend points");
    EXPECT_EQ(f.changes, 1);

    BendLaneFixture c(bends, ccs);
    c.showController(74);
    c.doubleClick(c.at(1.0, 64));
    EXPECT_EQ(c.bends(), bends);
    EXPECT_EQ(c.ccs(), (std::vector<CcPoint>{{1.0, 1, 64, 1}}));
    EXPECT_EQ(c.lastCommand(), "Delete CC points");
}

TEST(BendCcLane, RightClickErasesOnlyItsBeatAndRightDragItsRange)
{
    BendLaneFixture f({{1.0, 100, 1}, {1.0 + 1.0 / 96.0, 200, 1}, {2.0, 300, 1}, {3.0, 400, 1}});
    f.press(f.at(1.0, 16000), kLaneRight); // far from the points' values: an erase ignores them
    EXPECT_EQ(f.lane.gesture, BendCcGesture::Erase);
    f.release(f.at(1.0, 16000), kLaneRight);
    EXPECT_EQ(f.bends().size(), 3u);
    EXPECT_EQ(f.bends().front().value, 200);
    EXPECT_EQ(f.lastCommand(), "Delete bend points");

    // Dragged left past the press: the range grows both ways.
    f.press(f.at(2.5, 0), kLaneRight);
    f.drag(f.at(0.9, 0), kLaneRight);
    EXPECT_NEAR(f.lane.eraseStart, 0.9, 1e-6); // not snapped
    EXPECT_DOUBLE_EQ(f.lane.eraseEnd, 2.5);
    f.drag(f.at(1.5, 0), kLaneRight);
    f.release(f.at(1.5, 0), kLaneRight);
    EXPECT_EQ(f.bends(), (std::vector<BendPoint>{{3.0, 400, 1}}));
    EXPECT_EQ(f.history.size(), 2u);
}

TEST(BendCcLane, CtrlDragSelectsSnappedBeatsAndACtrlClickSelectsNothing)
{
    BendLaneFixture f;
    f.press(f.at(2.9, 0), kLaneCtrl);
    f.drag(f.at(1.1, 0), kLaneCtrl);
    f.release(f.at(1.1, 0), kLaneCtrl);
    EXPECT_TRUE(f.lane.selection.active);
    EXPECT_DOUBLE_EQ(f.lane.selection.start, 1.0);
    EXPECT_DOUBLE_EQ(f.lane.selection.end, 3.0);
    EXPECT_EQ(f.history.size(), 0u);

    // Beyond the clip end the selection stops a tick before it.
    f.dragFromTo(f.at(3.0, 0), f.at(7.0, 0), kLaneCtrl);
    EXPECT_DOUBLE_EQ(f.lane.selection.end, 4.0 - 1.0 / 960.0);

    f.clickAt(f.at(2.0, 0), kLaneCtrl);
    EXPECT_FALSE(f.lane.selection.active);
}

TEST(BendCcLane, CopyCutDeleteAndPasteWorkOnTheSelection)
{
    BendLaneFixture f({{1.0, 100, 1}, {1.5, 200, 1}, {1.5, 300, 2}, {3.0, 400, 1}});
    f.dragFromTo(f.at(1.0, 0), f.at(2.0, 0), kLaneCtrl);
    EXPECT_TRUE(f.ctrlKey('C'));
    EXPECT_EQ(f.lane.clipboard.bends, (std::vector<BendPoint>{{0.0, 100, 1}, {0.5, 200, 1}}));
    EXPECT_DOUBLE_EQ(f.lane.clipboard.span, 1.0);
    EXPECT_EQ(f.history.size(), 0u);

    // Delete keeps the selection; the other channel's point stays.
    EXPECT_TRUE(f.key(juce::KeyPress::deleteKey));
    EXPECT_EQ(f.bends(), (std::vector<BendPoint>{{1.5, 300, 2}, {3.0, 400, 1}}));
    EXPECT_TRUE(f.lane.selection.active);
    EXPECT_EQ(f.changes, 1);

    // Without a selection and with the playhead stopped: pasted at 0.
    EXPECT_TRUE(f.key(juce::KeyPress::escapeKey));
    EXPECT_FALSE(f.lane.selection.active);
    EXPECT_TRUE(f.ctrlKey('v'));
    EXPECT_EQ(f.bends(),
              (std::vector<BendPoint>{{0.0, 100, 1}, {0.5, 200, 1}, {1.5, 300, 2}, {3.0, 400, 1}}));
    EXPECT_EQ(f.lastCommand(), "Paste lanes");
    EXPECT_EQ(f.changes, 2);

    // At the playhead, snapped: the point that would start on the clip end is dropped.
    f.lane.playhead = 3.45;
    EXPECT_TRUE(f.ctrlKey('V'));
    EXPECT_EQ(f.bends(), (std::vector<BendPoint>{{0.0, 100, 1}, {0.5, 200, 1}, {1.5, 300, 2}, {3.0, 400, 1},
                                                 {3.5, 100, 1}}));

    // Ctrl+X copies, then deletes.
    f.dragFromTo(f.at(0.0, 0), f.at(1.0, 0), kLaneCtrl);
    EXPECT_TRUE(f.ctrlKey('x'));
    EXPECT_EQ(f.lane.clipboard.bends, (std::vector<BendPoint>{{0.0, 100, 1}, {0.5, 200, 1}}));
    EXPECT_EQ(f.bends(), (std::vector<BendPoint>{{1.5, 300, 2}, {3.0, 400, 1}, {3.5, 100, 1}}));
    // Backspace over a selection with nothing left in it changes nothing and is consumed.
    const size_t steps = f.history.size();
    EXPECT_TRUE(f.key(juce::KeyPress::backspaceKey));
    EXPECT_EQ(f.history.size(), steps);
}

TEST(BendCcLane, BendsCopiedOnTheBendLaneArePastedAsBendsOnTheControllerLane)
{
    BendLaneFixture f({{0.0, 100, 1}, {0.5, 200, 1}}, {{2.0, 74, 64, 3}, {2.5, 74, 70, 3}});
    f.dragFromTo(f.at(0.0, 0), f.at(1.0, 0), kLaneCtrl);
    f.ctrlKey('c');
    f.showController(74);
    f.lane.channel = 3;
    f.lane.playhead = 2.0;
    f.key(juce::KeyPress::escapeKey);
    EXPECT_TRUE(f.ctrlKey('v'));
    EXPECT_EQ(f.bends(), (std::vector<BendPoint>{{0.0, 100, 1}, {0.5, 200, 1}, {2.0, 100, 3}, {2.5, 200, 3}}));
    EXPECT_EQ(f.ccs(), (std::vector<CcPoint>{{2.0, 74, 64, 3}, {2.5, 74, 70, 3}}));
}

TEST(BendCcLane, ALockedClipStartsNoGestureAndOnlyCopies)
{
    BendLaneFixture f({{1.0, 100, 1}, {1.5, 200, 1}}, {}, 4.0, true);
    for (const auto mods : {juce::ModifierKeys(), kLaneShift, kLaneCtrl, kLaneRight}) {
        f.press(f.at(1.0, 100), mods);
        EXPECT_EQ(f.lane.gesture, BendCcGesture::None);
        f.drag(f.at(2.0, 900), mods);
        f.release(f.at(2.0, 900), mods);
    }
    f.lane.selection = {1.0, 2.0, true};
    f.lane.clipboard.bends = {{0.0, 5, 1}};
    f.lane.clipboard.span = 0.5;
    const uint64_t version = f.model.version();
    EXPECT_TRUE(f.ctrlKey('v'));
    EXPECT_TRUE(f.key(juce::KeyPress::deleteKey));
    EXPECT_TRUE(f.ctrlKey('x')); // copies, deletes nothing
    EXPECT_EQ(f.model.version(), version);
    EXPECT_EQ(f.history.size(), 0u);
    EXPECT_EQ(f.changes, 0);
    EXPECT_EQ(f.lane.clipboard.bends, (std::vector<BendPoint>{{0.0, 100, 1}, {0.5, 200, 1}}));
}

TEST(BendCcLane, EscapeDropsGestureAndSelectionFocusLossOnlyTheGesture)
{
    BendLaneFixture f({{1.0, 100, 1}});
    f.press(f.at(1.0, 0), kLaneCtrl);
    f.drag(f.at(2.0, 0), kLaneCtrl);
    EXPECT_FALSE(f.key(juce::KeyPress::escapeKey, kLaneShift)); // Shift+Escape is not ours
    EXPECT_TRUE(f.key(juce::KeyPress::escapeKey));
    EXPECT_EQ(f.lane.gesture, BendCcGesture::None);
    EXPECT_FALSE(f.lane.selection.active);
    f.release(f.at(2.0, 0), kLaneCtrl);
    EXPECT_FALSE(f.lane.selection.active);

    // A right-drag leaves the selection alone; a focus loss drops the drag only.
    f.lane.selection = {0.5, 1.5, true};
    f.press(f.at(0.0, 0), kLaneRight);
    f.drag(f.at(3.0, 0), kLaneRight);
    f.lane.focusLost(juce::Component::focusChangedDirectly);
    EXPECT_EQ(f.lane.gesture, BendCcGesture::None);
    EXPECT_TRUE(f.lane.selection.active);
    f.release(f.at(3.0, 0), kLaneRight);
    EXPECT_EQ(f.bends().size(), 1u);

    // A stroke dropped by Escape commits nothing.
    f.press(f.at(2.0, 500));
    f.drag(f.at(3.0, 900));
    f.key(juce::KeyPress::escapeKey);
    EXPECT_TRUE(f.lane.drawnPoints.empty());
    f.release(f.at(3.0, 900));
    EXPECT_EQ(f.history.size(), 0u);
}

TEST(BendCcLane, KeysLeftToTheParent)
{
    BendCcLane bare;
    EXPECT_TRUE(bare.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(bare.keyPressed(juce::KeyPress('c', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_FALSE(bare.keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));

    BendLaneFixture f;
    EXPECT_FALSE(f.ctrlKey('z'));
    EXPECT_FALSE(f.key('a'));
    EXPECT_FALSE(f.key(juce::KeyPress::deleteKey, kLaneShift));
    EXPECT_FALSE(f.key(juce::KeyPress::backspaceKey, kLaneCtrl));
}

// The painted lane: 800 x 100, Melody colours.
class BendCcLanePaint : public test::UiFontsTest {};

// True when some pixel of the area has the colour channel at `shift` (16 red,
// 0 blue) at or above `least`: an antialiased line's strongest pixels.
bool laneHasStrongChannel(const juce::Image& image, juce::Rectangle<int> area, int shift, uint32_t least)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (((test::argbAt(image, x, y) >> shift) & 0xFFu) >= least)
                return true;
    return false;
}

TEST_F(BendCcLanePaint, DrawsTheGridTheCurveWithHandlesTheBandsAndThePlayhead)
{
    BendLaneFixture f({{0.5, 8192, 1}, {1.0, 16383, 1}, {2.0, 0, 1}});
    f.lane.playhead = 3.0;
    f.lane.selection = {2.5, 2.75, true};
    const juce::Image image = test::snapshot(f.lane);
    EXPECT_EQ(test::argbAt(image, 50, 70), 0xFF1A1A23u);            // background
    EXPECT_EQ(test::argbAt(image, 10, 0), 0xFF30303Cu);             // top edge
    EXPECT_EQ(test::argbAt(image, 700, 49), 0xFF30303Cu);           // centre line
    EXPECT_EQ(test::argbAt(image, 384, 70), 0xFF30303Cu);           // bar line at beat 4
    EXPECT_EQ(test::argbAt(image, 480, 70), 0xFF25252Fu);           // beat line at beat 5
    EXPECT_EQ(test::argbAt(image, 48, 50), 0xFF6EA8FFu);            // handle centre at beat 0.5
    EXPECT_TRUE(test::hasColour(image, {44, 46, 9, 9}, 0xFF0E0E10u)); // its outline
    EXPECT_EQ(test::argbAt(image, 288, 70), 0xFFFF4272u);           // playhead
    EXPECT_TRUE(test::argbNear(test::argbAt(image, 250, 70),
                               juce::Colour(0xFF1A1A23u).overlaidWith(juce::Colour(0x408A6BFFu)).getARGB(), 2));
    // The line from beat 1 at the top to beat 2 at the bottom passes beat 1.5 halfway.
    EXPECT_TRUE(laneHasStrongChannel(image, {142, 46, 5, 9}, 0, 0xC0));

    // Handles go when a draw step is narrower than 3 px.
    f.lane.view.pixelsPerBeat = 40.0;
    const juce::Image zoomedOut = test::snapshot(f.lane);
    EXPECT_FALSE(test::hasColour(zoomedOut, {0, 0, 800, 100}, 0xFF0E0E10u));

    // A controller lane has its reference line at the bottom.
    f.showController(1);
    const juce::Image controller = test::snapshot(f.lane);
    EXPECT_EQ(test::argbAt(controller, 700, 96), 0xFF30303Cu);
    EXPECT_EQ(test::argbAt(controller, 700, 49), 0xFF1A1A23u);
}

TEST_F(BendCcLanePaint, DrawsTheGesturesInProgress)
{
    BendLaneFixture f({{1.0, 8192, 1}});
    // A point being moved is drawn at its new place only.
    f.press(f.at(1.0, 8192));
    f.drag(f.at(3.0, 8192));
    juce::Image image = test::snapshot(f.lane);
    EXPECT_EQ(test::argbAt(image, 288, 50), 0xFF6EA8FFu);
    EXPECT_EQ(test::argbAt(image, 97, 50), 0xFF1A1A23u); // nothing left at the old place
    f.release(f.at(3.0, 8192));

    // The erase band in amber, the ramp line in red, the stroke in the blended colour.
    f.press(f.at(0.0, 0), kLaneRight);
    f.drag(f.at(0.5, 0), kLaneRight);
    image = test::snapshot(f.lane);
    EXPECT_TRUE(test::argbNear(test::argbAt(image, 20, 70),
                               juce::Colour(0xFF1A1A23u).overlaidWith(juce::Colour(0x40FFB454u)).getARGB(), 2));
    f.lane.dropGesture();
    f.press(f.at(0.0, 0), kLaneShift);
    f.drag(f.at(2.0, 16383), kLaneShift);
    EXPECT_TRUE(laneHasStrongChannel(test::snapshot(f.lane), {90, 40, 12, 20}, 16, 0xC0));
    f.lane.dropGesture();
    f.press(f.at(0.0, 4000));
    f.drag(f.at(0.5, 4000));
    EXPECT_TRUE(test::hasColour(test::snapshot(f.lane), {20, 60, 20, 20}, blendColour(0xFF6EA8FFu, 0xFF8A6BFFu, 0.35f),
                                1));
}

TEST(BendCcLane, AStrokeOnTheHostsPianoRollReachesTheEditor)
{
    ClipEditorHost host;
    host.setSize(900, 420);
    std::vector<Clip> changed;
    host.onClipChanged = [&](LayerId, const Clip& clip) { changed.push_back(clip); };
    std::array<OptionalClip, kNumLayers> clips{};
    host.openClip(LayerId::Melody, clips, SongSettings{}, 120.0, 5, {});
    BendCcLane& lane = host.view.laneView;
    ASSERT_GT(lane.getHeight(), 0);
    EXPECT_EQ(lane.channel, 5);

    const juce::Point<float> p(static_cast<float>((1.0 - lane.view.scrollBeat) * lane.view.pixelsPerBeat), 4.0f);
    lane.mouseDown(test::mouseEvent(lane, p, juce::ModifierKeys::leftButtonModifier, p));
    lane.mouseUp(test::mouseEvent(lane, p, {}, p));
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0]->bends, (std::vector<BendPoint>{{1.0, 16383, 5}}));
}

} // namespace
} // namespace qv::ui
