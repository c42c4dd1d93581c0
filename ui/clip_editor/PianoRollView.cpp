/*
 * Builds the piano roll from a toolbar, ruler, keyboard, note grid, guide overlay, velocity lane,
 * controller lane and minimap. The one ViewTransform held in view is the master copy:
 * syncTransform copies it and the pitch rows into every child, and the grid and minimap feed zoom
 * and scroll back into it. Toolbar settings reach the children through pushToolState, and child
 * edits come back through refresh and the onEdited callback. showsFit, fittedWidth and fitPending
 * together keep the whole clip fitted across resizes and delay a fit until there is a model and a
 * size.
 */
#include "ui/clip_editor/PianoRollView.h"

#include "plugin/ClipModel.h"
#include "plugin/MusicalTime.h"
#include "theory/ChordNames.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Icons.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/Platform.h"

#include <algorithm>

namespace qv::ui {

namespace {

// Shared by the six tool buttons, so toggling one untoggles the others.
constexpr int toolRadioGroup = 7301;
constexpr std::uint32_t captionColour = 0xFFA2A1B0u;
constexpr float captionHeight = 11.0f;
constexpr int captionInset = 3; // px left and right of a lane caption in its box

// Toolbar geometry in pixels.
constexpr int toolbarHeight = 28;
// The right-hand toolbar group; on a narrower window it takes the whole width.
constexpr int rightPartWidth = 216;
constexpr int leftPartEndGap = 8;
constexpr int slotInset = 2;
constexpr int iconSlot = 30;
constexpr int groupGap = 8;
constexpr int wideGridSlot = 66;
constexpr int narrowGridSlot = 60;
constexpr int wideGridFrom = 314; // usable left width that gives the wide grid box
constexpr int scaleSlot = 80;
constexpr int foldSlot = 88;
constexpr int keyLabelSlot = 150;
constexpr int laneBoxSlot = 96;

// Heights of the parts below the toolbar, and the keyboard column's width.
constexpr int keyboardWidth = 44;
constexpr int minimapHeight = 24;
constexpr int lowerLaneHeight = 36;
constexpr int velocityLaneHeight = 42;
constexpr int rulerHeight = 56;

// The index into toolSpecs is the tool number passed to setTool, and the shortcut letters match
// the key handler's tool letters.
struct ToolSpec {
    IconKind icon;
    const char* tooltip;
    const char* shortcut;
};

constexpr ToolSpec toolSpecs[6] = {
    {icon::pointer, "Pointer: select, move and resize notes (drag a box to select several)", "V"},
    {icon::pencil, "Draw: click or drag to add notes on the grid", "B"},
    {icon::eraser, "Erase: click or drag over notes to delete them", "E"},
    {icon::split, "Slice: click a note (or drag a line across notes) to split it at the snapped beat", "K"},
    {icon::join, "Glue: sweep over neighbouring notes of the same pitch to join each run into one note", "G"},
    {icon::mute, "Mute: click or drag over notes to mute / unmute them without deleting", "M"},
};

const char* const foldTexts[3] = {"Fold: Off", "Fold: Scale", "Fold: Used"};
const char* const laneItems[4] = {"Pitch bend", "CC1 Mod", "CC11 Expr", "CC74 Cutoff"};
const char* const laneCaptions[4] = {"Pitch bend", "CC 1", "CC 11", "CC 74"};
// Entry 0 stands for pitch bend; pushToolState turns controller mode off for it, so its number
// goes unused.
constexpr int32_t laneControllers[4] = {0, 1, 11, 74};

const char* const lockTooltip = "Lock selected notes: Compose and Variation leave them alone (Shift: whole clip)";
const char* const unlockTooltip =
    "Unlock selected notes so Compose and Variation can change them again (Shift: whole clip)";

// Exact comparison, so any zoom or scroll change counts; width and height are left out so a resize
// alone does not.
bool sameZoomAndScroll(const editor::ViewTransform& a, const editor::ViewTransform& b)
{
    return a.pixelsPerBeat == b.pixelsPerBeat && a.rowHeight == b.rowHeight && a.scrollBeat == b.scrollBeat
           && a.scrollRow == b.scrollRow;
}

// Keeps any laneKind inside the four-entry lane arrays.
int laneIndex(int32_t laneKind)
{
    return std::clamp(laneKind, 0, 3);
}

// The pitches of every note of the model, repeats kept.
std::vector<int32_t> usedPitches(const editor::EditModel& model)
{
    std::vector<int32_t> pitches;
    pitches.reserve(model.data()->notes.size());
    for (const auto& entry : model.data()->notes)
        pitches.push_back(entry.note.pitch);
    return pitches;
}

} // namespace

// The index is clamped to 0..5 before the table lookup, and the row's note value is converted to
// beats.
double gridSnapStep(int32_t gridIndex)
{
    const auto& row = GridSnapTable[static_cast<std::size_t>(std::clamp(gridIndex, 0, 5))];
    return noteValueBeats(row.denominator, static_cast<gen::RateModifier>(row.modifier));
}

PianoRollView::PianoRollView()
    : snapButton(icon::magnet, "Snap to grid: notes you draw or move jump to the grid lines", {}),
      magnetButton(icon::target,
                   "Magnet targets: notes also snap to the starts and ends of other notes and chords", {}),
      fitButton(icon::fitClip, "Fit clip: zoom the view so the whole clip is visible", "F"),
      shapeBendButton(icon::shapeBend,
                      "Shape pitch bend on the selected notes (slide, scoop, dive, rise, vibrato...)", {}),
      regenerateButton(icon::dice,
                       "Regenerate selection: new notes only for the selected area (one undo step)", {}),
      lockButton(icon::lockClosed, lockTooltip, {})
{
    // Without focus the view would not get keyPressed, and the shortcuts would not work.
    setWantsKeyboardFocus(true);
    // Unfolded rows with no scale and no used pitches, so the children have rows before any model
    // is set.
    rows = editor::buildPitchRows(editor::FoldMode::Off, 0, {});

    for (std::size_t i = 0; i < toolButtons.size(); ++i) {
        const ToolSpec& spec = toolSpecs[i];
        toolButtons[i] = std::make_unique<IconButton>(spec.icon, spec.tooltip, spec.shortcut);
        auto& button = *toolButtons[i];
        button.setClickingTogglesState(true);
        button.setRadioGroupId(toolRadioGroup, juce::dontSendNotification);
        button.onClick = [this, i] { setTool(static_cast<int>(i)); };
        addAndMakeVisible(button);
    }
    // Tool 0, the pointer, starts as the toggled one.
    toolButtons[0]->setToggleState(true, juce::dontSendNotification);

    for (juce::Component* plated : std::initializer_list<juce::Component*>{&foldButton, &scaleLockButton, &gridBox,
                                                                            &laneBox})
        plated->getProperties().set("qvPlate", true);

    snapButton.setClickingTogglesState(true);
    snapButton.setToggleState(true, juce::dontSendNotification);
    snapButton.onClick = [this] {
        snapOn = snapButton.getToggleState();
        pushToolState();
    };
    magnetButton.setClickingTogglesState(true);
    magnetButton.onClick = [this] {
        magnetOn = magnetButton.getToggleState();
        pushToolState();
    };

    for (std::size_t i = 0; i < GridSnapTable.size(); ++i)
        gridBox.addItem(GridSnapTable[i].label, static_cast<int>(i) + 1);
    gridBox.setSelectedId(gridIndex + 1, juce::dontSendNotification);
    gridBox.setTooltip("Grid and default note length");
    gridBox.onChange = [this] {
        gridIndex = std::max(0, gridBox.getSelectedId() - 1);
        pushToolState();
    };

    scaleLockButton.setClickingTogglesState(true);
    scaleLockButton.setTooltip(
        "Scale lock: notes snap to the scale of the song (the key is shown to the right)");
    scaleLockButton.onClick = [this] {
        scaleLock = scaleLockButton.getToggleState();
        pushToolState();
    };

    foldButton.setTooltip("Fold the keyboard rows: Off = all notes, Scale = only notes of the key, Used = only "
                          "notes that appear in the clip. Click to cycle.");
    foldButton.onClick = [this] { cycleFold(); };

    keyLabel.setText("Key: C major", juce::dontSendNotification);
    keyLabel.setJustificationType(juce::Justification::centredLeft);
    keyLabel.setMinimumHorizontalScale(1.0f);
    keyLabel.setTooltip("Key and scale of the loop (change them in the top bar).");

    for (std::size_t i = 0; i < std::size(laneItems); ++i)
        laneBox.addItem(laneItems[i], static_cast<int>(i) + 1);
    // Id 1 is pitch bend, i.e. laneKind 0.
    laneBox.setSelectedId(1, juce::dontSendNotification);
    laneBox.setTooltip("Lower lane under the grid: Pitch bend, CC 1 (mod wheel), CC 11 (expression) or CC 74 "
                       "(cutoff)");
    laneBox.onChange = [this] {
        laneKind = std::max(0, laneBox.getSelectedId() - 1);
        pushToolState();
        // The lane caption text depends on laneKind, so only that box is repainted.
        repaint(laneCaptionArea);
    };

    fitButton.onClick = [this] { fitClip(); };
    shapeBendButton.onClick = [this] {
        if (onShapeBend)
            onShapeBend();
    };
    regenerateButton.setEnabled(false);
    regenerateButton.onClick = [this] {
        if (onRegenerateSelection)
            onRegenerateSelection();
    };
    // Enabled later by updateLockButton, once notes are selected in an unlocked clip.
    lockButton.setEnabled(false);
    lockButton.onClick = [this] { padlockClicked(); };

    for (juce::Component* child : std::initializer_list<juce::Component*>{
             &foldButton, &snapButton, &gridBox, &scaleLockButton, &keyLabel, &magnetButton, &laneBox, &fitButton,
             &shapeBendButton, &regenerateButton, &lockButton, &ruler, &keyboard, &grid, &overlay, &velocityLane,
             &laneView, &minimap})
        addAndMakeVisible(*child);

    ruler.setTooltip("Ruler: bar numbers, loop brackets and the chord row. Click = move the playhead, drag = set a "
                     "loop over whole bars. In the chord row: click a chord to select it, drag its right edge to "
                     "resize it.");
    keyboard.setTooltip(
        "Piano keys: click or drag to hear a note. The tonic is marked, notes outside the scale are dimmed.");
    grid.setTooltip("Note grid: edit notes with the tool on the left (V pointer, B draw, E erase). Wheel scrolls, "
                    "Shift + wheel scrolls sideways, Ctrl + wheel zooms time, Alt + wheel zooms pitch, Space + "
                    "drag or middle button pans.");
    velocityLane.setTooltip("Velocity lane: one stem per note. Drag a stem to change its loudness, drag over empty "
                            "space to paint velocities.");
    laneView.setTooltip("Bend / controller lane (choose what it shows on the right): drag to draw points, Shift + "
                        "drag draws a straight ramp, double-click a point deletes it, right-drag erases.");
    minimap.setTooltip("Overview of the whole clip: click or drag to jump to that part.");
    // The overlay lies over the grid with the same bounds; it lets every click through to the
    // grid.
    overlay.setInterceptsMouseClicks(false, false);

    // Wiring of the sub-views.
    grid.onViewChanged = [this](const editor::ViewTransform& transform) {
        // The grid reports its new size from a layout, and a zoom or scroll
        // of the user otherwise.
        if (!inLayout && !sameZoomAndScroll(transform, view))
            showsFit = false;
        // The view is always taken over; only a user zoom or scroll clears showsFit, so a later
        // resize no longer refits.
        view = transform;
        syncTransform();
    };
    // One handler shared by the grid, the velocity lane and the controller lane, so every edit
    // refreshes all views before the owner hears of it.
    const auto edited = [this] {
        refresh();
        if (onEdited)
            onEdited();
    };
    grid.onEdited = edited;
    velocityLane.onEdited = edited;
    laneView.onChange = edited;
    // A grid selection change leaves notes unchanged, so only the views that show the selection
    // are repainted and the padlock is updated.
    grid.onSelectionChanged = [this] {
        velocityLane.repaint();
        minimap.repaint();
        updateLockButton();
    };
    keyboard.onNote = [this](int pitch, int velocity, bool noteOn) {
        if (onKeyboardNote)
            onKeyboardNote(pitch, velocity, noteOn);
    };
    ruler.onSeek = [this](double beat) {
        if (onSeek)
            onSeek(beat);
    };
    ruler.onLoopChanged = [this](const RulerLoop& loop) {
        if (onLoopChanged)
            onLoopChanged(loop);
    };
    ruler.onBlocksEdited = [this](const std::vector<editor::ChordBlock>& blocks, int32_t dropped) {
        if (onBlocksEdited)
            onBlocksEdited(blocks, dropped);
    };
    ruler.onAuditionChord = [this](const theory::ChordSpec& chord, bool down) {
        if (onAuditionChord)
            onAuditionChord(chord, down);
    };
    ruler.onSelectionChanged = [this](const std::vector<int32_t>& indices) {
        if (onChordSelectionChanged)
            onChordSelectionChanged(indices);
    };
    // Chords dragged over the grid land on the chord row.
    grid.dropHighlight = [this](const std::string& text, double beat, bool copy) {
        return ruler.chordDropHighlight(text, beat, copy);
    };
    grid.onDrop = [this](const std::string& text, double beat, bool copy) { ruler.dropOnChordRow(text, beat, copy); };
    minimap.onSeek = [this](double beat) {
        const editor::ViewTransform before = view;
        // Centres the view on the clicked beat: an 800 px view at 50 px per beat shows 16 beats,
        // so beat 20 gives scroll 12, after which clamp keeps it inside the content.
        view.scrollBeat = beat - (view.width / view.pixelsPerBeat) * 0.5;
        view.clamp();
        if (!sameZoomAndScroll(before, view))
            showsFit = false;
        syncTransform();
    };

    // Passes the toolbar's starting values to the children before anything is drawn.
    pushToolState();
}

PianoRollView::~PianoRollView() = default;

std::vector<TextLine> PianoRollView::captionLines() const
{
    // A caption wider than its box wraps between words and is set smaller,
    // down to the smallest text size, before it is shortened; both captions
    // take the size the one that needs the smaller gets, so the two read
    // alike.
    struct Caption {
        const char* text;
        juce::Rectangle<float> area;
        // How many 11 px lines fit in the box: a 36 px lane box allows 3, and a box under 11 px
        // still gets 1.
        int maxLines;
    };
    const struct {
        const char* text;
        juce::Rectangle<int> box;
    } boxes[] = {{"Velocity", velocityCaptionArea}, {laneCaptions[laneIndex(laneKind)], laneCaptionArea}};
    std::vector<Caption> captions;
    for (const auto& b : boxes) {
        const auto area = b.box.reduced(captionInset, 0).toFloat();
        // A box squeezed to nothing on a short window gets no caption.
        if (!area.isEmpty())
            captions.push_back({b.text, area, std::max(1, static_cast<int>(area.getHeight() / captionHeight))});
    }
    juce::Font font = uiFont(captionHeight, false);
    // The first pass only finds the smallest font either caption needs; the second lays both out
    // with it.
    for (const auto& caption : captions) {
        const auto layout = layoutWords(caption.text, font, caption.area.getWidth(), caption.maxLines, 1.0f);
        if (layout.font.getHeight() < font.getHeight())
            font = layout.font;
    }
    std::vector<TextLine> lines;
    for (const auto& caption : captions) {
        const auto layout = layoutWords(caption.text, font, caption.area.getWidth(), caption.maxLines, 1.0f);
        for (auto& line : placeLines(layout, caption.area, juce::Justification::centredLeft, 1.0f))
            lines.push_back(std::move(line));
    }
    return lines;
}

void PianoRollView::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(palette::panel));
    for (const auto& box : {velocityCaptionArea, laneCaptionArea}) {
        g.setColour(juce::Colour(palette::panel));
        g.fillRect(box);
    }
    g.setColour(juce::Colour(captionColour));
    drawLines(g, captionLines());
}

