/*
 * Paints a NoteGridView through a fixture and checks single pixels against colours built the way
 * the view stacks its fills: background, row shading, grid lines, notes and overlays. The
 * fixture's helpers assume 16 px rows with pitch 71 at the top and 96 px per beat, so each sampled
 * coordinate comes from a pitch and a beat. Each test sets state on the view, its model, its
 * selection, or a tool or pointer gesture, then repaints to see the effect. The last tests cover
 * the view's interval index, which the first paint builds for the model's version, and its scale
 * check.
 */
#include "editing/NoteEditCommands.h"
#include "tests/support/EditModelFixtures.h"
#include "tests/support/NoteGridFixtures.h"
#include "tests/support/UiTestSupport.h"
#include "theory/Scales.h"
#include "ui/clip_editor/NoteGridView.h"
#include "ui/toolkit/Painters.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv::ui {
namespace {

using Rect = juce::Rectangle<int>;
using test::argbAt;
using test::argbNear;
using test::hasColour;
using test::note;

// The opaque background that every expected colour is composed on.
constexpr std::uint32_t gridViewBackground = 0xFF1A1A23u;
// The Melody layer's note colour, drawn unchanged only at velocity 127.
constexpr std::uint32_t gridViewMelody = 0xFF6EA8FFu;
using test::grid::accent;

// The colour of a translucent fill over an opaque one.
std::uint32_t over(std::uint32_t below, std::uint32_t fill)
{
    // Alpha-composites fill over below, so nested calls such as over(over(a, b), c) rebuild layers
    // in the order they are painted.
    return juce::Colour(below).overlaidWith(juce::Colour(fill)).getARGB();
}

// The hidden argument sets the ghost field, which these tests treat as a hidden note.
NoteEvent flagged(NoteEvent n, bool edited, bool locked = false, bool muted = false, bool hidden = false)
{
    n.edited = edited;
    n.locked = locked;
    n.muted = muted;
    n.ghost = hidden;
    return n;
}

// The gesture tests' grid, 400 px wide: pitches 71 (top) down to 56 are visible.
struct Grid : test::GestureGrid {
    // 256 px at 16 px rows gives exactly sixteen rows, pitch 71 down to 56, and 400 px at 96 px
    // per beat shows just over four beats.
    explicit Grid(std::vector<NoteEvent> notes = {}, double length = 4.0) : GestureGrid(std::move(notes), length, 71)
    {
        grid.setSize(400, 256);
    }

    // The top of a pitch's row.
    static int rowY(int pitch) { return (71 - pitch) * 16; }
    // x of a beat.
    static int beatX(double beat) { return static_cast<int>(beat * 96.0); }

