#include "editing/ViewTransform.h"
#include "theory/Scales.h"

#include "tests/support/NonFinite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qv::editor {
namespace {

using test::kNaN;

TEST(ViewTransform, ClampLimitsZoomAndKeepsTheViewOnTheContent)
{
    ViewTransform v;
    EXPECT_NEAR(v.width / v.pixelsPerBeat, 8.333, 1e-3);
    EXPECT_EQ(v.height / v.rowHeight, 25.0);
    v.scrollBeat = 3.0;
    v.clamp();
    EXPECT_EQ(v.scrollBeat, 0.0); // 4 beats of content fit in the view

    struct Case {
        double ppb, rowHeight, expectedPpb, expectedRow;
    };
    for (const Case& c : {Case{1, 3, 4, 6}, Case{5000, 100, 2000, 48}, Case{kNaN, kNaN, 96, 16}}) {
        ViewTransform t;
        t.pixelsPerBeat = c.ppb;
        t.rowHeight = c.rowHeight;
        t.clamp();
        EXPECT_EQ(t.pixelsPerBeat, c.expectedPpb);
        EXPECT_EQ(t.rowHeight, c.expectedRow);
    }

    // Scroll limits: the last content beat and the last row stay at the far edge.
    ViewTransform s;
    s.contentBeats = 32;
    s.scrollBeat = 100;
    s.scrollRow = -5;
    s.clamp();
    EXPECT_DOUBLE_EQ(s.scrollBeat, 32 - 800.0 / 96);
    EXPECT_EQ(s.scrollRow, 0.0);
    s.scrollRow = 500;
    s.scrollBeat = kNaN;
    s.clamp();
    EXPECT_EQ(s.scrollRow, 128 - 25.0);
    EXPECT_EQ(s.scrollBeat, 0.0);
}

TEST(ViewTransform, ZoomsFitARangeOfBeatsOrRows)
{
    ViewTransform v;
    v.zoomToBeats(2, 2, 16); // a sixteenth at the least: 12288 px per beat, limited
    EXPECT_EQ(v.pixelsPerBeat, 2000.0);
    EXPECT_DOUBLE_EQ(v.scrollBeat, 1.992);

    v.zoomToBeats(4, 0, 0); // the whole clip, arguments in either order
    EXPECT_EQ(v.pixelsPerBeat, 200.0);
    EXPECT_EQ(v.scrollBeat, 0.0);

    v.contentBeats = 16;
    v.zoomToBeats(8, 12, 16); // (800 - 32) / 4 px per beat, scrolled back by the margin
    EXPECT_EQ(v.pixelsPerBeat, 192.0);
    EXPECT_DOUBLE_EQ(v.scrollBeat, 8 - 16 / 192.0);

    ViewTransform r;
    r.zoomToRows(5, 5); // 400 / 3 px, limited to 48; the row centred
    EXPECT_EQ(r.rowHeight, 48.0);
    EXPECT_DOUBLE_EQ(r.scrollRow, 5 - (400.0 / 48 - 1) / 2);

    r.zoomToRows(90, 10); // 81 rows: 400 / 83 px is below the least row height
    EXPECT_EQ(r.rowHeight, 6.0);
    EXPECT_DOUBLE_EQ(r.scrollRow, 10 - (400.0 / 6 - 81) / 2);

    r.zoomToRows(200, 300); // both past the last row: the last row, scrolled to the end
    EXPECT_EQ(r.rowHeight, 48.0);
    EXPECT_DOUBLE_EQ(r.scrollRow, 128 - 400.0 / 48);
}

TEST(ViewTransform, NoteRectsAndPitchesUnderThePointer)
{
    const PitchRows rows{72, 67, 60};
    ViewTransform v;
    v.scrollBeat = 0.5;
    v.scrollRow = 0.5;
    v.rowCount = 3;

    const std::optional<NoteRect> r = v.noteRect(rows, 1.0, 0.5, 67);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->x, 48.0);
    EXPECT_EQ(r->y, 8.0);
    EXPECT_EQ(r->width, 48.0);
    EXPECT_EQ(r->height, 16.0);
    EXPECT_EQ(v.noteRect(rows, 1.0, 0.001, 60)->width, 1.0); // never thinner than a pixel
    EXPECT_FALSE(v.noteRect(rows, 1.0, 1.0, 64));

    EXPECT_EQ(v.pitchAtY({}, 10), 60);
    EXPECT_EQ(v.pitchAtY(rows, 0), 72);   // row floor(0.5) = 0
    EXPECT_EQ(v.pitchAtY(rows, 8), 67);   // row 1
    EXPECT_EQ(v.pitchAtY(rows, 1e6), 60); // below the last row: the lowest pitch
    EXPECT_EQ(v.pitchAtY(rows, -1e300), 72);
    EXPECT_EQ(v.pitchAtY(rows, kNaN), 72);
    v.rowCount = 128; // more rows claimed than listed: limited to the list
    EXPECT_EQ(v.pitchAtY(rows, 400), 60);
}