// The right group gets up to 216 px, and the left group the rest minus an end gap of up to 8 px.
// Left items are placed in a fixed order, and the first that does not fit hides itself and every
// later left item. At 600 px wide the left part has 376 px usable: six tools take 180, a gap 8,
// snap and magnet 60, the wide grid box 66, another gap 8, which leaves 54, so scale lock, fold
// and the key label are all hidden.
void PianoRollView::layoutToolbar(int width, int height)
{
    const int itemsRight = std::min(width, rightPartWidth);
    const int leftWidth = width - itemsRight;
    const int usable = leftWidth - std::min(leftWidth, leftPartEndGap);

    // A slot rectangle, reduced by the inset on each side.
    const auto slotBounds = [height](int x, int w) {
        return juce::Rectangle<int>(x + slotInset, slotInset, std::max(0, w - 2 * slotInset),
                                    std::max(0, height - 2 * slotInset));
    };

    int x = 0;
    int left = usable;
    bool full = false; // an item did not fit: it and every later one are hidden
    const auto place = [&](juce::Component& item, int slot) {
        if (full || left < slot) {
            full = true;
            item.setVisible(false);
            return;
        }
        item.setBounds(slotBounds(x, slot));
        item.setVisible(true);
        x += slot;
        left -= slot;
    };
    // A gap is added only while nothing is hidden and more than a gap's width remains.
    const auto gap = [&] {
        if (!full && left > groupGap) {
            x += groupGap;
            left -= groupGap;
        }
    };

    for (auto& button : toolButtons)
        place(*button, iconSlot);
    gap();
    place(snapButton, iconSlot);
    place(magnetButton, iconSlot);
    place(gridBox, usable >= wideGridFrom ? wideGridSlot : narrowGridSlot);
    gap();
    place(scaleLockButton, scaleSlot);
    place(foldButton, foldSlot);
    // The key label takes its slot and the free room after it, up to the
    // left part's end, so that long scale names show whole.
    place(keyLabel, std::max(keyLabelSlot, left));

    // The right part keeps its room whatever the width.
    int rx = leftWidth;
    int rightLeft = itemsRight;
    // Right items are never hidden: each gets its slot or whatever is left, so on a narrow window
    // the later ones shrink to zero width. The five slots add up to exactly the right group's
    // width.
    const auto placeRight = [&](juce::Component& item, int slot) {
        const int w = std::min(slot, rightLeft);
        item.setBounds(slotBounds(rx, w));
        rx += w;
        rightLeft -= w;
    };
    placeRight(laneBox, laneBoxSlot);
    placeRight(fitButton, iconSlot);
    placeRight(shapeBendButton, iconSlot);
    placeRight(regenerateButton, iconSlot);
    placeRight(lockButton, iconSlot);
}