    // Each call repaints, so state changed on grid between calls shows in the new image.
    juce::Image paint() { return test::snapshot(grid); }
};

TEST(NoteGridView, ShadesTheRowsOutsideTheScaleOrTheBlackKeys)
{
    // C Ionian leaves out exactly the black keys, and a mask of 0 falls back to the black keys, so
    // both passes expect the same shading.
    for (const uint16_t mask : {theory::scaleMask(0, theory::kScaleIonian), uint16_t{0}}) {
        SCOPED_TRACE(mask);
        Grid g;
        g.grid.tools.scaleMask = mask;
        const juce::Image image = g.paint();
        for (int pitch = 56; pitch <= 71; ++pitch) {
            // Pitch classes 1, 3, 6, 8 and 10 are the black keys when C is 0.
            const bool black = pitch % 12 == 1 || pitch % 12 == 3 || pitch % 12 == 6 || pitch % 12 == 8 ||
                               pitch % 12 == 10;
            const std::uint32_t expected = black ? over(gridViewBackground, 0x38000000u) : gridViewBackground;
            SCOPED_TRACE(pitch);
            // y + 7 is mid-row; y + 15 is the row's last pixel line, where the separator lies over
            // the row's own colour.
            EXPECT_TRUE(argbNear(argbAt(image, 10, Grid::rowY(pitch) + 7), expected, 1));
            EXPECT_TRUE(argbNear(argbAt(image, 10, Grid::rowY(pitch) + 15), over(expected, 0x0DFFFFFFu), 1))
                << "the separator";
        }
    }

    // D major shades other rows: the mask wins over the keys (F# in, F out).
    Grid dMajor;
    // D Ionian puts F# (66) in the scale and F (65) out, which is the reverse of the black-key
    // pattern.
    dMajor.grid.tools.scaleMask = theory::scaleMask(2, theory::kScaleIonian);
    const juce::Image image = dMajor.paint();
    EXPECT_TRUE(argbNear(argbAt(image, 10, Grid::rowY(66) + 7), gridViewBackground, 1));
    EXPECT_TRUE(argbNear(argbAt(image, 10, Grid::rowY(65) + 7), over(gridViewBackground, 0x38000000u), 1));
    dMajor.grid.tools.scaleShading = false;
    EXPECT_TRUE(argbNear(argbAt(dMajor.paint(), 10, Grid::rowY(66) + 7), over(gridViewBackground, 0x38000000u), 1))
        << "shading off falls back to the black keys";
}

TEST(NoteGridView, DrawsBarAndGridLinesAndShadesPastTheClipEnd)
{
    // A 2-beat clip ends at x 192, inside a 4-beat-wide view.
    Grid g({}, 2.0);
    g.grid.view.contentBeats = 8.0; // the view may show more than the clip
    const juce::Image image = g.paint();
    const int y = Grid::rowY(62) + 7;
    // x 0 is beat 0, a bar line; x 24 is beat 0.25, a sixteenth line; x 96 is beat 1.
    EXPECT_TRUE(argbNear(argbAt(image, 0, y), over(gridViewBackground, 0x24FFFFFFu), 1)) << "bar line";
    EXPECT_TRUE(argbNear(argbAt(image, 24, y), over(gridViewBackground, 0x0DFFFFFFu), 1)) << "sixteenth";
    EXPECT_TRUE(argbNear(argbAt(image, 96, y), over(gridViewBackground, 0x0DFFFFFFu), 1)) << "beat";
    // x 12 lies halfway between two sixteenth lines, so no line is drawn there.
    EXPECT_TRUE(argbNear(argbAt(image, 12, y), gridViewBackground, 1));
    EXPECT_EQ(argbAt(image, 192, y), 0xFF0E0E10u) << "the clip end";
    // x 300 is past the clip end and gets the shade; x 180 is before it and stays plain.
    EXPECT_TRUE(argbNear(argbAt(image, 300, y), over(gridViewBackground, 0x8C24242Eu), 1));
    EXPECT_TRUE(argbNear(argbAt(image, 180, y), gridViewBackground, 1));
}

NoteEvent withVelocity(NoteEvent n, int velocity)
{
    n.velocity = velocity;
    return n;
}

// The id of the model's note at a start and pitch (0 when none is there).
uint32_t idAt(const editor::EditModel& model, double start, int pitch)
{
    // Starts are compared with ==, so a lookup works only with the exact value the note was
    // created with.
    for (const editor::NoteEntry& e : model.data()->notes)
        if (e.note.start == start && e.note.pitch == pitch)
            return e.id;
    return 0;
}

TEST(NoteGridView, NotesShowVelocityMutingSelectionAndTheScale)
{
    // Pitch 64 at velocities 127 and 1, pitch 67 muted at velocities 20 and 127, pitch 61 hidden,
    // and pitch 60 plain and later selected.
    Grid g({withVelocity(note(0.5, 1, 64), 127), withVelocity(note(2, 1, 64), 1),
            flagged(withVelocity(note(0.5, 1, 67), 20), false, false, true),
            flagged(withVelocity(note(2, 1, 67), 127), false, false, true),
            flagged(note(0.5, 1, 61), false, false, false, true), note(2, 1, 60)});
    g.grid.tools.scaleMask = theory::scaleMask(0, theory::kScaleIonian);
    g.selection.set({idAt(g.model, 2, 60)});
    const juce::Image image = g.paint();
    // By default this samples 40 px into the note and 6 px below its row top, inside the body and
    // above the velocity bar.
    const auto at = [&](double beat, int pitch, int dx = 40, int dy = 6) {
        return argbAt(image, Grid::beatX(beat) + dx, Grid::rowY(pitch) + dy);
    };

    EXPECT_EQ(at(0.5, 64), gridViewMelody) << "velocity 127: the full layer colour";
    // The fill darkens toward black by (1 - v / 127) * 0.38. At v = 1 that is about 0.377, so the
    // red channel keeps about 0.62 of its value.
    const std::uint32_t soft = blendColour(gridViewMelody, 0xFF000000u, (1.0f - 1.0f / 127.0f) * 0.38f);
    EXPECT_TRUE(argbNear(at(2, 64), soft, 1));
    EXPECT_NEAR(((soft >> 16) & 0xFF) / double((gridViewMelody >> 16) & 0xFF), 0.62, 0.01) << "about 38 % darker";
    // Muted and hidden notes share one dimmed colour whatever their velocity, so velocity 20 and
    // 127 give the same pixel.
    const std::uint32_t dim = blendColour(gridViewMelody, gridViewBackground, 0.35f);
    EXPECT_EQ(at(0.5, 67), dim) << "muted, velocity 20";
    EXPECT_EQ(at(2, 67), dim) << "muted, velocity 127";
    EXPECT_EQ(at(0.5, 61), dim) << "hidden";

    // Outlines: amber out of the scale, white when selected, dark otherwise.
    EXPECT_TRUE(hasColour(image, Rect(Grid::beatX(0.5), Grid::rowY(61), 96, 1), 0xFFFFB454u, 2));
    // The selected note's top line carries the white outline.
    EXPECT_TRUE(hasColour(image, Rect(Grid::beatX(2), Grid::rowY(60), 96, 1), 0xFFEFEDF5u, 2));
    // Pitch 64 is in C major and is not selected, so its top edge has no amber.
    EXPECT_FALSE(hasColour(image, Rect(Grid::beatX(0.5), Grid::rowY(64), 96, 2), 0xFFFFB454u, 40));
    // The velocity bar at the bottom, as long as the velocity.
    EXPECT_TRUE(argbNear(at(0.5, 64, 90, 14), over(gridViewMelody, 0x730E0E10u), 1));
    // At velocity 1 the bar is a sliver, so 4 px in already shows the plain fill.
    EXPECT_TRUE(argbNear(at(2, 64, 4, 14), soft, 1)) << "velocity 1: a sliver";
}

// The darkest pixel of an area, by the sum of its channels.
int darkest(const juce::Image& image, Rect area)
{
    // The search starts from white's channel sum (765), which is also the result for an empty
    // area.
    int best = 3 * 255;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x) {
            const juce::Colour c = image.getPixelAt(x, y);
            best = std::min(best, c.getRed() + c.getGreen() + c.getBlue());
        }
    return best;
}

