/*
 * Renders the minimap and the chord-tone overlay into images and checks single pixels, along with
 * the geometry and callbacks those pixels come from. The minimap fixture spreads a 4-beat clip
 * over a 400 px strip, so one clip beat is 100 strip pixels, and its view transform shows one
 * beat. The overlay fixture shows ten 16 px pitch rows at 100 px per beat. Each test builds a
 * fresh fixture, so no state carries from one test to the next.
 */
#include "tests/support/EditModelFixtures.h"
#include "tests/support/UiTestSupport.h"
#include "ui/clip_editor/ChordToneOverlay.h"
#include "ui/clip_editor/PianoRollMinimap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace qv::ui {
namespace {

using test::note;

// Snapshot pixels are compared with these values exactly, so they must equal what the minimap
// paints for its background and for the window outline.
constexpr std::uint32_t minimapBackground = 0xFF0C0C0Fu;
constexpr std::uint32_t minimapAccent = 0xFF8A6BFFu;

// A 400 x 24 minimap of a 4-beat clip whose view shows beats 3..4, so the
// window lies over the last quarter of the strip.
struct MinimapFixture {
    // The view is 100 px wide at 100 px per beat from beat 3, so it shows exactly beats 3..4.
    // setSize comes last so the first layout already sees the model and the transform.
    explicit MinimapFixture(std::vector<NoteEvent> notes) : model(test::modelOf(std::move(notes), 4.0))
    {
        map.model = &model;
        map.transform.pixelsPerBeat = 100.0;
        map.transform.width = 100.0;
        map.transform.scrollBeat = 3.0;
        map.setSize(400, 24);
    }