// The toolbar sits on top, and the strips below are taken from the bottom: minimap, controller
// lane, velocity lane, then ruler, and the grid gets what is left. At 300 px high: 28 for the
// toolbar, then 24, 36, 42 and 56, which leaves the grid 114 px.
void PianoRollView::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int top = std::min(h, toolbarHeight);
    layoutToolbar(w, top);

    // Holds inLayout for the rest of the layout, so the grid's view report during setBounds is not
    // taken as a user zoom.
    const juce::ScopedValueSetter<bool> laying(inLayout, true);
    const int keyWidth = std::min(w, keyboardWidth);
    const int right = w - keyWidth;
    int rest = h - top;
    const auto takeBottom = [&](int wanted) {
        const int taken = std::min(rest, wanted);
        rest -= taken;
        return taken;
    };
    const int minimapH = takeBottom(minimapHeight);
    const int laneH = takeBottom(lowerLaneHeight);
    const int velocityH = takeBottom(velocityLaneHeight);
    const int rulerH = takeBottom(rulerHeight);
    const int gridH = rest;

    const int rulerY = top;
    const int gridY = rulerY + rulerH;
    const int velocityY = gridY + gridH;
    const int laneY = velocityY + velocityH;
    const int minimapY = laneY + laneH;

    ruler.setBounds(keyWidth, rulerY, right, rulerH);
    keyboard.setBounds(0, gridY, keyWidth, gridH);
    grid.setBounds(keyWidth, gridY, right, gridH);
    overlay.setBounds(keyWidth, gridY, right, gridH);
    velocityLane.setBounds(keyWidth, velocityY, right, velocityH);
    laneView.setBounds(keyWidth, laneY, right, laneH);
    minimap.setBounds(keyWidth, minimapY, right, minimapH);
    velocityCaptionArea = {0, velocityY, keyWidth, velocityH};
    laneCaptionArea = {0, laneY, keyWidth, laneH};

    // A waiting fit runs first; otherwise a view still showing the fit is fitted again when its
    // width has changed since the last fit.
    if (fitPending && model != nullptr && w > 0) {
        fitPending = false;
        fitClip();
    } else if (showsFit && model != nullptr && view.width != fittedWidth) {
        // Still as last fitted: the whole clip fills the new width.
        fitClip();
    }
}