TEST(NoteGridView, LockedNotesShowHatchBarAndPadlockWhenThereIsRoom)
{
    // Two locked notes on 64, 22 px (22/96 beat) and 48 px (half a beat) wide, then an edited note
    // and an edited locked note on 69.
    Grid g({flagged(note(0.5, 22.0 / 96.0, 64), false, true), flagged(note(2, 0.5, 64), false, true),
            flagged(note(0.5, 1, 69), true), flagged(note(2, 1, 69), true, true)});
    const juce::Image image = g.paint();
    // The notes use velocity 100, so the expected fill is darkened by (1 - 100/127) * 0.38, about
    // 0.08.
    const juce::Colour fill(blendColour(gridViewMelody, 0xFF000000u, (1.0f - 100.0f / 127.0f) * 0.38f)); // velocity 100
    // The hatch must bring some pixel at least 60 below this channel sum.
    const int lit = fill.getRed() + fill.getGreen() + fill.getBlue();

    // 22 px wide: the left bar and the hatch, no padlock.
    const Rect narrow(Grid::beatX(0.5), Grid::rowY(64), 22, 16);
    // Sampled 1 px in at mid-row: the lock bar at the note's left edge.
    EXPECT_EQ(argbAt(image, narrow.getX() + 1, narrow.getY() + 8), accent);
    // This area lies right of the 4 px bar and inset from the top and bottom edges, so only the
    // hatch can darken it.
    EXPECT_LT(darkest(image, narrow.withTrimmedLeft(4).reduced(0, 2).withTrimmedBottom(2)), lit - 60) << "hatch";
    EXPECT_FALSE(hasColour(image, narrow.withTrimmedLeft(4), 0xFF0E0E10u, 12)) << "no padlock";
    // 48 px wide: the padlock in its 10 px square.
    const Rect wide(Grid::beatX(2), Grid::rowY(64), 48, 16);
    EXPECT_EQ(argbAt(image, wide.getX() + 1, wide.getY() + 8), accent);
    // In a note 48 px wide the padlock appears in the 10 px square 6 px in and 3 px down.
    EXPECT_TRUE(hasColour(image, Rect(wide.getX() + 6, wide.getY() + 3, 10, 10), 0xFF0E0E10u, 12));

    // An edited note carries the dashed marker at its left edge, unless it is locked.
    const Rect edited(Grid::beatX(0.5), Grid::rowY(69), 96, 16);
    // The edited marker is a translucent fill over the note's velocity-100 colour.
    const std::uint32_t mark = over(fill.getARGB(), 0x8C8A6BFFu);
    EXPECT_TRUE(argbNear(argbAt(image, edited.getX() + 1, edited.getY() + 6), mark, 2));
    EXPECT_TRUE(argbNear(argbAt(image, edited.getX() + 1, edited.getY() + 11), mark, 2));
    // Rows 6 and 11 hit dashes; row 8 falls in a gap between them.
    EXPECT_FALSE(argbNear(argbAt(image, edited.getX() + 1, edited.getY() + 8), mark, 2)) << "the gap of the dashes";
    // For a note that is both edited and locked, x + 1 shows the lock bar's accent and not the
    // marker.
    EXPECT_EQ(argbAt(image, Grid::beatX(2) + 1, Grid::rowY(69) + 6), accent) << "locked: the lock bar, no marker";
}

