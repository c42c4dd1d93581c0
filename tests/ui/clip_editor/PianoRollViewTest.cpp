/*
 * Tests the piano roll view: how it builds its toolbar, lays out toolbar and sub-views at various
 * sizes, sizes its lane captions, and cycles fold modes. It also covers when it fits the clip to
 * the grid, how toolbar settings are pushed into the grid, ruler and lanes, and how tool, padlock
 * and sub-view callbacks reach the owner. The Roll fixture owns the model, undo history and
 * selection and wires their addresses into the view. The sub-views share one view transform, which
 * the tests move from the grid and from the minimap.
 */
#include "editing/NoteEditCommands.h"
#include "tests/support/EditModelFixtures.h"
#include "tests/support/TestPlatform.h"
#include "tests/support/TextFitCheck.h"
#include "tests/support/UiTestSupport.h"
#include "theory/ChordNames.h"
#include "ui/clip_editor/PianoRollView.h"
#include "ui/toolkit/ButtonStyle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qv::ui {
namespace {

using Rect = juce::Rectangle<int>;
using test::note;

// A view on an edit state of its own, as the clip editor host hands it over.
struct Roll {
    // The view holds raw pointers to these members. They are declared before the view, so they are
    // destroyed after it.
    explicit Roll(std::vector<NoteEvent> notes = {}, double length = 4.0, bool clipLocked = false)
        : model(test::modelOf(std::move(notes), length, clipLocked))
    {
        view.model = &model;
        view.history = &history;
        view.selection = &selection;
    }

    // Refreshed and then laid out, as the host does when it opens a clip.
    void show(int width, int height)
    {
        // refresh runs before setSize so the first layout finds a model and performs the fit it
        // owes.
        view.refresh();
        view.setSize(width, height);
    }