// Refreshes everything after a model change; a waiting fit already syncs and repaints through
// fitClip, so it returns early.
void PianoRollView::refresh()
{
    if (model == nullptr)
        return;
    rebuildRows();
    updateLockButton();
    if (fitPending && getWidth() > 0) {
        fitPending = false;
        fitClip();
        return;
    }
    syncTransform();
    grid.invalidateIndex();
    grid.repaint();
    velocityLane.repaint();
    laneView.repaint();
    minimap.repaint();
}

void PianoRollView::rebuildRows()
{
    // The Used fold needs the model's pitches; the other modes need none.
    const bool folded = foldMode != static_cast<uint8_t>(editor::FoldMode::Off);
    const std::vector<int32_t> used = model != nullptr && folded ? usedPitches(*model) : std::vector<int32_t>{};
    rows = editor::buildPitchRows(static_cast<editor::FoldMode>(foldMode), theory::scaleMask(key, scale), used);
    // The previous content length is kept without a model, and a floor of 0.001 beats keeps zoom
    // math away from zero.
    view.contentBeats = std::max(0.001, model != nullptr ? model->data()->length : view.contentBeats);
    view.rowCount = std::max<int32_t>(1, static_cast<int32_t>(rows.size()));
    // Clamping after the counts change keeps the scroll inside a clip or row list that may have
    // shrunk.
    view.clamp();
}