TEST(NoteGridView, GhostsOfTheOtherLayers)
{
    Grid g({note(0, 1, 60)});
    const Clip bass = test::clipOf({note(1, 1, 62), flagged(note(3, 1, 62), false, false, true, true)});
    const Clip chords = test::clipOf({note(1, 1, 64)});
    const Clip openLayer = test::clipOf({note(1, 1, 66)});
    // The slots are bass, chords, none and the open layer. The lambda captures the local clips by
    // reference, so they must outlive the paint.
    g.grid.layerClips = [&] { return LayerClipRefs{&bass, &chords, nullptr, &openLayer}; };
    const juce::Image image = g.paint();
    // Samples 40 px into the beat at mid-row, where a ghost's fill would be.
    const auto at = [&](double beat, int pitch) { return argbAt(image, Grid::beatX(beat) + 40, Grid::rowY(pitch) + 7); };
    EXPECT_TRUE(argbNear(at(1, 62), over(gridViewBackground, 0x4DFF6F95u), 1)) << "bass at 0.30";
    // The ghost at beat 3 is both muted and hidden, yet it is drawn like any other bass ghost.
    EXPECT_TRUE(argbNear(at(3, 62), over(gridViewBackground, 0x4DFF6F95u), 1)) << "a hidden, muted ghost is still drawn";
    EXPECT_TRUE(argbNear(at(1, 64), over(gridViewBackground, 0x298A6BFFu), 1)) << "chords at 0.16";
    // Pitch 66 is a black key, so with no ghost drawn the pixel shows only the row shading.
    EXPECT_TRUE(argbNear(at(1, 66), over(gridViewBackground, 0x38000000u), 1)) << "the open layer has no ghosts";
}