TEST(ViewTransform, RowOfPitchIsTheNearestRowTiesUp)
{
    const PitchRows rows{72, 67, 60};
    for (auto [pitch, row] : {std::pair{80, 0}, {72, 0}, {70, 0}, {69, 1}, {64, 1}, {63, 2}, {60, 2}, {50, 2}})
        EXPECT_EQ(rowOfPitch(rows, pitch), row) << pitch;
    EXPECT_EQ(rowOfPitch({72, 68, 60}, 70), 0);
    EXPECT_EQ(rowOfPitch({}, 70), 0);
    EXPECT_EQ(rowOfPitch({64}, 10), 0);
}

TEST(ViewTransform, PitchRowsFoldToTheScaleOrTheUsedPitches)
{
    const uint16_t cMajor = theory::scaleMask(0, theory::kScaleIonian);
    const PitchRows off = buildPitchRows(FoldMode::Off, cMajor, {61});
    ASSERT_EQ(off.size(), 128u);
    EXPECT_EQ(off.front(), 127);
    EXPECT_EQ(off.back(), 0);

    EXPECT_EQ(buildPitchRows(FoldMode::Used, cMajor, {}).size(), 128u);
    EXPECT_EQ(buildPitchRows(FoldMode::Used, cMajor, {60, 64, 60, 200, -1}), (PitchRows{64, 60}));
    EXPECT_EQ(buildPitchRows(FoldMode::Used, cMajor, {200}).size(), 128u); // nothing in range marked

    const PitchRows scale = buildPitchRows(FoldMode::Scale, cMajor, {});
    EXPECT_EQ(scale.size(), 75u);
    EXPECT_EQ(scale.front(), 127);
    EXPECT_EQ(scale[1], 125);
    const PitchRows withUsed = buildPitchRows(FoldMode::Scale, cMajor, {61, 62});
    EXPECT_EQ(withUsed.size(), 76u);
    EXPECT_EQ(rowOfPitch(withUsed, 61) + 1, rowOfPitch(withUsed, 60));

    EXPECT_EQ(buildPitchRows(static_cast<FoldMode>(7), cMajor, {60}).size(), 128u); // unknown mode marks nothing
}

TEST(ViewTransform, GridLinesThinOutWithTheZoom)
{
    using L = GridLevel;
    const std::vector<GridLine> sixteenths = computeGridLines(0, 4, 4, 0.25, 96, 6);
    ASSERT_EQ(sixteenths.size(), 17u);
    for (size_t i = 0; i < sixteenths.size(); ++i) {
        EXPECT_DOUBLE_EQ(sixteenths[i].beat, 0.25 * i);
        const L want = i % 16 == 0 ? L::Bar : i % 4 == 0 ? L::Beat : L::Subdivision;
        EXPECT_EQ(sixteenths[i].level, want) << i;
    }

    EXPECT_EQ(computeGridLines(0, 4, 4, 0.25, 20, 6),
              (std::vector<GridLine>{{0, L::Bar}, {1, L::Beat}, {2, L::Beat}, {3, L::Beat}, {4, L::Bar}}));
    EXPECT_EQ(computeGridLines(0, 8, 4, 0.25, 4, 6),
              (std::vector<GridLine>{{0, L::Bar}, {4, L::Bar}, {8, L::Bar}}));

    // A 3/4 bar on a beat step of 1 at 3 px per beat: bars only; a range
    // starting mid-bar drops the bar before it; reversed bounds are ordered.
    EXPECT_EQ(computeGridLines(7, 1, 3, 1, 3, 6), (std::vector<GridLine>{{3, L::Bar}, {6, L::Bar}}));

    // Triplet eighths against a 4-beat bar: the bar line at 4 and the twelfth
    // triplet line come out once, as a bar line.
    const std::vector<GridLine> triplets = computeGridLines(0, 4, 4, 1.0 / 3, 96, 6);
    ASSERT_EQ(triplets.size(), 13u);
    EXPECT_EQ(triplets.back().level, L::Bar);
    EXPECT_NEAR(triplets.back().beat, 4.0, 1e-9);
    EXPECT_EQ(triplets[3].level, L::Beat);
    EXPECT_EQ(triplets[4].level, L::Subdivision);

    // Beats below 0 are never drawn.
    EXPECT_EQ(computeGridLines(-2, 1, 4, 1, 96, 6), (std::vector<GridLine>{{0, L::Bar}, {1, L::Beat}}));
}

TEST(ViewTransform, GridLinesStopAtTheCap)
{
    const std::vector<GridLine> many = computeGridLines(0, 10000, 4, 0.25, 96, 6);
    ASSERT_EQ(many.size(), kMaxGridLines);
    EXPECT_EQ(many.back().beat, 999.75);

    // Beats so large that a step no longer moves them, and NaN or endless
    // bounds, still end.
    EXPECT_LE(computeGridLines(1e17, 1e17 + 1000, 4, 0.25, 96, 6).size(), kMaxGridLines);
    EXPECT_TRUE(computeGridLines(kNaN, 4, 4, 0.25, 96, 6).empty());
    EXPECT_TRUE(computeGridLines(0, 4, kNaN, 0.25, 4, 6).empty());
    EXPECT_EQ(computeGridLines(0, std::numeric_limits<double>::infinity(), 4, 1, 96, 6).size(), kMaxGridLines);
}

} // namespace
} // namespace qv::editor