// Every child gets its own copy of view, and the keyboard, grid and overlay also get the rows, so
// a change shows only after this call; the owner is told last.
void PianoRollView::syncTransform()
{
    keyboard.transform = view;
    keyboard.rows = rows;
    keyboard.repaint();
    ruler.view = view;
    ruler.repaint();
    grid.view = view;
    grid.rows = rows;
    grid.repaint();
    overlay.transform = view;
    overlay.rows = rows;
    overlay.repaint();
    velocityLane.view = view;
    velocityLane.repaint();
    laneView.view = view;
    laneView.repaint();
    minimap.transform = view;
    minimap.repaint();
    if (onViewChanged)
        onViewChanged(view);
}

// Zooms time to the whole content with no margin, fits the rows, and records the width so that
// resized can tell when a refit is due.
void PianoRollView::fitClip()
{
    view.zoomToBeats(0.0, view.contentBeats, 0.0);
    fitRows();
    showsFit = true;
    fittedWidth = view.width;
    syncTransform();
}

// Zooms to the span of all notes, ghosts included. With no notes the view centres on pitch 60: a
// 400 px view with 10 px rows shows 40 rows, so the scroll is 20 rows above pitch 60's row.
void PianoRollView::fitRows()
{
    if (model != nullptr && !model->data()->notes.empty()) {
        const auto& notes = model->data()->notes;
        int32_t lowest = notes.front().note.pitch;
        int32_t highest = lowest;
        for (const auto& entry : notes) {
            lowest = std::min(lowest, entry.note.pitch);
            highest = std::max(highest, entry.note.pitch);
        }
        view.zoomToRows(editor::rowOfPitch(rows, highest), editor::rowOfPitch(rows, lowest));
        return;
    }
    view.scrollRow = editor::rowOfPitch(rows, 60) - (view.height / view.rowHeight) * 0.5;
    view.clamp();
}