TEST(NoteGridView, PlayheadDropHighlightAndInsertionBar)
{
    Grid g({}, 8.0);
    // Scrolling to beat 2 moves beat 2 to x 0, so beat b appears at x (b - 2) * 96.
    g.grid.view.scrollBeat = 2.0;
    g.grid.playhead = 2.0;
    juce::Image image = g.paint();
    const int y = Grid::rowY(62) + 7;
    EXPECT_EQ(argbAt(image, 0, y), accent) << "the playhead at the scroll beat is at x 0";
    // A playhead of -1 leaves no accent line at x 0.
    g.grid.playhead = -1.0;
    EXPECT_NE(test::argbAt(g.paint(), 0, y), accent);

    g.grid.dropRange = chordgesture::BeatRange{2.5, 4.0}; // x 48..192
    image = g.paint();
    const std::uint32_t span = over(gridViewBackground, 0x298A6BFFu);
    // Beat 2.5 is also a sixteenth, so x 48 stacks the grid line, the span fill and the edge line
    // in that order.
    EXPECT_TRUE(argbNear(argbAt(image, 48, y), over(over(over(gridViewBackground, 0x0DFFFFFFu), 0x298A6BFFu), 0x8C8A6BFFu), 2))
        << "left edge, over a grid line";
    // The right edge is drawn at x 191, the last pixel inside the 192 bound.
    EXPECT_TRUE(argbNear(argbAt(image, 191, y), over(span, 0x8C8A6BFFu), 2)) << "right edge";
    EXPECT_TRUE(argbNear(argbAt(image, 100, y), span, 1));
    EXPECT_TRUE(argbNear(argbAt(image, 200, y), gridViewBackground, 1));

    // An empty range draws an insertion bar instead of a span: beat 3 gives x 96.
    g.grid.dropRange = chordgesture::BeatRange{3.0, 3.0}; // x 96
    image = g.paint();
    EXPECT_TRUE(argbNear(argbAt(image, 95, y), over(gridViewBackground, 0xCC8A6BFFu), 2));
    // The bar covers x 95 and 96, and at x 96 it lies over a beat line.
    EXPECT_TRUE(argbNear(argbAt(image, 96, y), over(over(gridViewBackground, 0x0DFFFFFFu), 0xCC8A6BFFu), 2));
    // An empty range leaves no span fill beside its bar.
    EXPECT_TRUE(argbNear(argbAt(image, 100, y), gridViewBackground, 1));
}

TEST(NoteGridView, AlignmentLinksReachOnlyOnsetsWithinASixteenth)
{
    // The selected, edited Melody note at beat 1, pitch 64; a Bass onset 200
    // ticks later on 60 and a Chords onset 250 ticks later on 67.
    Grid g({flagged(note(1, 0.5, 64), true)});
    // At 960 ticks per beat a sixteenth is 240 ticks. The bass onset lands 200 ticks (20 px) after
    // beat 1, at x 116; the chords onset 250 ticks after, at x 121, is out of reach.
    const Clip bass = test::clipOf({note(1.0 + 200.0 / 960.0, 1, 60)});
    const Clip chords = test::clipOf({note(1.0 + 250.0 / 960.0, 1, 67)});
    g.grid.layerClips = [&] { return LayerClipRefs{&bass, &chords, nullptr, nullptr}; };
    const juce::Image without = g.paint();
    // Id 1 is the only Melody note, so this selects it.
    g.selection.set({1});
    const juce::Image with = g.paint();

    // Returns true only when every pixel of the area matches in both images.
    const auto same = [](const juce::Image& a, const juce::Image& b, Rect area) {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (argbAt(a, x, y) != argbAt(b, x, y))
                    return false;
        return true;
    };
    // A 12 px square around the onset at x 116, mid-row of pitch 60.
    const Rect bassPoint = Rect(116, Grid::rowY(60) + 8, 0, 0).expanded(6);
    const Rect chordPoint = Rect(121, Grid::rowY(67) + 8, 0, 0).expanded(6);
    EXPECT_FALSE(same(with, without, bassPoint)) << "a ring on the bass onset";
    EXPECT_TRUE(same(with, without, chordPoint)) << "250 ticks is too far";
    // The disc sits at the selected note's start, beat 1 or x 96.
    EXPECT_TRUE(hasColour(with, Rect(96, Grid::rowY(64) + 8, 0, 0).expanded(1), accent, 8)) << "the anchor disc";

    // No links while a pointer gesture runs, nor for a note that is not edited.
    g.grid.pointerGesture.kind = NoteGridView::PointerGesture::kMarquee;
    EXPECT_TRUE(same(g.paint(), without, bassPoint));
    g.grid.pointerGesture = {};
    // Works on a copy of the data; setData installs it as a new model version, which the next
    // paint picks up.
    auto data = *g.model.data();
    data.notes[0].note.edited = false;
    g.model.setData(editor::makeModelData(data));
    EXPECT_TRUE(same(g.paint(), without, bassPoint));
    // A locked note links whether edited or not.
    data.notes[0].note.locked = true;
    g.model.setData(editor::makeModelData(data));
    EXPECT_FALSE(same(g.paint(), without, bassPoint));
}