    // Declared before the map so the map's raw pointer refers to a member that outlives it, since
    // members are destroyed in reverse order.
    editor::EditModel model;
    PianoRollMinimap map;
};

TEST(PianoRollMinimap, DrawsEachNoteAsATwoPixelBarAcrossThePitchSpan)
{
    // Pitches 48, 60 and 72 span 24 semitones over y 20..4, so pitch 60 sits at y 12. The third
    // note lasts 0.001 beat, which is 0.1 px on the strip, and checks the minimum bar width.
    MinimapFixture f({note(0.5, 1.0, 48), note(1.5, 0.5, 72), note(2.0, 0.001, 60)});
    f.map.layer = 2;
    auto image = test::snapshot(f.map);
    // The lowest pitch at y 20, the highest at y 4, the middle halfway.
    const juce::Colour arp(0xFF4FD1A5u);
    // x 100 falls in the first note (x 50..150), x 160 in the second (beats 1.5..2.0, x 150..200),
    // x 200 on the tiny third. Rows y and y+1 carry the colour and y-1 and y+2 stay background,
    // which proves a bar exactly 2 px high.
    for (const auto& [x, y] : {std::pair{100, 20}, std::pair{160, 4}, std::pair{200, 12}}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(test::argbAt(image, x, y), arp.getARGB());
        EXPECT_EQ(test::argbAt(image, x, y + 1), arp.getARGB());
        EXPECT_EQ(test::argbAt(image, x, y - 1), minimapBackground);
        EXPECT_EQ(test::argbAt(image, x, y + 2), minimapBackground);
    }
    // The first note spans beats 0.5..1.5 (x 50..150); a very short one is still 1 px.
    EXPECT_EQ(test::argbAt(image, 49, 20), minimapBackground);
    EXPECT_EQ(test::argbAt(image, 50, 20), arp.getARGB());
    EXPECT_EQ(test::argbAt(image, 149, 20), arp.getARGB());
    EXPECT_EQ(test::argbAt(image, 150, 20), minimapBackground);
    // The tiny note starts at x 200 and is widened only to 1 px, so x 201 is already background.
    EXPECT_EQ(test::argbAt(image, 201, 12), minimapBackground);

    // Layers above Melody take the Melody colour.
    f.map.layer = 7;
    // A fresh snapshot is needed because the image above was taken with layer 2.
    EXPECT_EQ(test::argbAt(test::snapshot(f.map), 100, 20), 0xFF6EA8FFu);
}

TEST(PianoRollMinimap, NotesOfOnePitchLieOnTheBottomLine)
{
    // Only one pitch gives a pitch span of zero. The bars must still land on y 20..21, the line
    // used for the lowest pitch, and y 19 must stay background.
    MinimapFixture f({note(0, 1, 60), note(2, 1, 60)});
    f.map.layer = 0;
    const auto image = test::snapshot(f.map);
    for (const int x : {10, 210}) {
        EXPECT_EQ(test::argbAt(image, x, 20), 0xFFFF6F95u);
        EXPECT_EQ(test::argbAt(image, x, 21), 0xFFFF6F95u);
        EXPECT_EQ(test::argbAt(image, x, 19), minimapBackground);
    }
}

TEST(PianoRollMinimap, MarksTheShownPartAtLeastTwoPixelsWide)
{
    MinimapFixture f({note(0, 1, 60)});
    // Beats 3..4 of 4.
    EXPECT_EQ(f.map.windowArea(), juce::Rectangle<float>(300.0f, 0.0f, 100.0f, 24.0f));
    auto image = test::snapshot(f.map);
    // The edge columns (x 300 and 399) and the top row carry the accent outline. The interior is a
    // low-alpha fill laid over the background, compared with a tolerance of 1 for rounding.
    EXPECT_EQ(test::argbAt(image, 300, 12), minimapAccent);
    EXPECT_EQ(test::argbAt(image, 399, 12), minimapAccent);
    EXPECT_EQ(test::argbAt(image, 350, 0), minimapAccent);
    EXPECT_EQ(test::argbAt(image, 299, 12), minimapBackground);
    EXPECT_TRUE(test::argbNear(test::argbAt(image, 350, 12),
                               juce::Colour(minimapBackground).overlaidWith(juce::Colour(0x298A6BFFu)).getARGB(), 1));

    struct Case {
        double scroll, pixelsPerBeat, width;
        juce::Rectangle<float> window;
    };
    // Case 2 shows 800 / 50 = 16 beats, more than the clip, and is clamped to the strip. Case 3
    // shows 2 / 2000 = 0.001 beat, 0.1 px, widened to 2 px. Case 4 starts at x 400, past the last
    // pixel, yet still keeps its 2 px width.
    const Case cases[] = {
        {0.0, 100.0, 400.0, {0.0f, 0.0f, 400.0f, 24.0f}},   // the whole clip: the whole strip
        {0.0, 50.0, 800.0, {0.0f, 0.0f, 400.0f, 24.0f}},    // more than the clip: still the strip
        {2.0, 2000.0, 2.0, {200.0f, 0.0f, 2.0f, 24.0f}},    // 0.001 beat: 2 px
        {4.0, 100.0, 100.0, {400.0f, 0.0f, 2.0f, 24.0f}},   // scrolled to the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scroll);
        f.map.transform.scrollBeat = c.scroll;
        f.map.transform.pixelsPerBeat = c.pixelsPerBeat;
        f.map.transform.width = c.width;
        EXPECT_EQ(f.map.windowArea(), c.window);
    }
    f.map.transform.scrollBeat = 2.0;
    f.map.transform.pixelsPerBeat = 2000.0;
    f.map.transform.width = 2.0;
    // A 2 px window has no interior, so both of its columns draw as outline and x 202 is
    // background.
    image = test::snapshot(f.map);
    EXPECT_EQ(test::argbAt(image, 200, 12), minimapAccent);
    EXPECT_EQ(test::argbAt(image, 201, 12), minimapAccent);
    EXPECT_EQ(test::argbAt(image, 202, 12), minimapBackground);

    // Without a model the window is empty, and the snapshot shows neither note bars nor the
    // outline.
    f.map.model = nullptr;
    EXPECT_TRUE(f.map.windowArea().isEmpty());
    image = test::snapshot(f.map);
    EXPECT_EQ(test::argbAt(image, 10, 20), minimapBackground);
    EXPECT_EQ(test::argbAt(image, 350, 0), minimapBackground);
}

TEST(PianoRollMinimap, PressAndDragSeekTheBeatUnderTheMouse)
{
    MinimapFixture f({note(0, 1, 60)});
    std::vector<double> beats;
    const auto at = [&f](float x) {
        return test::mouseEvent(f.map, {x, 12.0f}, juce::ModifierKeys::leftButtonModifier, {400.0f, 12.0f});
    };
    // A press before onSeek is set must be ignored without failing.
    f.map.mouseDown(at(400.0f)); // nothing installed yet
    f.map.onSeek = [&beats](double beat) { beats.push_back(beat); };
    // Beat = x / 100 here: the press at x 400 seeks beat 4, the drags to x 100 and x 0 seek beats
    // 1 and 0.
    f.map.mouseDown(at(400.0f));
    f.map.mouseDrag(at(100.0f));
    f.map.mouseDrag(at(0.0f));
    EXPECT_EQ(beats, (std::vector<double>{4.0, 1.0, 0.0}));

    // Neither a missing model nor a zero width may produce a seek, so the count stays at the three
    // recorded above.
    f.map.model = nullptr;
    f.map.mouseDown(at(200.0f));
    f.map.setSize(0, 24);
    // The model is restored so that only the zero width stops this press.
    f.map.model = &f.model;
    f.map.mouseDown(at(0.0f));
    EXPECT_EQ(beats.size(), 3u);
}

// A 400 x 160 overlay over all 128 rows of 16 px scrolled to row 60 (pitches
// 67 down to 58), at 100 px per beat from beat 1.
struct OverlayFixture {
    OverlayFixture()
    {
        // Fold off gives all 128 pitches as rows, with row index 127 − pitch.
        overlay.rows = editor::buildPitchRows(editor::FoldMode::Off, 0, {});
        overlay.transform.scrollRow = 60.0;
        overlay.transform.scrollBeat = 1.0;
        overlay.transform.pixelsPerBeat = 100.0;
        overlay.setSize(400, 160);
    }