// With no model or no size yet the fit is only marked; resized or refresh carries it out later.
void PianoRollView::requestFit()
{
    if (model != nullptr && getWidth() > 0 && getHeight() > 0) {
        fitPending = false;
        fitClip();
    } else {
        fitPending = true;
    }
}

// Numbers of 0 or below select the pointer; 1 to 5 map to GridTool values 0 to 4. Any running
// gesture is cancelled, but the tool gesture is reset only when the tool really changes.
void PianoRollView::setTool(int t)
{
    for (std::size_t i = 0; i < toolButtons.size(); ++i)
        toolButtons[i]->setToggleState(static_cast<int>(i) == t, juce::dontSendNotification);
    if (t <= 0) {
        grid.cancelGesture();
        grid.toolMode = false;
        grid.setMouseCursor(juce::MouseCursor::NormalCursor);
        return;
    }
    const auto code = static_cast<GridTool>(std::clamp(t, 1, 5) - 1);
    grid.cancelGesture();
    if (code != grid.toolGesture.tool) {
        grid.toolGesture.tool = code;
        grid.resetToolGesture();
    }
    grid.toolMode = true;
    grid.updateToolCursor();
}

void PianoRollView::pushToolState()
{
    const auto& row = GridSnapTable[static_cast<std::size_t>(std::clamp(gridIndex, 0, 5))];
    const double step = gridSnapStep(gridIndex);
    const uint16_t mask = theory::scaleMask(key, scale);

    NoteToolState& tools = grid.tools;
    tools.openLayer = openLayer;
    tools.snapOn = snapOn;
    tools.snapBypass = false;
    tools.gridDenominator = row.denominator;
    tools.gridModifier = row.modifier;
    // The grid keeps a pointer to magnetTargets, and only while the magnet is on and there are
    // targets.
    tools.magnetBeats = magnetOn && !magnetTargets.empty() ? &magnetTargets : nullptr;
    tools.scaleLock = scaleLock;
    tools.key = key;
    tools.scale = scale;
    tools.defaultLength = step;
    tools.velocity = 100;
    tools.channel = defaultChannel;
    tools.overlapMode = 1;
    tools.beatsPerBar = beatsPerBar;
    tools.gridStep = step;
    tools.scaleShading = true;
    tools.scaleMask = mask;
    grid.repaint();

    const double barBeats = std::max(0.001, beatsPerBar);
    ruler.beatsPerBar = barBeats;
    ruler.gridStep = std::max(0.0001, step);
    // A snap step of 0 tells the ruler that snapping is off.
    ruler.snapStep = snapOn ? step : 0.0;
    ruler.repaint();

    velocityLane.beatsPerBar = barBeats;
    velocityLane.repaint();

    const int lane = laneIndex(laneKind);
    laneView.controllerMode = laneKind != 0;
    laneView.controller = laneControllers[lane];
    laneView.channel = clampMidiChannel(defaultChannel);
    laneView.snapStep = snapOn ? step : 0.0;
    // The controller lane draws no coarser than 1/16 beat: a 1/4-beat grid gives 1/16, a 1/32-beat
    // grid stays 1/32.
    laneView.drawStep = std::min(1.0 / 16.0, step);
    laneView.beatsPerBar = beatsPerBar;
    laneView.layer = static_cast<int64_t>(openLayer);
    // Every push drops any lane edit state, also on a snap or grid change.
    laneView.dropEditState();
    laneView.repaint();
}

