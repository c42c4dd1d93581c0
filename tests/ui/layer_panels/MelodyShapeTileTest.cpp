/*
 * Tests the melody shape tile and its drawing canvas by driving them directly, with synthetic
 * mouse events and calls to the tile's handlers, and then checking what the tile reports. The
 * fixture lays out a tile and records every letter and optional shape passed to onShapeChanged, so
 * each test can count reports and inspect them. A shape change is reported only when a stroke
 * ends, the strength slider is released, or a handler changes the shape; refresh only redraws.
 * Tests also cover complementShape and complementPreset against a full table, locking, cover text
 * on unused tiles, and pixel bounds in normal and compact layouts.
 */
#include "tests/support/UiTestSupport.h"
#include "ui/layer_panels/MelodyShapeTile.h"
#include "ui/toolkit/Fonts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <tuple>
#include <vector>

namespace qv::ui {
namespace {

using gen::LetterShape;
using gen::ShapeCurve;
using gen::ShapeDir;
using gen::ShapePreset;
using test::mouseEvent;
using ShapeTile = MelodyShapeBar::Tile;
using Canvas = MelodyShapeBar::Canvas;

using test::leftButton;

// A tile of the given letter, laid out, that records its shape reports.
struct TileFixture {
    // Letter 0 is tile A, which has no Copy A button; the other tests use 1 and 2 to get a tile
    // that has one.
    explicit TileFixture(int letter = 0) : tile(letter)
    {
        // The size must be set before refresh so the canvas and slider have real bounds; several
        // tests assert a non-zero width before simulating the mouse.
        tile.setSize(300, 160);
        // The lambda captures this, so a fixture must be used where it was built; a copy would
        // still record into the original's vectors.
        tile.onShapeChanged = [this](int l, const OptionalShape& s) {
            letters.push_back(l);
            reports.push_back(s);
        };
        // Wired before refresh, so a refresh that reported would show up in reports; one test
        // relies on reports staying empty here.
        tile.refresh();
    }
    ShapeTile tile;
    std::vector<int> letters;
    std::vector<OptionalShape> reports;
};

ShapeCurve curveOf(std::initializer_list<double> points)
{
    const std::vector<double> v(points);
    return ShapeCurve::fromPoints(v);
}

// A shape with a drawn curve, a non-Flat drift and a strength other than 1.0, so tests can see
// which of these a preset change keeps and which it drops.
LetterShape drawnShape()
{
    LetterShape s;
    s.preset = ShapePreset::Wave;
    s.dir = ShapeDir::Up;
    s.strength = 0.6;
    s.curve = curveOf({0.1, 0.4, 0.9, 0.3, 0.7});
    return s;
}

// Walks the menu's top level only and skips id 0, which separators and headers use. With
// tickedOnly set it keeps just the ticked items, which is how the tests read the current choice.
std::vector<int> menuIds(const juce::PopupMenu& menu, bool tickedOnly = false)
{
    std::vector<int> ids;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
        const auto& item = it.getItem();
        if (item.itemID != 0 && (!tickedOnly || item.isTicked))
            ids.push_back(item.itemID);
    }
    return ids;
}

// With no shape the tile is Auto: drift and strength are off and the slider rests at 1.0. The
// first press sets its own column, and every other column starts at 0.5, the middle.
TEST(MelodyShapeTileTest, AutoTileEnablesOnlyWhatNeedsNoShapeAndAStrokeStartsFromTheMiddle)
{
    TileFixture f;
    ShapeTile& t = f.tile;
    EXPECT_EQ(t.presetButton.getButtonText(), "Auto (style contour)");
    for (auto& b : t.driftButtons)
        EXPECT_FALSE(b.isEnabled());
    EXPECT_FALSE(t.strengthSlider.isEnabled());
    EXPECT_EQ(t.strengthSlider.getValue(), 1.0);
    for (auto& b : t.quickPresetButtons)
        EXPECT_TRUE(b.isEnabled());
    EXPECT_FALSE(t.copyAButton.isVisible()); // tile A has no "Copy A"

    Canvas& c = t.canvas;
    const float w = static_cast<float>(c.getWidth());
    const float h = static_cast<float>(c.getHeight());
    ASSERT_GT(w, 0.0f);
    // y grows downward while values grow upward, so the bottom edge (y = h) gives 0 and the top
    // gives 1.
    const juce::Point<float> press{0.0f, h}; // column 0, value 0
    c.mouseDown(mouseEvent(c, press, leftButton, press));
    EXPECT_TRUE(c.drawing);
    EXPECT_EQ(c.values[0], 0.0);
    for (int i = 1; i < 16; ++i)
        EXPECT_EQ(c.values[static_cast<std::size_t>(i)], 0.5) << i;
    c.mouseDrag(mouseEvent(c, {w * 0.5f, h * 0.5f}, leftButton, press));
    // Points outside the canvas are clamped, to column 15 and to 1.0 here, which is what
    // points[15] checks below.
    c.mouseDrag(mouseEvent(c, {w + 40.0f, -10.0f}, leftButton, press)); // outside: last column, top
    EXPECT_TRUE(f.reports.empty()); // shown live, reported at the end
    ASSERT_TRUE(c.shownShape().has_value());
    c.mouseUp(mouseEvent(c, {w + 40.0f, -10.0f}, {}, press));

    ASSERT_EQ(f.reports.size(), 1u);
    ASSERT_TRUE(f.reports[0].has_value());
    const LetterShape& s = *f.reports[0];
    // A stroke on an Auto tile starts from the default shape (Arch, Flat, strength 1.0), and the
    // tile adopts the reported shape as its own.
    EXPECT_EQ(s.preset, ShapePreset::Arch);
    EXPECT_EQ(s.dir, ShapeDir::Flat);
    EXPECT_EQ(s.strength, 1.0);
    EXPECT_EQ(s.curve, ShapeCurve::fromPoints(c.values));
    EXPECT_EQ(s.curve.count, 16);
    EXPECT_EQ(s.curve.points[15], 1.0);
    EXPECT_EQ(t.shape, s);
    EXPECT_EQ(t.presetButton.getButtonText(), "Drawn curve");
    EXPECT_TRUE(t.strengthSlider.isEnabled());
    // Drift button 0 stands for Flat; the later tests use 1 for Up and 2 for Down.
    EXPECT_TRUE(t.driftButtons[0].getToggleState());
}

// 150 px over 16 columns: x 20 falls in column 2 and x 100 in column 10; y 80 of 100 gives 0.2.
// The eight-column gap is filled linearly, so column 6 gets 0.2 + 0.8 * 4 / 8 = 0.6. Columns
// outside 2..10 keep 0.5.
TEST(MelodyShapeTileTest, AFastStrokeFillsTheSkippedColumnsWithAStraightLine)
{
    Canvas c;
    c.setSize(150, 100);
    c.values.fill(0.5);
    c.recordPoint({20.0f, 80.0f}); // column 2, 0.2
    EXPECT_EQ(c.lastIndex, 2);
    c.recordPoint({100.0f, 0.0f}); // column 10, 1.0
    for (int j = 0; j < 16; ++j) {
        const double expected = j < 2 || j > 10 ? 0.5 : 0.2 + 0.8 * (j - 2) / 8.0;
        EXPECT_NEAR(c.values[static_cast<std::size_t>(j)], expected, 1e-12) << j;
    }
    // Backwards as well, and a canvas of no size gives column 0 and the middle.
    c.recordPoint({40.0f, 100.0f}); // column 4, 0.0
    // From column 10 (1.0) back to column 4 (0.0) spans 6 columns, so column 7 gets 1 - 3/6 = 0.5.
    EXPECT_NEAR(c.values[7], 1.0 - 3.0 / 6.0, 1e-12);
    // With no size the canvas cannot map the point, so it records column 0 at the middle value.
    Canvas empty;
    empty.recordPoint({30.0f, 30.0f});
    EXPECT_EQ(empty.lastIndex, 0);
    EXPECT_EQ(empty.values[0], 0.5);
}

TEST(MelodyShapeTileTest, ADoubleClickOnAutoDrawsTwiceThenClearsAfterThreeReports)
{
    TileFixture f;
    Canvas& c = f.tile.canvas;
    // y 4 is near the top, so the clicked column lands well away from 0.5 and can be counted.
    const juce::Point<float> at{static_cast<float>(c.getWidth()) * 0.5f, 4.0f};
    c.mouseDown(mouseEvent(c, at, leftButton, at));
    c.mouseUp(mouseEvent(c, at, {}, at));
    // The second click of a double-click still arrives as a down/up pair and reports a stroke
    // before mouseDoubleClick runs, which gives the two reports.
    c.mouseDown(mouseEvent(c, at, leftButton, at, 2));
    c.mouseUp(mouseEvent(c, at, {}, at, 2));
    ASSERT_EQ(f.reports.size(), 2u);
    // A click records one column on top of the shape's raw values.
    ASSERT_TRUE(f.reports[0] && f.reports[0]->curve.hasCurve());
    int changed = 0;
    for (int i = 0; i < 16; ++i)
        changed += f.reports[0]->curve.points[static_cast<std::size_t>(i)] != 0.5;
    EXPECT_EQ(changed, 1);
    // A double-click drops the drawn curve and reports the default shape, so the button goes back
    // to the default preset's name.
    c.mouseDoubleClick(mouseEvent(c, at, leftButton, at, 2));
    ASSERT_EQ(f.reports.size(), 3u);
    EXPECT_EQ(f.reports[2], OptionalShape(LetterShape{}));
    EXPECT_EQ(f.tile.presetButton.getButtonText(), "Arch");
    // No drawn curve left: a further double-click reports nothing.
    c.mouseDoubleClick(mouseEvent(c, at, leftButton, at, 2));
    EXPECT_EQ(f.reports.size(), 3u);
}

// The complement swaps a preset for its mirror and Up for Down, keeps strength, and maps each
// curve point v to 1 - v. Point i of 16 starts at i/15, so point 15 goes from 1.0 to 0.0.
TEST(MelodyShapeTileTest, ComplementMapsPresetDriftAndInvertsTheCurve)
{
    LetterShape a;
    a.preset = ShapePreset::ZigzagUp;
    a.dir = ShapeDir::Up;
    a.strength = 0.7;
    std::vector<double> points;
    for (int i = 0; i < 16; ++i)
        points.push_back(i / 15.0);
    a.curve = ShapeCurve::fromPoints(points);
    // A NaN point is taken as 0.5, whose complement is also 0.5.
    a.curve.points[3] = std::nan(""); // not a number counts as the middle

    const LetterShape c = complementShape(a);
    EXPECT_EQ(c.preset, ShapePreset::ZigzagDown);
    EXPECT_EQ(c.dir, ShapeDir::Down);
    EXPECT_EQ(c.strength, 0.7);
    EXPECT_EQ(c.curve.count, 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_DOUBLE_EQ(c.curve.points[static_cast<std::size_t>(i)], i == 3 ? 0.5 : 1.0 - i / 15.0) << i;

    // The whole table; a curve that is not drawn is copied as it is.
    using P = ShapePreset;
    // Indexed by the preset's underlying value 0..14. Some presets map to themselves or to a
    // shared partner, so the table is not a pure swap.
    const P to[15] = {P::Down,          P::Up,         P::Wave,         P::ReverseArch, P::Arch,
                      P::Flat,          P::Flat,       P::StaircaseDown, P::StaircaseUp, P::FallThenRise,
                      P::RiseThenFall,  P::ZigzagDown, P::ZigzagUp,     P::Wave,        P::ZigzagTight};
    for (int p = 0; p < 15; ++p)
        EXPECT_EQ(complementPreset(static_cast<P>(p)), to[p]) << p;
    // A value outside the table falls back to Arch.
    EXPECT_EQ(complementPreset(static_cast<P>(40)), P::Arch);
    // Going by the test's own comment, a curve with count 2 is not a drawn curve, so it is copied
    // unchanged; Flat drift also complements to Flat.
    LetterShape b;
    b.dir = ShapeDir::Flat;
    b.curve.points[0] = 0.2;
    b.curve.count = 2;
    const LetterShape cb = complementShape(b);
    EXPECT_EQ(cb.dir, ShapeDir::Flat);
    EXPECT_EQ(cb.curve, b.curve);
}

// Menu ids: 1 is Auto, 10 + preset value picks a preset (10..24), 2 takes A's complement, 3 clears
// the drawn curve, and 4 copies A. Id 4 appears only in the compact layout, where no Copy A button
// is shown.
TEST(MelodyShapeTileTest, PresetMenuItemsAndResults)
{
    TileFixture f(1);
    ShapeTile& t = f.tile;
    OptionalShape a;
    t.shapeOfA = [&a] { return a; };
    t.refresh();
    EXPECT_TRUE(t.copyAButton.isVisible());
    // shapeOfA returns no shape, which means A is in Auto, so there is nothing to copy.
    EXPECT_FALSE(t.copyAButton.isEnabled()); // A is in Auto

    // Auto, A in Auto: Auto ticked, presets 10..24, nothing about A.
    std::vector<int> presetIds;
    for (int id = 10; id <= 24; ++id)
        presetIds.push_back(id);
    auto expected = std::vector<int>{1};
    expected.insert(expected.end(), presetIds.begin(), presetIds.end());
    EXPECT_EQ(menuIds(t.buildPresetMenu(t.menuShapeOfA())), expected);
    // With no shape, Auto is the only ticked item.
    EXPECT_EQ(menuIds(t.buildPresetMenu({}), true), std::vector<int>{1});

    // A drawn curve: "Drawn curve", nothing ticked, "Clear drawn curve" offered,
    // no quick preset on.
    t.shape = drawnShape();
    // Even with a preset set, a drawn curve means no preset is ticked and no quick preset is lit.
    t.shape->preset = ShapePreset::Zigzag;
    a = drawnShape();
    t.refresh();
    EXPECT_TRUE(t.copyAButton.isEnabled());
    EXPECT_EQ(t.presetButton.getButtonText(), "Drawn curve");
    for (auto& b : t.quickPresetButtons)
        EXPECT_FALSE(b.getToggleState());
    auto ids = menuIds(t.buildPresetMenu(t.menuShapeOfA()));
    // 1 Auto + 15 presets + complement + clear = 18 items, with the complement and clear items
    // last.
    EXPECT_EQ(ids.size(), 18u);
    EXPECT_EQ(ids[16], 2);
    EXPECT_EQ(ids[17], 3);
    EXPECT_TRUE(menuIds(t.buildPresetMenu(a), true).empty());
    t.compact = true;
    ids = menuIds(t.buildPresetMenu(t.menuShapeOfA()));
    EXPECT_EQ((std::vector<int>(ids.end() - 3, ids.end())), (std::vector<int>{2, 4, 3}));
    t.compact = false;

    // ShapeTile A never offers A's items, whatever shapeOfA says.
    TileFixture fa(0);
    fa.tile.shapeOfA = [&a] { return a; };
    EXPECT_FALSE(fa.tile.menuShapeOfA().has_value());

    // A preset removes the drawn curve, keeps drift and strength.
    t.handlePresetMenuResult(10 + 13, a);
    ASSERT_TRUE(t.shape.has_value());
    EXPECT_EQ(t.shape->preset, ShapePreset::ZigzagTight);
    EXPECT_FALSE(t.shape->curve.hasCurve());
    EXPECT_EQ(t.shape->dir, ShapeDir::Up);
    EXPECT_EQ(t.shape->strength, 0.6);
    EXPECT_TRUE(t.quickPresetButtons[3].getToggleState());
    EXPECT_EQ(menuIds(t.buildPresetMenu({}), true), std::vector<int>{23});

    t.handlePresetMenuResult(2, a);
    EXPECT_EQ(t.shape, complementShape(*a));
    t.handlePresetMenuResult(4, a);
    EXPECT_EQ(t.shape, a);
    t.handlePresetMenuResult(3, a);
    EXPECT_EQ(t.shape, withoutCurve(*a));
    t.handlePresetMenuResult(1, a);
    EXPECT_FALSE(t.shape.has_value());
    // Five reports, one per accepted result: 23, 2, 4, 3, 1.
    EXPECT_EQ(f.reports.size(), 5u);
    // Clearing with no shape, or an unknown id, changes nothing and reports nothing.
    t.handlePresetMenuResult(3, a); // needs a shape
    t.handlePresetMenuResult(99, a);
    EXPECT_EQ(f.reports.size(), 5u);
    for (int l : f.letters)
        EXPECT_EQ(l, 1);

    // Copy A reports A's shape without changing the tile.
    t.copyAClicked();
    ASSERT_EQ(f.reports.size(), 6u);
    EXPECT_EQ(f.reports.back(), a);
    EXPECT_FALSE(t.shape.has_value());
}

TEST(MelodyShapeTileTest, QuickPresetsAndDriftKeepTheRestOfTheShape)
{
    TileFixture f;
    ShapeTile& t = f.tile;
    // From Auto, a quick preset starts from the default shape, so drift stays Flat.
    t.quickPresetButtons[1].onClick();
    ASSERT_EQ(f.reports.size(), 1u);
    EXPECT_EQ(f.reports[0]->preset, ShapePreset::ZigzagUp);
    EXPECT_EQ(f.reports[0]->dir, ShapeDir::Flat);

    t.shape = drawnShape();
    t.refresh();
    // Quick preset 4 is Sawtooth. Like a menu preset, it removes the curve but keeps drift Up and
    // strength 0.6.
    t.quickPresetClicked(4);
    EXPECT_EQ(t.shape->preset, ShapePreset::Sawtooth);
    EXPECT_FALSE(t.shape->curve.hasCurve());
    EXPECT_EQ(t.shape->dir, ShapeDir::Up);
    EXPECT_EQ(t.shape->strength, 0.6);
    EXPECT_TRUE(t.driftButtons[1].getToggleState());

    // driftClicked reads the button's toggle state, so the test sets it first without firing
    // onClick.
    t.driftButtons[2].setToggleState(true, juce::dontSendNotification);
    t.driftClicked(2);
    EXPECT_EQ(t.shape->dir, ShapeDir::Down);
    const auto before = f.reports.size();
    t.driftClicked(2); // the one already on reports the same shape again
    EXPECT_EQ(f.reports.size(), before + 1);
    t.driftClicked(0); // not on: nothing
    EXPECT_EQ(f.reports.size(), before + 1);

    t.canvas.shape = t.shape; // clear needs a drawn curve on the canvas
    // curveCleared acts on the canvas's shape, which is why that is set first; here it reports
    // even though there is no curve to remove.
    t.curveCleared();         // no curve: reports the shape unchanged
    EXPECT_EQ(f.reports.size(), before + 2);
}

// Letter 2 with a drawn shape and locked: only the padlock stays usable. Handlers and mouse events
// on the canvas are then ignored and report nothing.
TEST(MelodyShapeTileTest, LockedOrUnusedTilesDisableTheirControls)
{
    TileFixture f(2);
    ShapeTile& t = f.tile;
    bool lockReported = false;
    t.onLockChanged = [&](int l, bool on) {
        EXPECT_EQ(l, 2);
        lockReported = on;
    };
    t.shape = drawnShape();
    t.locked = true;
    t.refresh();
    EXPECT_TRUE(t.lockButton.isEnabled());
    EXPECT_EQ(t.lockButton.kind, icon::lockClosed);
    EXPECT_FALSE(t.presetButton.isEnabled());
    EXPECT_FALSE(t.strengthSlider.isEnabled());
    EXPECT_FALSE(t.canvas.editable);
    for (auto& b : t.quickPresetButtons)
        EXPECT_FALSE(b.isEnabled());
    t.quickPresetClicked(0);
    Canvas& c = t.canvas;
    c.mouseDown(mouseEvent(c, {5, 5}, leftButton, {5, 5}));
    c.mouseUp(mouseEvent(c, {5, 5}, {}, {5, 5}));
    c.mouseDoubleClick(mouseEvent(c, {5, 5}, leftButton, {5, 5}, 2));
    EXPECT_TRUE(f.reports.empty());

    // The padlock reports and shows its new state; the tile waits for the owner.
    t.lockButton.setToggleState(false, juce::dontSendNotification);
    // lockClicked reads the toggle state, reports it and swaps the icon, but leaves locked
    // unchanged until the owner writes it back.
    t.lockClicked();
    EXPECT_FALSE(lockReported);
    EXPECT_EQ(t.lockButton.kind, icon::lockOpen);
    EXPECT_TRUE(t.locked);

    // An unused, uneditable tile also disables the padlock and Copy A.
    t.locked = false;
    t.used = false;
    t.editable = false;
    t.refresh();
    EXPECT_FALSE(t.lockButton.isEnabled());
    EXPECT_FALSE(t.copyAButton.isEnabled());
}

// An unused tile shows the cover's text alone, on at most three lines that
// fit, at every tile size the bar gives (the narrowest: 420 px compact).
TEST(MelodyShapeTileTest, AnUnusedTileShowsOnlyItsCoversText)
{
    // Fonts must be loaded before text is measured and lines are fitted; the last line of the test
    // resets them so later tests start without them.
    loadUiTypefaces();
    TileFixture f(2);
    ShapeTile& t = f.tile;
    t.used = false;
    t.editable = false;
    t.refresh();
    EXPECT_FALSE(t.presetButton.isVisible());
    EXPECT_FALSE(t.copyAButton.isVisible());
    EXPECT_TRUE(t.canvas.textLines().empty()) << "no Auto text under the cover";
    // Each tile size gives 2 or 3 cover lines, each fitting across the tile and staying at least 8
    // px from the top and bottom edges.
    for (const auto& [w, h, compact] : {std::tuple{133, 116, true}, std::tuple{226, 120, true},
                                        std::tuple{316, 136, false}}) {
        t.compact = compact;
        t.setSize(w, h);
        const auto lines = t.coverLines();
        EXPECT_GE(lines.size(), 2u) << w;
        EXPECT_LE(lines.size(), 3u) << w;
        for (const auto& line : lines) {
            EXPECT_TRUE(fitsAcross(line)) << w << ": " << line.text;
            EXPECT_GE(line.box.getY(), 8.0f) << w;
            EXPECT_LE(line.box.getBottom(), static_cast<float>(h - 8)) << w;
        }
    }
    EXPECT_EQ(t.coverLines().front().text, "Not used in this form.");

    t.used = true;
    t.editable = true;
    t.refresh();
    EXPECT_TRUE(t.presetButton.isVisible());
    // Copy A shows only in the normal layout; in the compact one it is a menu item.
    EXPECT_EQ(t.copyAButton.isVisible(), !t.compact);
    EXPECT_FALSE(t.canvas.textLines().empty()) << "Auto again";
    uiTypefaces() = {};
}

// A slider drag reports once, on release, while tile and canvas follow it live. Each setValue with
// a sync notification reports once, so 1 + 2 = 3 reports.
TEST(MelodyShapeTileTest, StrengthDragReportsOnceAndOtherChangesReportEach)
{
    TileFixture f;
    ShapeTile& t = f.tile;
    t.shape = LetterShape{};
    t.refresh();
    EXPECT_TRUE(f.reports.empty()); // refresh reports nothing

    juce::Slider& s = t.strengthSlider;
    ASSERT_GT(s.getWidth(), 20);
    // The press is at x 4, so the later drag points at 30% and 60% of the width move the value
    // away from 1.0.
    const juce::Point<float> press{4.0f, s.getHeight() * 0.5f};
    s.mouseDown(mouseEvent(s, press, leftButton, press));
    s.mouseDrag(mouseEvent(s, {s.getWidth() * 0.3f, press.y}, leftButton, press));
    s.mouseDrag(mouseEvent(s, {s.getWidth() * 0.6f, press.y}, leftButton, press));
    EXPECT_TRUE(f.reports.empty());
    EXPECT_NE(t.shape->strength, 1.0); // the tile and canvas follow the drag
    EXPECT_EQ(t.canvas.shape->strength, t.shape->strength);
    s.mouseUp(mouseEvent(s, {s.getWidth() * 0.6f, press.y}, {}, press));
    ASSERT_EQ(f.reports.size(), 1u);
    EXPECT_EQ(f.reports[0]->strength, s.getValue());

    s.setValue(0.25, juce::sendNotificationSync);
    s.setValue(0.5, juce::sendNotificationSync);
    ASSERT_EQ(f.reports.size(), 3u);
    EXPECT_EQ(f.reports[2]->strength, 0.5);
}

// Normal layout with a 4 px margin: the preset button and padlock across the top, the canvas from
// y 32 to 76, quick presets at y 80, and drift, strength and Copy A at y 108. Drift buttons are 40
// px wide with 4 px gaps.
TEST(MelodyShapeTileTest, LayoutFollowsTheRowsAndTheCompactFlag)
{
    ShapeTile b(1);
    b.setSize(300, 136);
    EXPECT_EQ(b.presetButton.getBounds(), juce::Rectangle<int>(30, 4, 238, 24));
    EXPECT_EQ(b.lockButton.getBounds(), juce::Rectangle<int>(272, 4, 24, 24));
    EXPECT_EQ(b.copyAButton.getBounds(), juce::Rectangle<int>(238, 108, 58, 24));
    EXPECT_EQ(b.driftButtons[0].getBounds(), juce::Rectangle<int>(4, 108, 40, 24));
    EXPECT_EQ(b.driftButtons[2].getBounds(), juce::Rectangle<int>(88, 108, 40, 24));
    EXPECT_EQ(b.strengthSlider.getBounds(), juce::Rectangle<int>(134, 108, 100, 24));
    EXPECT_EQ(b.quickPresetButtons[0].getBounds(), juce::Rectangle<int>(5, 80, 56, 24));
    EXPECT_EQ(b.quickPresetButtons[4].getBounds(), juce::Rectangle<int>(236, 80, 60, 24));
    EXPECT_EQ(b.canvas.getBounds(), juce::Rectangle<int>(4, 32, 292, 44));

    b.compact = true;
    // Setting compact does not change the size, and setSize with an unchanged size would not lay
    // the tile out again, so resized is called directly.
    b.resized();
    EXPECT_EQ(b.driftButtons[0].getBounds(), juce::Rectangle<int>(3, 113, 34, 20));
    // In compact mode the row is 20 px tall at y 113, and without Copy A the slider stretches to x
    // 297.
    EXPECT_EQ(b.strengthSlider.getBounds(), juce::Rectangle<int>(114, 113, 183, 20));
}

} // namespace
} // namespace qv::ui