TEST(NoteGridView, MovePreviewDimsTheSourcesAndMarksTheMagnetTarget)
{
    // Both notes use velocity 127, so an undimmed note shows the plain layer colour.
    Grid g({note(0, 1, 64, 1, 127), note(1, 1, 62, 1, 127)});
    g.selection.set({1, 2});
    auto& p = g.grid.pointerGesture;
    p.kind = NoteGridView::PointerGesture::kMove;
    p.started = true;
    p.beatDelta = 2.0;
    p.pitchDelta = 1;
    // A magnet snap to beat 2, which is where the magnet line is expected.
    p.snap = {2.0, SnapResult::kMagnet, 2.0};
    const juce::Image image = g.paint();
    const std::uint32_t dim = blendColour(gridViewMelody, gridViewBackground, 0.35f);
    EXPECT_EQ(argbAt(image, 40, Grid::rowY(64) + 6), dim) << "the source";
    // The preview is shifted by beatDelta 2 and pitchDelta 1, so the note at beat 0 on 64 appears
    // at beat 2 on 65.
    EXPECT_EQ(argbAt(image, Grid::beatX(2) + 40, Grid::rowY(65) + 6), gridViewMelody) << "the preview";
    // The preview carries the white outline along its top edge.
    EXPECT_TRUE(hasColour(image, Rect(Grid::beatX(2) + 10, Grid::rowY(65), 60, 2), 0xFFEFEDF5u, 40));
    EXPECT_TRUE(argbNear(argbAt(image, Grid::beatX(2) + 40, Grid::rowY(65) + 13), gridViewMelody, 1))
        << "a preview has no velocity bar";
    // The line runs at the snapped beat's x (192), checked near the top of the view.
    EXPECT_EQ(argbAt(image, Grid::beatX(2), 4), accent) << "the magnet line";

    // A copy leaves the originals selected, not dimmed; no magnet line for a free snap.
    p.copy = true;
    p.snap.kind = SnapResult::kGrid;
    const juce::Image copy = g.paint();
    EXPECT_EQ(argbAt(copy, 40, Grid::rowY(64) + 6), gridViewMelody);
    EXPECT_NE(argbAt(copy, Grid::beatX(2), 4), accent);
}

TEST(NoteGridView, ToolPreviewsAndBrushOutlines)
{
    Grid g({note(0, 1, 64), note(1, 1, 64), note(2, 1, 60)});
    g.grid.toolMode = true;
    auto& t = g.grid.toolGesture;
    t.tool = GridTool::Erase;
    t.kind = NoteGridView::ToolGesture::kBrush;
    // Ids 1 and 3 are the notes at beat 0 on 64 and beat 2 on 60, so the note at beat 1 on 64
    // stays untouched.
    t.touchedIds = {1, 3};
    juce::Image image = g.paint();
    // The outline is drawn one pixel above the note's row.
    EXPECT_EQ(argbAt(image, 40, Grid::rowY(64) - 1), 0xFFFFB454u) << "erase: amber outline";
    EXPECT_NE(argbAt(image, Grid::beatX(1) + 40, Grid::rowY(64) - 1), 0xFFFFB454u) << "untouched";
    t.tool = GridTool::Mute;
    EXPECT_EQ(argbAt(g.paint(), 40, Grid::rowY(64) - 1), accent);

    // Glue runs are outlined over their whole span; the knife shows its line and cuts.
    t.tool = GridTool::Glue;
    t.touchedIds.clear();
    // A glue run from beat 0 to 2 over ids 1 and 2.
    t.glueRuns = {{1, 0.0, 2.0, 64, 1, 2, {1, 2}}};
    image = g.paint();
    // x 100 lies past note 1's end at x 96, so the outline spans the run and not each note.
    EXPECT_EQ(argbAt(image, 100, Grid::rowY(64)), accent);
    // Resetting to a default gesture clears the tool, kind and earlier previews.
    t = {};
    t.tool = GridTool::Slice;
    t.kind = NoteGridView::ToolGesture::kKnife;
    // A vertical knife at x 200.5 from y 10 to 250, sampled at x 200.
    t.knifeStart = {200.5, 10.0};
    t.knifeEnd = {200.5, 250.0};
    // The cut on note 3 at beat 2.5 is marked at x 240, mid-row of pitch 60.
    t.cuts = {{3, 2.5}};
    image = g.paint();
    EXPECT_EQ(argbAt(image, 200, 20), 0xFFFF4272u) << "the knife line";
    EXPECT_EQ(argbAt(image, Grid::beatX(2.5), Grid::rowY(60) + 8), 0xFFFFB454u) << "the cut";

    // Draw previews its notes with the white outline.
    t = {};
    t.kind = NoteGridView::ToolGesture::kDraw;
    // Velocity 127, so the preview shows the plain layer colour.
    t.previewNotes = {note(3, 0.5, 67, 1, 127)};
    image = g.paint();
    EXPECT_EQ(argbAt(image, Grid::beatX(3) + 20, Grid::rowY(67) + 6), gridViewMelody);
    EXPECT_TRUE(hasColour(image, Rect(Grid::beatX(3) + 10, Grid::rowY(67), 20, 2), 0xFFEFEDF5u, 40));
}