void PianoRollView::setChordNaming(int newKey, theory::ScaleId newScale)
{
    // Wraps any key into 0..11, negatives too: -1 becomes 11 and 14 becomes 2.
    const int root = ((newKey % 12) + 12) % 12;
    ruler.key = root;
    ruler.scale = newScale;
    ruler.useFlats = theory::prefersFlats(root, newScale);
    ruler.repaint();
}

void PianoRollView::setPatternGuides(std::vector<PatternGuide> guides)
{
    overlay.guides = std::move(guides);
    overlay.repaint();
}

void PianoRollView::afterEdit()
{
    refresh();
    if (onEdited)
        onEdited();
}

// Unlike afterEdit, this prunes the selection first, since an undo or redo can remove selected
// notes.
void PianoRollView::afterUndoRedo()
{
    if (selection != nullptr && model != nullptr)
        selection->prune(*model);
    refresh();
    if (onEdited)
        onEdited();
}

// The padlock works only with a selection in an unlocked clip, and shows the open lock when every
// selected note is already locked, because a click would then unlock.
void PianoRollView::updateLockButton()
{
    const bool enabled =
        model != nullptr && selection != nullptr && !selection->empty() && !model->data()->locked;
    const bool on = enabled && notesAllLocked(selection->ids());
    lockButton.setEnabled(enabled);
    lockButton.setToggleState(on, juce::dontSendNotification);
    lockButton.kind = on ? icon::lockOpen : icon::lockClosed;
    lockButton.setTooltip(on ? unlockTooltip : lockTooltip);
    lockButton.repaint();
}