    // Row index minus the scroll of 60, times 16 px, plus 8 to sample the row's centre. Pitch 64
    // gives (127 − 64 − 60) × 16 + 8 = 56.
    static int rowY(int pitch) { return (127 - pitch - 60) * 16 + 8; }

    ChordToneOverlay overlay;
};

PatternGuide overlayGuide(double start, double end, uint16_t mask)
{
    PatternGuide guide;
    guide.startBeat = start;
    guide.endBeat = end;
    guide.pitchClassMask = mask;
    return guide;
}

TEST(ChordToneOverlay, TintsTheRowsOfTheGuidesChordTonesOverItsSpan)
{
    OverlayFixture f;
    // The span in x is (1.5 − 1) × 100 = 50 to (3.0 − 1) × 100 = 200.
    f.overlay.guides = {overlayGuide(1.5, 3.0, 0x091)}; // C, E and G, x 50..200
    // Ink bounds expected below: G (pitch 67) is row 0 at y 0 and C (pitch 60) is row 7, ending at
    // y 128; x runs from 50 to 200.
    const auto image = test::snapshot(f.overlay);
    // These ten pitches are the rows that fit in 160 px from row 60, and each is sampled at x 100
    // inside the span.
    for (int pitch = 58; pitch <= 67; ++pitch) {
        SCOPED_TRACE(pitch);
        const bool tone = pitch == 60 || pitch == 64 || pitch == 67;
        const auto colour = test::argbAt(image, 100, OverlayFixture::rowY(pitch));
        if (tone)
            EXPECT_TRUE(test::argbNear(colour, 0x268A6BFFu, 6)); // stored premultiplied at a low alpha
        else
            EXPECT_EQ(colour, 0u);
    }
    // From the G row at the top to the C row.
    EXPECT_EQ(test::inkBounds(image), juce::Rectangle<int>(50, 0, 150, 128));
}

TEST(ChordToneOverlay, DrawsNothingForGuidesOutsideTheViewOrWithoutRows)
{
    struct Case {
        const char* what;
        PatternGuide guide;
        juce::Rectangle<int> ink;
    };
    // 0.9 ends before scroll beat 1. 5.01 starts at x 401, past the 400 px width. A zero mask has
    // no rows to tint. Mask bit 0 is C, whose only visible row is pitch 60 at y 112; beats 0..1.5
    // clip to x 0..50. A zero-length span at beat 2 still draws 1 px at x 100.
    const Case cases[] = {
        {"ends before the scroll beat", overlayGuide(0.0, 0.9, 0xFFF), {}},
        {"starts right of the width", overlayGuide(5.01, 6.0, 0xFFF), {}},
        {"no chord tones", overlayGuide(1.0, 3.0, 0), {}},
        {"reaches into the view", overlayGuide(0.0, 1.5, 0x001), {0, 112, 50, 16}},
        {"of no length: 1 px", overlayGuide(2.0, 2.0, 0x001), {100, 112, 1, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OverlayFixture f;
        f.overlay.guides = {c.guide};
        EXPECT_EQ(test::inkBounds(test::snapshot(f.overlay)), c.ink);
    }
    OverlayFixture f;
    f.overlay.guides = {overlayGuide(1.0, 3.0, 0xFFF)};
    // With no rows even a full mask draws nothing.
    f.overlay.rows.clear();
    EXPECT_TRUE(test::isBlank(test::snapshot(f.overlay)));
}

} // namespace
} // namespace qv::ui