TEST(NoteGridView, TheIndexIsRebuiltForANewModelVersionNotForARepaint)
{
    Grid g({note(0, 1, 60), note(1, 1, 62)});
    // Before any paint the index holds nothing, so even a press on a note returns an empty hit.
    EXPECT_EQ(g.grid.hitTestNote(40, Grid::rowY(60) + 4), NoteHit{}) << "nothing indexed before the first paint";
    g.paint();
    // The first paint builds the index and tags it with the model's version.
    EXPECT_EQ(g.grid.index.builtFrom, static_cast<int64_t>(g.model.version()));
    EXPECT_EQ(g.grid.hitTestNote(40, Grid::rowY(60) + 4), (NoteHit{1, NoteHitZone::Body}));

    // A repaint alone keeps what was built (here: a marked copy).
    g.grid.index.entries.front().note.pitch = 61;
    g.paint();
    EXPECT_EQ(g.grid.index.entries.front().note.pitch, 61);
    // invalidateIndex and a new model version rebuild.
    g.grid.invalidateIndex();
    EXPECT_EQ(g.grid.index.builtFrom, NoteIntervalIndex::kStale);
    g.paint();
    EXPECT_EQ(g.grid.index.entries.front().note.pitch, 60);
    // Deleting note 1 makes a new model version, so refreshIndex rebuilds without a paint.
    ASSERT_TRUE(g.history.execute(g.model, editor::makeDeleteNotesCommand(g.model, {1}), false));
    g.grid.refreshIndex();
    EXPECT_EQ(g.grid.index.entries.size(), 1u);
    // Beats 0 to 4 over every pitch now find only note 2.
    EXPECT_EQ(g.grid.notesInRange(0, 4, 0, 127), std::vector<uint32_t>{2});

    // Without a model or rows only the background is painted.
    g.grid.rows.clear();
    const juce::Image bare = g.paint();
    EXPECT_EQ(argbAt(bare, 0, 0), gridViewBackground);
    EXPECT_EQ(argbAt(bare, Grid::beatX(1) + 40, Grid::rowY(62) + 6), gridViewBackground);
}

TEST(NoteGridView, ScaleOfANote)
{
    NoteGridView grid;
    grid.tools.scaleMask = theory::scaleMask(0, theory::kScaleIonian);
    EXPECT_TRUE(grid.isOutOfScale(61));
    EXPECT_FALSE(grid.isOutOfScale(60));
    // -11 wraps to pitch class 1, which C major leaves out.
    EXPECT_TRUE(grid.isOutOfScale(-11)) << "pitch classes taken in 0..11";
    grid.tools.scaleShading = false;
    // With shading off, or with a mask of 0, no pitch counts as out of scale.
    EXPECT_FALSE(grid.isOutOfScale(61));
    grid.tools.scaleShading = true;
    grid.tools.scaleMask = 0;
    EXPECT_FALSE(grid.isOutOfScale(61));
}

} // namespace
} // namespace qv::ui