// Ids with no note are skipped; the result is true only when at least one note is found and every
// one found is locked.
bool PianoRollView::notesAllLocked(const std::vector<uint32_t>& ids) const
{
    if (model == nullptr || ids.empty())
        return false;
    bool found = false;
    for (const uint32_t id : ids) {
        const editor::NoteEntry* entry = model->findNote(id);
        if (entry == nullptr)
            continue;
        if (!entry->note.locked)
            return false;
        found = true;
    }
    return found;
}

// Counts every note in the clip, ghosts included; an empty clip gives false.
bool PianoRollView::notesAllLocked() const
{
    if (model == nullptr)
        return false;
    const auto& notes = model->data()->notes;
    return !notes.empty()
           && std::all_of(notes.begin(), notes.end(), [](const editor::NoteEntry& e) { return e.note.locked; });
}

// Cycles Off, Scale, Used, back to Off. Only the rows are rebuilt and refitted; the time zoom is
// left as it is.
void PianoRollView::cycleFold()
{
    foldMode = static_cast<uint8_t>((foldMode + 1) % 3);
    foldButton.setButtonText(foldTexts[foldMode]);
    foldButton.setToggleState(foldMode != 0, juce::dontSendNotification);
    rebuildRows();
    fitRows();
    syncTransform();
}

// The modifier state is read when the click happens: Shift acts on the whole clip. The callback
// gets true to lock, chosen as the opposite of whether everything is locked now.
void PianoRollView::padlockClicked()
{
    if (model == nullptr || model->data()->locked)
        return;
    if (platform().heldModifierKeys().isShiftDown()) {
        if (!model->data()->notes.empty() && onLockClip)
            onLockClip(!notesAllLocked());
        return;
    }
    if (selection != nullptr && !selection->empty() && onLockSelection)
        onLockSelection(!notesAllLocked(selection->ids()));
}

} // namespace qv::ui