    editor::EditModel model;
    editor::UndoHistory history;
    editor::NoteSelection selection;
    PianoRollView view;
};

// The toolbar items of the left part, left to right.
std::vector<juce::Component*> leftItems(PianoRollView& v)
{
    // The left items are listed in toolbar order, because the narrow-width test hides them from
    // the right end and expects exactly the first `shown` of this list to stay visible.
    std::vector<juce::Component*> items;
    for (auto& button : v.toolButtons)
        items.push_back(button.get());
    for (juce::Component* c : std::initializer_list<juce::Component*>{&v.snapButton, &v.magnetButton, &v.gridBox,
                                                                       &v.scaleLockButton, &v.foldButton,
                                                                       &v.keyLabel})
        items.push_back(c);
    return items;
}

TEST(PianoRollView, BuildsItsToolbarWithTextsTooltipsAndStates)
{
    PianoRollView v;
    struct Tool {
        int icon;
        const char* tooltip;
    };
    // All six tools share one radio group and toggle on click, so exactly one is on, and the
    // pointer (index 0) is the default.
    const Tool tools[6] = {
        {0, "Pointer: select, move and resize notes (drag a box to select several) (V)"},
        {1, "Draw: click or drag to add notes on the grid (B)"},
        {2, "Erase: click or drag over notes to delete them (E)"},
        {3, "Slice: click a note (or drag a line across notes) to split it at the snapped beat (K)"},
        {4, "Glue: sweep over neighbouring notes of the same pitch to join each run into one note (G)"},
        {5, "Mute: click or drag over notes to mute / unmute them without deleting (M)"},
    };
    for (int i = 0; i < 6; ++i) {
        IconButton& b = *v.toolButtons[static_cast<std::size_t>(i)];
        SCOPED_TRACE(i);
        EXPECT_EQ(b.kind, tools[i].icon);
        EXPECT_EQ(b.getTooltip(), tools[i].tooltip);
        EXPECT_EQ(b.getRadioGroupId(), 7301);
        EXPECT_TRUE(b.getClickingTogglesState());
        EXPECT_EQ(b.getToggleState(), i == 0);
        EXPECT_EQ(b.iconSize, 16.0f);
    }

    struct Icon {
        IconButton& button;
        int icon;
        const char* tooltip;
        bool toggles, on, enabled;
    };
    // Regenerate and the padlock start disabled, which fits a view with no selection. Fit and
    // Shape bend are plain buttons that do not toggle.
    const Icon icons[] = {
        {v.snapButton, 6, "Snap to grid: notes you draw or move jump to the grid lines", true, true, true},
        {v.magnetButton, 7, "Magnet targets: notes also snap to the starts and ends of other notes and chords", true,
         false, true},
        {v.fitButton, 8, "Fit clip: zoom the view so the whole clip is visible (F)", false, false, true},
        {v.shapeBendButton, 9, "Shape pitch bend on the selected notes (slide, scoop, dive, rise, vibrato...)", false,
         false, true},
        {v.regenerateButton, 12, "Regenerate selection: new notes only for the selected area (one undo step)", false,
         false, false},
        {v.lockButton, 17,
         "Lock selected notes: Compose and Variation leave them alone (Shift: whole clip)", false, false,
         false},
    };
    for (const Icon& c : icons) {
        SCOPED_TRACE(c.tooltip);
        EXPECT_EQ(c.button.kind, c.icon);
        EXPECT_EQ(c.button.getTooltip(), c.tooltip);
        EXPECT_EQ(c.button.getClickingTogglesState(), c.toggles);
        EXPECT_EQ(c.button.getToggleState(), c.on);
        EXPECT_EQ(c.button.isEnabled(), c.enabled);
    }

    // The grid box items are the GridSnapTable labels. Its "1/16" default matches the 0.25-beat
    // grid step checked at the end of this test.
    EXPECT_EQ(v.gridBox.getNumItems(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(v.gridBox.getItemText(i), GridSnapTable[static_cast<std::size_t>(i)].label);
    EXPECT_EQ(v.gridBox.getText(), "1/16");
    EXPECT_EQ(v.gridBox.getTooltip(), "Grid and default note length");
    const char* lanes[] = {"Pitch bend", "CC1 Mod", "CC11 Expr", "CC74 Cutoff"};
    EXPECT_EQ(v.laneBox.getNumItems(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(v.laneBox.getItemText(i), lanes[i]);
    EXPECT_EQ(v.laneBox.getText(), "Pitch bend");
    EXPECT_TRUE(v.laneBox.getTooltip().startsWith("Lower lane under the grid: Pitch bend, CC 1 (mod wheel)"));
    EXPECT_EQ(v.scaleLockButton.getButtonText(), "Scale");
    EXPECT_TRUE(v.scaleLockButton.getClickingTogglesState());
    EXPECT_FALSE(v.scaleLockButton.getToggleState());
    EXPECT_TRUE(v.scaleLockButton.getTooltip().startsWith("Scale lock: notes snap to the scale of the song"));
    EXPECT_EQ(v.foldButton.getButtonText(), "Fold: Off");
    EXPECT_FALSE(v.foldButton.getClickingTogglesState());
    EXPECT_FALSE(v.foldButton.getToggleState());
    EXPECT_TRUE(v.foldButton.getTooltip().endsWith("Used = only notes that appear in the clip. Click to cycle."));
    EXPECT_EQ(v.keyLabel.getText(), "Key: C major");
    EXPECT_EQ(v.keyLabel.getJustificationType(), juce::Justification::centredLeft);
    EXPECT_EQ(v.keyLabel.getMinimumHorizontalScale(), 1.0f);
    EXPECT_EQ(v.keyLabel.getTooltip(), "Key and scale of the loop (change them in the top bar).");
    for (juce::Component* plated : std::initializer_list<juce::Component*>{&v.foldButton, &v.scaleLockButton,
                                                                            &v.gridBox, &v.laneBox})
        EXPECT_TRUE(hasPlate(*plated));
    EXPECT_FALSE(hasPlate(v.keyLabel));

    EXPECT_TRUE(v.ruler.getTooltip().startsWith("Ruler: bar numbers, loop brackets and the chord row."));
    EXPECT_TRUE(v.keyboard.getTooltip().startsWith("Piano keys: click or drag to hear a note."));
    EXPECT_TRUE(v.grid.getTooltip().endsWith("Space + drag or middle button pans."));
    EXPECT_TRUE(v.velocityLane.getTooltip().startsWith("Velocity lane: one stem per note."));
    EXPECT_TRUE(v.laneView.getTooltip().endsWith("double-click a point deletes it, right-drag erases."));
    EXPECT_EQ(v.minimap.getTooltip(), "Overview of the whole clip: click or drag to jump to that part.");
    // The overlay covers the grid with the same bounds, so it must let clicks through to the grid
    // beneath it.
    bool clicks = true, childClicks = true;
    v.overlay.getInterceptsMouseClicks(clicks, childClicks);
    EXPECT_FALSE(clicks);
    EXPECT_FALSE(childClicks);
    EXPECT_TRUE(v.getWantsKeyboardFocus());

    // Children in the order they were added, all visible.
    std::vector<juce::Component*> order;
    // Child indices must follow this exact order, not the visual toolbar order, which is why Fold
    // comes right after the tool buttons here.
    for (auto& button : v.toolButtons)
        order.push_back(button.get());
    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &v.foldButton, &v.snapButton, &v.gridBox, &v.scaleLockButton, &v.keyLabel, &v.magnetButton,
             &v.laneBox, &v.fitButton, &v.shapeBendButton, &v.regenerateButton, &v.lockButton, &v.ruler,
             &v.keyboard, &v.grid, &v.overlay, &v.velocityLane, &v.laneView, &v.minimap})
        order.push_back(c);
    ASSERT_EQ(v.getNumChildComponents(), static_cast<int>(order.size()));
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(v.getChildComponent(static_cast<int>(i)), order[i]) << i;
        EXPECT_TRUE(order[i]->isVisible()) << i;
    }

    // The view state's defaults, and the tool state pushed at the end.
    EXPECT_EQ(v.rows.size(), 128u);
    // Row 0 is the highest pitch, so rows run downward from 127.
    EXPECT_EQ(v.rows.front(), 127);
    EXPECT_EQ(v.openLayer, LayerId::Arp);
    EXPECT_TRUE(v.fitPending);
    EXPECT_EQ(v.playhead, -1.0);
    EXPECT_EQ(v.grid.tools.gridStep, 0.25);
    EXPECT_EQ(v.grid.tools.scaleMask, theory::scaleMask(0, 0));
    EXPECT_EQ(v.ruler.snapStep, 0.25);
    EXPECT_FALSE(v.laneView.controllerMode);
    EXPECT_EQ(v.laneView.controller, 0);
    EXPECT_EQ(v.laneView.drawStep, 1.0 / 16.0);
}

TEST(PianoRollView, GridSnapTableStepsAreNoteValues)
{
    // 1/16 of a whole note is 0.25 beat, and triplet steps are thirds and sixths of a beat.
    const double steps[6] = {1.0, 0.5, 0.25, 0.125, 1.0 / 3.0, 1.0 / 6.0};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(gridSnapStep(i), steps[i], 1e-12) << GridSnapTable[static_cast<std::size_t>(i)].label;
    // Out-of-range indices clamp: −1 gives the first step and 9 the last.
    EXPECT_NEAR(gridSnapStep(-1), 1.0, 1e-12);
    EXPECT_NEAR(gridSnapStep(9), 1.0 / 6.0, 1e-12);
}

TEST(PianoRollView, ToolbarHidesItemsFromTheRightWhenNarrow)
{
    PianoRollView v;
    // Number of left-part items shown at a width (the right part takes 216 px,
    // the left part keeps its last 8 px free).
    struct Case {
        int width;
        std::size_t shown;
    };
    // Usable width is width − 216 − 8, so 864 gives 640. Slots run as tools 0..180, Snap 188..218,
    // Magnet 218..248, grid 248..314, Scale 322..402, Fold 402..490, and the key label to the end.
    // At 529, 305 usable leaves no room for the narrow grid slot ending at 308. At 320, 96 usable
    // fits only three 30 px tool slots.
    const Case cases[] = {
        {864, 12}, // 640 usable: every item
        {863, 11}, // the key label goes first
        {700, 10}, // then Fold; Scale stays
        {609, 9},  // 385 usable: Scale needs up to 402
        {537, 9},  // the grid box in its narrow slot
        {529, 8},  // 305 usable: no room for a 60 px grid slot after 248
        {320, 3},  // three tool buttons, no room for a gap and Snap
        {216, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        v.setSize(c.width, 28);
        const auto items = leftItems(v);
        for (std::size_t i = 0; i < items.size(); ++i)
            EXPECT_EQ(items[i]->isVisible(), i < c.shown) << i;
    }

    // Every slot less 2 px on each side: at 864 the key label ends the left part.
    v.setSize(864, 28);
    // Each slot is inset by 2 px on every side, so the 30 px tool slot at 150 gives x 152 and
    // width 26.
    EXPECT_EQ(v.toolButtons[0]->getBounds(), Rect(2, 2, 26, 24));
    EXPECT_EQ(v.toolButtons[5]->getBounds(), Rect(152, 2, 26, 24));
    EXPECT_EQ(v.snapButton.getBounds(), Rect(190, 2, 26, 24));
    EXPECT_EQ(v.magnetButton.getBounds(), Rect(220, 2, 26, 24));
    EXPECT_EQ(v.gridBox.getBounds(), Rect(250, 2, 62, 24));
    EXPECT_EQ(v.scaleLockButton.getBounds(), Rect(324, 2, 76, 24));
    EXPECT_EQ(v.foldButton.getBounds(), Rect(404, 2, 84, 24));
    EXPECT_EQ(v.keyLabel.getBounds(), Rect(492, 2, 146, 24));
    // Wider, the key label takes the free room up to the left part's end,
    // where the longest key name fits whole.
    v.setSize(1004, 28);
    // 1004 leaves 780 usable, so the label's slot is 490..780, which gives a width of 286.
    EXPECT_EQ(v.keyLabel.getBounds(), Rect(492, 2, 286, 24));
    // Real typefaces are needed to measure the text. They are reset at the end because they are
    // global and would change later tests.
    loadUiTypefaces();
    v.keyLabel.setText("Key: F# Phrygian Dominant (Spanish)", juce::dontSendNotification);
    const auto texts = test::drawnTexts(v.keyLabel);
    ASSERT_EQ(texts.size(), 1u);
    // textFault returns an empty string when the drawn text fits its box.
    EXPECT_EQ(test::textFault(texts[0]), "");
    uiTypefaces() = {};

    // Usable left width 313 gives the 60 px slot with a 56 px box, 314 the 66 px one.
    v.setSize(537, 28);
    // 537 gives 313 usable, which fits the 60 px slot 248..308 (a 56 px box) but not Scale. 538
    // gives 314 and the full 66 px slot.
    EXPECT_EQ(v.gridBox.getBounds(), Rect(250, 2, 56, 24));
    v.setSize(538, 28);
    EXPECT_EQ(v.gridBox.getBounds(), Rect(250, 2, 62, 24));
    EXPECT_FALSE(v.scaleLockButton.isVisible());

    // The right part: lane box 92 wide, then Fit, Shape bend, Regenerate and
    // the padlock at 30 px steps, whatever the width.
    for (const int width : {1264, 864, 700, 540, 300}) {
        SCOPED_TRACE(width);
        v.setSize(width, 28);
        // The right part is always the last 216 px: a 96 px lane slot, then four 30 px slots, each
        // inset by 2 px.
        const int r = width - 216;
        EXPECT_EQ(v.laneBox.getBounds(), Rect(r + 2, 2, 92, 24));
        EXPECT_EQ(v.fitButton.getBounds(), Rect(r + 98, 2, 26, 24));
        EXPECT_EQ(v.shapeBendButton.getBounds(), Rect(r + 128, 2, 26, 24));
        EXPECT_EQ(v.regenerateButton.getBounds(), Rect(r + 158, 2, 26, 24));
        EXPECT_EQ(v.lockButton.getBounds(), Rect(r + 188, 2, 26, 24));
    }
    // Narrower than the right part: its slots are cut to what is left.
    v.setSize(110, 28);
    // The right part cannot start left of 0. The Fit slot 96..110 is cut to 14 px, which leaves a
    // 10 px button, and the later slots get nothing.
    EXPECT_EQ(v.laneBox.getBounds(), Rect(2, 2, 92, 24));
    EXPECT_EQ(v.fitButton.getBounds(), Rect(98, 2, 10, 24));
    EXPECT_EQ(v.shapeBendButton.getWidth(), 0);
    EXPECT_EQ(v.lockButton.getWidth(), 0);
}

TEST(PianoRollView, StacksTheSubViewsUnderTheToolbar)
{
    PianoRollView v;
    v.setSize(1264, 200);
    // From the top: toolbar 28, ruler 56, grid, velocity 42, lane 36, minimap 24; the keyboard
    // column is 44 wide. The grid gets the rest: 200 − 186 = 14 px.
    EXPECT_EQ(v.ruler.getBounds(), Rect(44, 28, 1220, 56));
    EXPECT_EQ(v.keyboard.getBounds(), Rect(0, 84, 44, 14));
    EXPECT_EQ(v.grid.getBounds(), Rect(44, 84, 1220, 14));
    EXPECT_EQ(v.overlay.getBounds(), v.grid.getBounds());
    EXPECT_EQ(v.velocityLane.getBounds(), Rect(44, 98, 1220, 42));
    EXPECT_EQ(v.laneView.getBounds(), Rect(44, 140, 1220, 36));
    EXPECT_EQ(v.minimap.getBounds(), Rect(44, 176, 1220, 24));
    EXPECT_EQ(v.velocityCaptionArea, Rect(0, 98, 44, 42));
    EXPECT_EQ(v.laneCaptionArea, Rect(0, 140, 44, 36));
    // The grid took its size into the transform, and the view shares it.
    EXPECT_EQ(v.view.width, 1220.0);
    EXPECT_EQ(v.view.height, 14.0);
    EXPECT_EQ(v.minimap.transform.width, 1220.0);

    // Too low for everything: the minimap first, then the lanes, then the ruler.
    v.setSize(300, 60);
    // Only 32 px remain below the toolbar at 300 × 60. The minimap keeps its 24 px and the lane
    // takes the remaining 8.
    EXPECT_EQ(v.minimap.getHeight(), 24);
    EXPECT_EQ(v.laneView.getBounds(), Rect(44, 28, 256, 8));
    EXPECT_EQ(v.velocityLane.getHeight(), 0);
    EXPECT_EQ(v.ruler.getHeight(), 0);
    EXPECT_EQ(v.grid.getHeight(), 0);
    v.setSize(30, 20);
    // The keyboard takes the whole 30 px width, and a 20 px height is less than the 28 px toolbar,
    // so the minimap gets 0.
    EXPECT_EQ(v.keyboard.getWidth(), 30);
    EXPECT_EQ(v.grid.getWidth(), 0);
    EXPECT_EQ(v.minimap.getHeight(), 0);
}

// The caption drawn in a box: its lines joined by spaces.
juce::String captionIn(const PianoRollView& v, Rect box)
{
    // A caption line is counted in the box when its centre lies inside it.
    juce::StringArray words;
    for (const auto& line : v.captionLines())
        if (box.toFloat().contains(line.box.getCentre()))
            words.add(line.text);
    return words.joinIntoString(" ");
}

TEST(PianoRollView, PaintsTheLaneCaptionsInTheirBoxes)
{
    loadUiTypefaces();
    PianoRollView v;
    v.setSize(600, 300);
    EXPECT_EQ(captionIn(v, v.velocityCaptionArea), "Velocity");
    EXPECT_EQ(captionIn(v, v.laneCaptionArea), "Pitch bend");
    for (const auto& line : v.captionLines()) {
        SCOPED_TRACE(line.text);
        // Each line must fit its 38 px box at a font height between smallestTextHeight and 11.
        EXPECT_TRUE(fitsAcross(line));
        EXPECT_GE(line.font.getHeight(), smallestTextHeight);
        EXPECT_LE(line.font.getHeight(), 11.0f);
        EXPECT_EQ(line.box.getX(), 3.0f);
        EXPECT_EQ(line.box.getWidth(), 38.0f);
        EXPECT_EQ(line.justification, juce::Justification::centredLeft);
    }
    const auto image = test::snapshot(v);
    EXPECT_TRUE(test::hasColour(image, v.velocityCaptionArea, 0xFFA2A1B0u, 24));
    EXPECT_TRUE(test::hasColour(image, v.laneCaptionArea, 0xFFA2A1B0u, 24));
    EXPECT_EQ(test::argbAt(image, 2, v.laneCaptionArea.getBottom() - 2), 0xFF24242Eu);

    const char* captions[] = {"Pitch bend", "CC 1", "CC 11", "CC 74"};
    for (int kind = 0; kind < 4; ++kind) {
        v.laneKind = kind;
        EXPECT_EQ(captionIn(v, v.laneCaptionArea), captions[kind]);
    }
    // An out-of-range lane kind clamps to the last caption.
    v.laneKind = 9;
    EXPECT_EQ(captionIn(v, v.laneCaptionArea), "CC 74");
    // Both captions take one size, the largest at which "Velocity" fits
    // (10 px), also beside a caption that would fit at 11 px.
    for (const int kind : {0, 1}) {
        // Both captions share one height, so the 10 px that fits "Velocity" also applies to "Pitch
        // bend" and "CC 1".
        v.laneKind = kind;
        for (const auto& line : v.captionLines())
            EXPECT_EQ(line.font.getHeight(), 10.0f) << line.text;
    }
    uiTypefaces() = {};
}

TEST(PianoRollView, FoldCyclesThroughScaleAndUsedRows)
{
    Roll r({note(0, 1, 60), note(1, 1, 60), note(2, 1, 67)});
    r.show(800, 400);
    struct Step {
        const char* text;
        bool on;
    };
    // Each click moves Off → Scale → Used → Off. The button is on in the two folded modes, and
    // every step must hand the new rows to the grid, the keyboard and the transform's row count.
    const Step steps[] = {{"Fold: Scale", true}, {"Fold: Used", true}, {"Fold: Off", false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.text);
        test::click(r.view.foldButton);
        EXPECT_EQ(r.view.foldButton.getButtonText(), s.text);
        EXPECT_EQ(r.view.foldButton.getToggleState(), s.on);
        EXPECT_EQ(r.view.grid.rows, r.view.rows);
        EXPECT_EQ(r.view.keyboard.rows, r.view.rows);
        EXPECT_EQ(r.view.view.rowCount, static_cast<int32_t>(r.view.rows.size()));
        if (r.view.foldMode == 1) {
            // C major: seven pitch classes over 128 pitches.
            EXPECT_EQ(r.view.rows.size(), 75u);
        } else if (r.view.foldMode == 2) {
            // Used rows hold each pitch once, highest first, so the two notes on 60 give a single
            // row.
            EXPECT_EQ(r.view.rows, (editor::PitchRows{67, 60}));
        }
    }
    EXPECT_EQ(r.view.foldMode, 0);
    EXPECT_EQ(r.view.rows.size(), 128u);
}

TEST(PianoRollView, FitCentresPitch60OrShowsTheUsedRows)
{
    // No notes: row 67 (pitch 60) in the middle of the grid.
    Roll empty({}, 8.0);
    empty.show(1264, 640);
    // Toolbar 28, ruler 56, velocity 42, lane 36 and minimap 24 leave 454 px for the grid.
    const double gridHeight = 640 - 28 - 56 - 42 - 36 - 24;
    ASSERT_EQ(empty.view.grid.getHeight(), gridHeight);
    EXPECT_FALSE(empty.view.fitPending) << "the first layout with a model fits";
    EXPECT_DOUBLE_EQ(empty.view.view.pixelsPerBeat, 1220.0 / 8.0);
    // Without notes the rows keep 16 px, and the scroll puts row 67 half a grid height below the
    // top.
    EXPECT_DOUBLE_EQ(empty.view.view.scrollRow, 67.0 - gridHeight / 16.0 * 0.5);
    EXPECT_EQ(empty.view.view.pitchAtY(empty.view.rows, gridHeight / 2), 60);

    // Notes 60..72: rows 72..60 with one spare row above and below.
    Roll r({note(0, 1, 60), note(1, 1, 72), note(2, 1, 65)}, 4.0);
    r.show(1264, 640);
    const auto& t = r.view.grid.view;
    // Pitches 72..60 are 13 rows, plus a spare row above and below, so 15 rows share the 454 px.
    EXPECT_DOUBLE_EQ(t.rowHeight, gridHeight / 15.0);
    // The spare row above is pitch 73, whose row index is 127 − 73 = 54.
    EXPECT_DOUBLE_EQ(t.scrollRow, 54.0);
    EXPECT_EQ(t.pitchAtY(r.view.rows, 1.0), 73);
    EXPECT_EQ(t.pitchAtY(r.view.rows, t.rowHeight + 1.0), 72);
    EXPECT_EQ(t.pitchAtY(r.view.rows, gridHeight - t.rowHeight - 1.0), 60);
    EXPECT_EQ(t.pitchAtY(r.view.rows, gridHeight - 1.0), 59);

    // Zoomed and scrolled away, Fit brings the whole clip back.
    r.view.view.pixelsPerBeat = 900;
    r.view.view.scrollBeat = 2;
    r.view.view.scrollRow = 0;
    // syncTransform spreads the changed view to the sub-views before Fit is clicked, so the click
    // has to undo a real zoom and scroll.
    r.view.syncTransform();
    test::click(r.view.fitButton);
    EXPECT_DOUBLE_EQ(r.view.grid.view.pixelsPerBeat, 1220.0 / 4.0);
    EXPECT_DOUBLE_EQ(r.view.grid.view.scrollBeat, 0.0);
    EXPECT_DOUBLE_EQ(r.view.grid.view.scrollRow, 54.0);
}

TEST(PianoRollView, AFitAskedBeforeTheViewHasASizeHappensAtItsFirstLayout)
{
    Roll r({note(0, 1, 60), note(1, 1, 62)}, 16.0);
    r.view.refresh();
    r.view.requestFit();
    EXPECT_TRUE(r.view.fitPending);
    // 96 px per beat is the value before any fit. Without a size, requestFit only sets fitPending.
    EXPECT_DOUBLE_EQ(r.view.view.pixelsPerBeat, 96.0);
    int reported = 0;
    r.view.onViewChanged = [&](const editor::ViewTransform&) { ++reported; };
    r.view.setSize(1044, 400);
    EXPECT_FALSE(r.view.fitPending);
    // Width 1044 leaves a 1000 px grid, so 16 beats fit at 62.5 px per beat.
    EXPECT_DOUBLE_EQ(r.view.view.pixelsPerBeat, 1000.0 / 16.0);
    EXPECT_DOUBLE_EQ(r.view.ruler.view.pixelsPerBeat, 1000.0 / 16.0);
    EXPECT_GT(reported, 0);

    // With a size, requestFit fits at once.
    r.view.view.pixelsPerBeat = 500;
    r.view.requestFit();
    EXPECT_FALSE(r.view.fitPending);
    EXPECT_DOUBLE_EQ(r.view.view.pixelsPerBeat, 1000.0 / 16.0);

    // Without a model nothing is fitted and refresh does nothing.
    PianoRollView bare;
    // A width of 800 leaves a 756 px grid, which gives the 756 / 8 fit once the model arrives.
    bare.setSize(800, 400);
    bare.requestFit();
    bare.refresh();
    EXPECT_TRUE(bare.fitPending);
    EXPECT_DOUBLE_EQ(bare.view.pixelsPerBeat, 96.0);
    // A refresh that finds a model and a width performs the owed fit.
    editor::EditModel model = test::modelOf({note(0, 1, 60)}, 8.0);
    bare.model = &model;
    bare.refresh();
    EXPECT_FALSE(bare.fitPending);
    EXPECT_DOUBLE_EQ(bare.view.pixelsPerBeat, 756.0 / 8.0);
    EXPECT_DOUBLE_EQ(bare.view.contentBeats, 8.0);
}

TEST(PianoRollView, AWidthChangeFitsAgainUntilTheUserZoomsOrScrolls)
{
    // The whole 16-beat clip across the grid's width.
    const auto showsWholeClip = [](const PianoRollView& v) {
        // The whole clip is shown when the scroll is at beat 0 and 16 beats span the grid width.
        return v.grid.view.scrollBeat == 0.0
               && std::abs(v.grid.view.pixelsPerBeat * 16.0 - v.grid.getWidth()) < 1e-9;
    };
    const auto wheel = [](Roll& r, juce::ModifierKeys mods) {
        const juce::Point<float> at(300.0f, 40.0f);
        r.view.grid.mouseWheelMove(test::mouseEvent(r.view.grid, at, mods, at), {0.0f, 1.0f, false, false, false});
    };
    struct Case {
        const char* what;
        std::function<void(Roll&)> act;
        bool userMoved;
    };
    // The first four actions leave the fit in place, including a minimap seek while the whole clip
    // is already visible. Wheel moves and Shift+F with a selection count as the user's own view,
    // which a resize must keep.
    const Case cases[] = {
        {"nothing", [](Roll&) {}, false},
        {"a refresh after an edit", [](Roll& r) { r.view.refresh(); }, false},
        {"a Fold cycle", [](Roll& r) { test::click(r.view.foldButton); }, false},
        {"a minimap click with nothing to scroll", [](Roll& r) { r.view.minimap.onSeek(8.0); }, false},
        {"Ctrl + wheel", [&](Roll& r) { wheel(r, juce::ModifierKeys::commandModifier); }, true},
        {"a wheel over the rows", [&](Roll& r) { wheel(r, {}); }, true},
        {"Shift+F on a selection",
         [](Roll& r) {
             r.selection.set({1});
             r.view.keyPressed(juce::KeyPress('F', juce::ModifierKeys::shiftModifier, 0));
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Roll r({note(0, 1, 60), note(4, 1, 64), note(12, 4, 72)}, 16.0);
        r.show(1264, 640);
        ASSERT_TRUE(showsWholeClip(r.view));
        c.act(r);
        const editor::ViewTransform before = r.view.grid.view;

        // 1104 leaves a 1060 px grid. A view that still follows the fit refits to 1060 / 16 px per
        // beat.
        r.view.setSize(1104, 640);
        if (c.userMoved) {
            // The user's zoom and scroll stay through the resize.
            EXPECT_EQ(r.view.grid.view.pixelsPerBeat, before.pixelsPerBeat);
            EXPECT_EQ(r.view.grid.view.rowHeight, before.rowHeight);
            EXPECT_EQ(r.view.grid.view.scrollBeat, before.scrollBeat);
            EXPECT_EQ(r.view.grid.view.scrollRow, before.scrollRow);
            EXPECT_FALSE(showsWholeClip(r.view));
            // Until Fit: from then on the width follows again.
            test::click(r.view.fitButton);
        }
        EXPECT_TRUE(showsWholeClip(r.view));
        r.view.setSize(1264, 640);
        EXPECT_TRUE(showsWholeClip(r.view));
        EXPECT_DOUBLE_EQ(r.view.ruler.view.pixelsPerBeat, 1220.0 / 16.0) << "every sub-view takes the new fit";
    }
}

TEST(PianoRollView, ToolbarSettingsReachTheGridRulerAndLanes)
{
    PianoRollView v;
    v.setSize(1000, 400);
    v.defaultChannel = 5;
    v.key = 2;
    v.scale = 5;
    v.beatsPerBar = 3.0;
    v.openLayer = LayerId::Melody;

    v.laneBox.setSelectedId(4, juce::sendNotificationSync);
    // Combo ids count from 1 and lane kinds from 0, so id 4 is kind 3, the CC 74 lane.
    EXPECT_EQ(v.laneKind, 3);
    EXPECT_EQ(captionIn(v, v.laneCaptionArea), "CC 74");
    EXPECT_TRUE(v.laneView.controllerMode);
    EXPECT_EQ(v.laneView.controller, 74);
    EXPECT_EQ(v.laneView.channel, 5);
    // openLayer Melody reaches the lane as layer 3.
    EXPECT_EQ(v.laneView.layer, 3);
    EXPECT_EQ(v.laneView.beatsPerBar, 3.0);
    v.laneBox.setSelectedId(2, juce::sendNotificationSync);
    EXPECT_EQ(v.laneView.controller, 1);
    v.laneBox.setSelectedId(1, juce::sendNotificationSync);
    EXPECT_FALSE(v.laneView.controllerMode);
    EXPECT_EQ(v.laneView.controller, 0);

    v.gridBox.setSelectedId(5, juce::sendNotificationSync); // "1/8T"
    // Grid ids count from 1, so id 5 is table index 4. Below, its step and default length are 1/3
    // beat, with denominator 8 and modifier 2.
    EXPECT_EQ(v.gridIndex, 4);
    const NoteToolState& tools = v.grid.tools;
    EXPECT_DOUBLE_EQ(tools.gridStep, 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(tools.defaultLength, 1.0 / 3.0);
    EXPECT_EQ(tools.gridDenominator, 8);
    EXPECT_EQ(tools.gridModifier, 2);
    EXPECT_EQ(tools.openLayer, LayerId::Melody);
    EXPECT_EQ(tools.channel, 5);
    EXPECT_EQ(tools.key, 2);
    EXPECT_EQ(tools.scale, 5);
    EXPECT_EQ(tools.scaleMask, theory::scaleMask(2, 5));
    EXPECT_EQ(tools.beatsPerBar, 3.0);
    EXPECT_EQ(tools.velocity, 100);
    EXPECT_EQ(tools.overlapMode, 1);
    EXPECT_TRUE(tools.scaleShading);
    EXPECT_DOUBLE_EQ(v.ruler.snapStep, 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(v.ruler.gridStep, 1.0 / 3.0);
    EXPECT_EQ(v.ruler.beatsPerBar, 3.0);
    EXPECT_EQ(v.velocityLane.beatsPerBar, 3.0);
    EXPECT_DOUBLE_EQ(v.laneView.snapStep, 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(v.laneView.drawStep, 1.0 / 16.0);

    test::click(v.snapButton);
    EXPECT_FALSE(v.snapOn);
    EXPECT_FALSE(tools.snapOn);
    // Snap off zeroes the snap steps of the ruler and the lane, while the lane's 1/16 draw step
    // stays.
    EXPECT_EQ(v.ruler.snapStep, 0.0);
    EXPECT_EQ(v.laneView.snapStep, 0.0);
    EXPECT_DOUBLE_EQ(v.laneView.drawStep, 1.0 / 16.0);

    test::click(v.scaleLockButton);
    EXPECT_TRUE(v.scaleLock);
    EXPECT_TRUE(tools.scaleLock);

    // Magnet hands the targets over only when there are any.
    test::click(v.magnetButton);
    EXPECT_TRUE(v.magnetOn);
    // The targets list is empty at this point, so the grid gets a null pointer even with the
    // magnet on.
    EXPECT_EQ(tools.magnetBeats, nullptr);
    v.magnetTargets = {0.0, 2.0};
    v.pushToolState();
    EXPECT_EQ(tools.magnetBeats, &v.magnetTargets);
    test::click(v.magnetButton);
    EXPECT_EQ(tools.magnetBeats, nullptr);

    // Channel clamped for the lane; a push drops the lane's edit state.
    v.defaultChannel = 17;
    v.laneView.selection.active = true;
    v.laneView.gesture = BendCcLane::Gesture::Draw;
    v.laneView.drawnPoints[1.0] = 8192;
    v.laneView.moved = true;
    v.pushToolState();
    // Channel 17 is clamped to 16 for the lane. A push also drops any half-done lane edit:
    // selection, gesture, drawn points and the moved flag.
    EXPECT_EQ(v.laneView.channel, 16);
    EXPECT_FALSE(v.laneView.selection.active);
    EXPECT_EQ(v.laneView.gesture, BendCcLane::Gesture::None);
    EXPECT_TRUE(v.laneView.drawnPoints.empty());
    EXPECT_FALSE(v.laneView.moved);
    v.beatsPerBar = 0.0;
    v.pushToolState();
    // Beats per bar 0 is raised to 0.001 for the ruler and the velocity lane.
    EXPECT_EQ(v.ruler.beatsPerBar, 0.001);
    EXPECT_EQ(v.velocityLane.beatsPerBar, 0.001);
}

TEST(PianoRollView, ToolButtonsSelectTheGridsTool)
{
    PianoRollView v;
    v.setSize(900, 300);
    const auto on = [&] {
        std::vector<bool> states;
        for (auto& b : v.toolButtons)
            states.push_back(b->getToggleState());
        return states;
    };
    test::click(*v.toolButtons[1]);
    EXPECT_EQ(on(), (std::vector<bool>{false, true, false, false, false, false}));
    // Any tool other than the pointer puts the grid in tool mode with that tool's cursor.
    EXPECT_TRUE(v.grid.toolMode);
    EXPECT_EQ(v.grid.toolGesture.tool, GridTool::Draw);
    EXPECT_EQ(v.grid.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::CrosshairCursor));

    v.grid.toolGesture.kind = 1;
    v.setTool(5);
    EXPECT_EQ(on(), (std::vector<bool>{false, false, false, false, false, true}));
    EXPECT_EQ(v.grid.toolGesture.tool, GridTool::Mute);
    EXPECT_EQ(v.grid.toolGesture.startTool, GridTool::Mute);
    // The gesture kind is set by hand first so the reset to 0 is visible.
    EXPECT_EQ(v.grid.toolGesture.kind, 0) << "a change of tool cancels the gesture";
    EXPECT_EQ(v.grid.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::PointingHandCursor));

    test::click(*v.toolButtons[0]);
    EXPECT_EQ(on(), (std::vector<bool>{true, false, false, false, false, false}));
    EXPECT_FALSE(v.grid.toolMode);
    // The pointer only leaves tool mode; the grid's tool stays Mute.
    EXPECT_EQ(v.grid.toolGesture.tool, GridTool::Mute) << "the grid keeps its last tool";
    EXPECT_EQ(v.grid.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NormalCursor));

    // Clicking the selected tool keeps it selected.
    test::click(*v.toolButtons[0]);
    EXPECT_TRUE(v.toolButtons[0]->getToggleState());
    // Beyond the last tool: the grid takes Mute, no button is on.
    v.setTool(9);
    // Index 9 is beyond the last tool, so the grid takes Mute and stays in tool mode, yet no
    // button matches.
    EXPECT_EQ(v.grid.toolGesture.tool, GridTool::Mute);
    EXPECT_TRUE(v.grid.toolMode);
    EXPECT_EQ(on(), std::vector<bool>(6, false));
}

TEST(PianoRollView, PadlockLocksTheSelectionOrWithShiftTheWholeClip)
{
    struct Case {
        const char* name;
        std::vector<NoteEvent> notes;
        bool clipLocked;
        std::vector<uint32_t> selected;
        bool shift;
        std::optional<bool> lockClip;      // expected onLockClip argument, none = not called
        std::optional<bool> lockSelection; // expected onLockSelection argument
    };
    const NoteEvent a = note(0, 1, 60), b = note(1, 1, 62);
    // With Shift, onLockClip gets the opposite of "every note locked", and nothing is called for a
    // locked clip or no notes. Without Shift, onLockSelection gets the opposite of "selection all
    // locked"; an id with no note counts as not all locked, so the argument is true. With no
    // selection or a locked clip, nothing is called.
    const Case cases[] = {
        {"shift, every note locked", {test::locked(a), test::locked(b)}, false, {1}, true, false, {}},
        {"shift, one note unlocked", {test::locked(a), b}, false, {1}, true, true, {}},
        {"shift, clip locked", {a, b}, true, {1}, true, {}, {}},
        {"shift, no notes", {}, false, {}, true, {}, {}},
        {"selection all locked", {test::locked(a), b}, false, {1}, false, {}, false},
        {"selection mixed", {test::locked(a), b}, false, {1, 2}, false, {}, true},
        {"selection of a missing note", {a}, false, {7}, false, {}, true},
        {"no selection", {a, b}, false, {}, false, {}, {}},
        {"clip locked", {test::locked(a)}, true, {1}, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The test platform supplies the modifier state the padlock reads when it is clicked.
        test::TestPlatform platform;
        platform.modifiers = c.shift ? juce::ModifierKeys::shiftModifier : 0;
        Roll r(c.notes, 4.0, c.clipLocked);
        r.selection.set(c.selected);
        std::optional<bool> lockClip, lockSelection;
        r.view.onLockClip = [&](bool lock) { lockClip = lock; };
        r.view.onLockSelection = [&](bool lock) { lockSelection = lock; };
        // onClick is called directly, so the button's toggle state plays no part here.
        r.view.lockButton.onClick();
        EXPECT_EQ(lockClip, c.lockClip);
        EXPECT_EQ(lockSelection, c.lockSelection);
    }

    // Without its callbacks the padlock does nothing.
    test::TestPlatform platform;
    Roll r({a});
    r.selection.set({1});
    // With both callbacks unset, the click must simply do nothing.
    r.view.lockButton.onClick();
}

TEST(PianoRollView, PadlockFollowsTheSelection)
{
    test::TestPlatform platform; // no modifier held
    Roll r({test::locked(note(0, 1, 60)), note(1, 1, 62)});
    r.show(900, 300);
    // Nothing is selected yet, so the padlock is disabled.
    EXPECT_FALSE(r.view.lockButton.isEnabled());
    EXPECT_FALSE(r.view.lockButton.getToggleState());

    // A selection of locked notes: on, open padlock, the unlock tooltip.
    r.selection.set({1});
    // A selection change reported by the grid updates the padlock, and so does refresh further
    // down.
    r.view.grid.onSelectionChanged();
    EXPECT_TRUE(r.view.lockButton.isEnabled());
    EXPECT_TRUE(r.view.lockButton.getToggleState());
    // Kind 18 is the open padlock for an all-locked selection; kind 17, the closed one, returns
    // when the selection is mixed.
    EXPECT_EQ(r.view.lockButton.kind, 18);
    EXPECT_EQ(r.view.lockButton.getTooltip(),
              "Unlock selected notes so Compose and Variation can change them again (Shift: whole clip)");
    bool unlocked = false;
    r.view.onLockSelection = [&](bool lock) { unlocked = !lock; };
    test::click(r.view.lockButton);
    EXPECT_TRUE(unlocked);
    EXPECT_TRUE(r.view.lockButton.getToggleState()) << "the click does not toggle the padlock";

    r.selection.set({1, 2});
    r.view.refresh();
    EXPECT_TRUE(r.view.lockButton.isEnabled());
    EXPECT_FALSE(r.view.lockButton.getToggleState());
    EXPECT_EQ(r.view.lockButton.kind, 17);
    EXPECT_EQ(r.view.lockButton.getTooltip(),
              "Lock selected notes: Compose and Variation leave them alone (Shift: whole clip)");

    // A locked clip disables it.
    auto data = *r.model.data();
    // The model data is copied, changed and set back, which gives a clip-level lock.
    data.locked = true;
    r.model.setData(editor::makeModelData(data));
    r.view.refresh();
    EXPECT_FALSE(r.view.lockButton.isEnabled());
    EXPECT_FALSE(r.view.lockButton.getToggleState());
}

TEST(PianoRollView, NotesAllLockedLooksUpTheIds)
{
    Roll r({test::locked(note(0, 1, 60)), note(1, 1, 62), test::locked(note(2, 1, 64))});
    struct Case {
        std::vector<uint32_t> ids;
        bool all;
    };
    // Ids with no note are skipped, but at least one found id is needed: {9} is false and {1, 9}
    // is true. {9, 2} is false because note 2 is unlocked.
    const Case cases[] = {
        {{}, false}, {{1}, true}, {{1, 3}, true}, {{1, 2}, false}, {{9}, false}, {{1, 9}, true}, {{9, 2}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(r.view.notesAllLocked(c.ids), c.all) << ::testing::PrintToString(c.ids);
    // With no ids the whole clip is checked, and note 2 is unlocked.
    EXPECT_FALSE(r.view.notesAllLocked());

    Roll locked({test::locked(note(0, 1, 60))});
    EXPECT_TRUE(locked.view.notesAllLocked());
    Roll empty;
    EXPECT_FALSE(empty.view.notesAllLocked());
    PianoRollView bare;
    // Without a model every query is false.
    EXPECT_FALSE(bare.notesAllLocked({1}));
    EXPECT_FALSE(bare.notesAllLocked());
}

TEST(PianoRollView, SubViewEventsReachTheOwner)
{
    Roll r({note(0, 1, 60)}, 16.0);
    r.show(1264, 640);
    juce::StringArray log;
    r.view.onEdited = [&] { log.add("edited"); };
    r.view.onKeyboardNote = [&](int pitch, int velocity, bool on) {
        log.add("note " + juce::String(pitch) + " " + juce::String(velocity) + (on ? " on" : " off"));
    };
    r.view.onSeek = [&](double beat) { log.add("seek " + juce::String(beat)); };
    r.view.onLoopChanged = [&](const RulerLoop& loop) {
        log.add("loop " + juce::String(loop.startBeat) + ".." + juce::String(loop.endBeat));
    };
    r.view.onBlocksEdited = [&](const std::vector<editor::ChordBlock>& blocks, int dropped) {
        log.add("blocks " + juce::String(static_cast<int>(blocks.size())) + " " + juce::String(dropped));
    };
    r.view.onAuditionChord = [&](const theory::ChordSpec& chord, bool down) {
        log.add("chord " + juce::String(chord.root) + (down ? " down" : " up"));
    };
    r.view.onChordSelectionChanged = [&](const std::vector<int>& indices) {
        log.add("chords " + juce::String(static_cast<int>(indices.size())));
    };
    r.view.onShapeBend = [&] { log.add("shape"); };
    r.view.onRegenerateSelection = [&] { log.add("regenerate"); };

    // Each sub-view callback is fired by hand. The log must show one entry per callback, in firing
    // order.
    r.view.keyboard.onNote(64, 100, true);
    r.view.ruler.onSeek(3.0);
    r.view.ruler.onLoopChanged({true, 4.0, 8.0});
    r.view.ruler.onBlocksEdited({editor::ChordBlock{}, editor::ChordBlock{}}, 1);
    r.view.ruler.onAuditionChord({7, 0, -1}, true);
    r.view.ruler.onSelectionChanged({0, 2});
    test::click(r.view.shapeBendButton);
    // Regenerate starts disabled and is enabled here so the click gets through.
    r.view.regenerateButton.setEnabled(true);
    test::click(r.view.regenerateButton);
    EXPECT_EQ(log, juce::StringArray({"note 64 100 on", "seek 3", "loop 4..8", "blocks 2 1", "chord 7 down",
                                      "chords 2", "shape", "regenerate"}));

    // Edits from the grid and both lanes refresh the view and are reported.
    r.view.foldMode = 2;
    // foldMode is set straight to Used, so grid.onEdited has to rebuild the rows from the model,
    // which now holds the new note at 70.
    ASSERT_TRUE(r.history.execute(r.model, editor::makeCreateNotesCommand(r.model, {note(2, 1, 70)}, 1), false));
    log.clear();
    r.view.grid.onEdited();
    EXPECT_EQ(r.view.rows, (editor::PitchRows{70, 60}));
    EXPECT_EQ(r.view.grid.rows, r.view.rows);
    // The grid's note index must be marked stale so it is rebuilt from the changed model.
    EXPECT_EQ(r.view.grid.index.builtFrom, NoteIntervalIndex::kStale);
    r.view.velocityLane.onEdited();
    r.view.laneView.onChange();
    EXPECT_EQ(log, juce::StringArray({"edited", "edited", "edited"}));
}

TEST(PianoRollView, TheGridAndTheMinimapMoveTheSharedView)
{
    Roll r({note(0, 1, 60)}, 16.0);
    r.show(1264, 640);
    std::vector<double> reported;
    r.view.onViewChanged = [&](const editor::ViewTransform& t) { reported.push_back(t.scrollBeat); };

    editor::ViewTransform moved = r.view.grid.view;
    moved.pixelsPerBeat = 200.0;
    moved.scrollBeat = 1.5;
    r.view.grid.onViewChanged(moved);
    // One grid view change must reach the view's own transform and all seven sub-views, and be
    // reported exactly once.
    for (const editor::ViewTransform* t : {&r.view.view, &r.view.keyboard.transform, &r.view.ruler.view,
                                           &r.view.grid.view, &r.view.overlay.transform, &r.view.velocityLane.view,
                                           &r.view.laneView.view, &r.view.minimap.transform}) {
        EXPECT_EQ(t->scrollBeat, 1.5);
        EXPECT_EQ(t->pixelsPerBeat, 200.0);
    }
    EXPECT_EQ(reported, std::vector<double>{1.5});

    // The minimap centres the view on the beat: 1220 px at 200 px per beat
    // show 6.1 beats.
    r.view.minimap.onSeek(8.0);
    // 1220 px at 200 px per beat shows 6.1 beats, so seeking beat 8 scrolls to 8 − 3.05.
    EXPECT_DOUBLE_EQ(r.view.view.scrollBeat, 8.0 - 3.05);
    EXPECT_DOUBLE_EQ(r.view.grid.view.scrollBeat, 8.0 - 3.05);
    // Near the ends the scroll stays on the clip.
    r.view.minimap.onSeek(1.0);
    // 1 − 3.05 would be negative, so the scroll clamps to 0. Beat 16 clamps to 16 − 6.1 so the
    // view ends at the clip's end.
    EXPECT_EQ(r.view.view.scrollBeat, 0.0);
    r.view.minimap.onSeek(16.0);
    EXPECT_DOUBLE_EQ(r.view.view.scrollBeat, 16.0 - 6.1);
    // One report from the grid change plus one per minimap seek gives four.
    EXPECT_EQ(reported.size(), 4u);
}

TEST(PianoRollView, UndoAndRedoPruneTheSelection)
{
    Roll r({note(0, 1, 60), note(1, 1, 62)});
    r.show(900, 300);
    r.selection.set({1, 2});
    int edited = 0;
    r.view.onEdited = [&] { ++edited; };
    ASSERT_TRUE(r.history.execute(r.model, editor::makeDeleteNotesCommand(r.model, {2}), false));
    // Note 2 was deleted, so afterUndoRedo drops it from the selection and reports one edit.
    r.view.afterUndoRedo();
    EXPECT_EQ(r.selection.ids(), (std::vector<uint32_t>{1}));
    EXPECT_EQ(edited, 1);
    r.view.afterEdit();
    EXPECT_EQ(edited, 2);
}

TEST(PianoRollView, ChordNamingAndPatternGuidesGoToRulerAndOverlay)
{
    PianoRollView v;
    // Key 14 wraps to 2, and −1 wraps to 11 below.
    v.setChordNaming(14, 5); // D minor
    EXPECT_EQ(v.ruler.key, 2);
    EXPECT_EQ(v.ruler.scale, 5);
    EXPECT_EQ(v.ruler.useFlats, theory::prefersFlats(2, 5));
    EXPECT_TRUE(v.ruler.useFlats);
    v.setChordNaming(-1, 0); // B major
    EXPECT_EQ(v.ruler.key, 11);
    EXPECT_FALSE(v.ruler.useFlats);

    // The guides reach the overlay in order, with their spans and masks unchanged.
    v.setPatternGuides({{0.0, 4.0, {60, 64, 67}, 0x091}, {4.0, 8.0, {62}, 0x004}});
    ASSERT_EQ(v.overlay.guides.size(), 2u);
    EXPECT_EQ(v.overlay.guides[0].pitchClassMask, 0x091);
    EXPECT_EQ(v.overlay.guides[1].startBeat, 4.0);
}

} // namespace
} // namespace qv::ui
