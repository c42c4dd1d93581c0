// The note grid at the piano roll's size on a six-beat Melody clip in C major:
// ghosts of the Bass and Chords layers, velocity shades, a muted, a hidden and
// an out-of-scale note, locked notes with and without padlock, an edited
// note with its marker and alignment links, the shade past the clip end, the
// playhead and a chord-drop span. Then the previews of the gestures on small
// grids: a move onto a magnet target (with a drop insertion bar), a marquee,
// a glue sweep and a knife line. Last, gestures played on such grids with
// synthesised mouse events and caught before their release: a move, a
// marquee, a move pulled onto a magnet target and a proportional resize; and
// the note tools' gestures: a draw stroke, a knife line, glue, erase and mute
// sweeps and a right-button erase.

#include "editing/EditModel.h"
#include "editing/NoteSelection.h"
#include "editing/UndoHistory.h"
#include "tests/support/NoteFixtures.h"
#include "theory/Scales.h"
#include "tools/gallery/Gallery.h"
#include "ui/clip_editor/NoteGridView.h"

#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace qv::ui;
using qv::LayerId;
using qv::NoteEvent;
using qv::test::clipOf;

NoteEvent gridNote(double start, double length, int pitch, int velocity = 100)
{
    NoteEvent n;
    n.start = start;
    n.length = length;
    n.pitch = pitch;
    n.velocity = velocity;
    return n;
}

NoteEvent withFlags(NoteEvent n, bool edited, bool locked, bool muted = false, bool hidden = false)
{
    n.edited = edited;
    n.locked = locked;
    n.muted = muted;
    n.ghost = hidden;
    return n;
}

// A grid on an edit state of its own, set up as the host and the piano roll
// set it up, with the Bass and Chords clips behind it as ghosts.
class GridScene final : public juce::Component {
public:
    GridScene(std::vector<NoteEvent> notes, double clipLength, double visibleBeats, int topPitch)
        : bass(clipOf({gridNote(0, 0.75, 48), gridNote(1, 0.5, 48), gridNote(2.0 + 100.0 / 960.0, 1.5, 52),
                       gridNote(4, 0.75, 53), gridNote(5, 0.5, 55)},
                      6.0)),
          chords(clipOf({gridNote(0, 2, 60), gridNote(0, 2, 64), gridNote(0, 2, 67), gridNote(2.0 + 60.0 / 960.0, 2, 65),
                         gridNote(2.0 + 60.0 / 960.0, 2, 69), gridNote(2.0 + 60.0 / 960.0, 2, 72), gridNote(4, 2, 67),
                         gridNote(4, 2, 71), gridNote(4, 2, 74)},
                        6.0)),
          visibleBeats_(visibleBeats), topPitch_(topPitch)
    {
        qv::ClipData data;
        data.length = clipLength;
        data.notes = std::move(notes);
        model.setData(qv::editor::modelDataFromClip(qv::makeClip(std::move(data))));
        grid.model = &model;
        grid.history = &history;
        grid.selection = &selection;
        grid.rows = qv::editor::buildPitchRows(qv::editor::FoldMode::Off, 0, {});
        grid.tools.openLayer = LayerId::Melody;
        grid.tools.scaleMask = qv::theory::scaleMask(0, qv::theory::kScaleIonian);
        grid.view.contentBeats = 8.0;
        grid.layerClips = [this] { return qv::LayerClipRefs{&bass, &chords, nullptr, nullptr}; };
        addAndMakeVisible(grid);
    }

    void resized() override
    {
        grid.setBounds(getLocalBounds());
        grid.view.pixelsPerBeat = getWidth() / visibleBeats_;
        grid.view.scrollRow = 127.0 - topPitch_;
        grid.view.clamp();
        if (afterLayout) {
            const auto play = std::move(afterLayout);
            afterLayout = nullptr;
            play(*this);
        }
    }

    // The point of a beat on a pitch's row (its middle).
    juce::Point<float> at(double beat, int pitch) const
    {
        return {static_cast<float>((beat - grid.view.scrollBeat) * grid.view.pixelsPerBeat),
                static_cast<float>((topPitch_ - pitch) * grid.view.rowHeight + grid.view.rowHeight / 2.0)};
    }

    // The id of the note at a start and pitch.
    uint32_t idAt(double start, int pitch) const
    {
        for (const auto& e : model.data()->notes)
            if (e.note.start == start && e.note.pitch == pitch)
                return e.id;
        return 0;
    }

    qv::Clip bass;
    qv::Clip chords;
    std::vector<double> magnets; // the magnet targets, when the grid uses them
    // Runs once, when the grid first has its size.
    std::function<void(GridScene&)> afterLayout;
    qv::editor::EditModel model;
    qv::editor::UndoHistory history;
    qv::editor::NoteSelection selection;
    NoteGridView grid;

private:
    double visibleBeats_;
    int topPitch_;
};

// The melody of the first scene, in C major except one F#.
std::vector<NoteEvent> sceneNotes()
{
    return {
        // Velocity shades from 127 down to 10.
        gridNote(0.0, 0.5, 72, 127), gridNote(0.5, 0.5, 71, 96), gridNote(1.0, 0.5, 69, 64), gridNote(1.5, 0.5, 67, 32),
        gridNote(1.5, 0.25, 74, 10),
        // The edited note the links start from, and an out-of-scale note.
        withFlags(gridNote(2.0, 1.0, 64, 110), true, false), gridNote(3.0, 0.5, 66, 100),
        // Locked: with room for the padlock, and too short for it.
        withFlags(gridNote(3.5, 1.0, 67, 100), false, true), withFlags(gridNote(4.5, 0.125, 69, 100), false, true),
        // Muted and hidden.
        withFlags(gridNote(4.75, 0.5, 72, 100), false, false, true), withFlags(gridNote(5.25, 0.75, 71, 100), false, false,
                                                                               false, true),
        gridNote(5.25, 0.5, 62, 90), gridNote(4.0, 0.25, 57, 80),
    };
}

std::unique_ptr<GridScene> fullScene()
{
    auto scene = std::make_unique<GridScene>(sceneNotes(), 6.0, 8.0, 76);
    scene->selection.selectOnly(scene->idAt(2.0, 64));
    scene->grid.playhead = 3.3;
    scene->grid.dropRange = chordgesture::BeatRange{4.0, 5.0};
    return scene;
}

// The previews: small grids over the first four beats.
std::unique_ptr<GridScene> smallScene()
{
    return std::make_unique<GridScene>(
        std::vector<NoteEvent>{gridNote(0.0, 1.0, 67), gridNote(0.5, 0.5, 69), gridNote(1.0, 0.25, 72),
                               gridNote(1.25, 0.25, 72), gridNote(1.5, 0.5, 72), withFlags(gridNote(2.0, 1.0, 64), false, true),
                               gridNote(3.0, 1.0, 65)},
        4.0, 4.0, 74);
}

// A mouse event on the grid as the framework delivers it: at `position`,
// pressed at `down`.
juce::MouseEvent mouseAt(juce::Component& grid, juce::Point<float> position, juce::ModifierKeys mods,
                         juce::Point<float> down)
{
    const juce::Time now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &grid, &grid, now, down, now, 1, position != down);
}

// A press and one drag, without the release: the grid shows the gesture in progress.
void pressAndDrag(NoteGridView& grid, juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods = {})
{
    const juce::ModifierKeys held = mods.withFlags(juce::ModifierKeys::leftButtonModifier);
    grid.mouseDown(mouseAt(grid, from, held, from));
    grid.mouseDrag(mouseAt(grid, to, held, from));
}

// A press, a drag through each further point, no release: a tool gesture in progress.
void sweep(NoteGridView& grid, std::vector<juce::Point<float>> points, juce::ModifierKeys button)
{
    grid.mouseDown(mouseAt(grid, points.front(), button, points.front()));
    for (std::size_t i = 1; i < points.size(); ++i)
        grid.mouseDrag(mouseAt(grid, points[i], button, points.front()));
}

// Selects a note tool as the piano roll does.
void selectTool(NoteGridView& grid, GridTool tool)
{
    grid.toolMode = true;
    grid.toolGesture.tool = tool;
    grid.resetToolGesture();
    grid.updateToolCursor();
}

// A small grid on which a gesture is played once it has its size.
std::unique_ptr<GridScene> gestureScene(std::function<void(GridScene&)> play)
{
    auto scene = smallScene();
    scene->afterLayout = std::move(play);
    return scene;
}

} // namespace

QV_GALLERY_SCENE(noteGrid, "note_grid", 1220, 454)
{
    return fullScene();
}

QV_GALLERY_SCENE(noteGridPreviews, "note_grid_previews", 1260, 500)
{
    auto board = std::make_unique<qv::gallery::Board>();
    const int w = 600, h = 200;

    board->caption("move two notes onto a magnet target (sources dimmed); a chord insertion bar at beat 3.5", 20, 4,
                   600);
    auto move = smallScene();
    move->selection.set({move->idAt(0.0, 67), move->idAt(0.5, 69)});
    auto& p = move->grid.pointerGesture;
    p.kind = NoteGridView::PointerGesture::kMove;
    p.started = true;
    p.beatDelta = 2.0 + 100.0 / 960.0;
    p.pitchDelta = -2;
    p.snap = {2.0 + 100.0 / 960.0, SnapResult::kMagnet, 2.0 + 100.0 / 960.0};
    move->grid.dropRange = chordgesture::BeatRange{3.5, 3.5};
    board->add(std::move(move), {20, 24, w, h});

    board->caption("a marquee over three notes", 640, 4, 600);
    auto marquee = smallScene();
    marquee->selection.set({marquee->idAt(1.0, 72), marquee->idAt(1.25, 72), marquee->idAt(1.5, 72)});
    auto& m = marquee->grid.pointerGesture;
    m.kind = NoteGridView::PointerGesture::kMarquee;
    m.started = true;
    m.marqueeBeats = {0.9, 2.1};
    m.marqueePitches = {71, 73};
    board->add(std::move(marquee), {640, 24, w, h});

    board->caption("glue: the sweep's notes outlined, the run they join", 20, 264, 600);
    auto glue = smallScene();
    glue->grid.toolMode = true;
    auto& t = glue->grid.toolGesture;
    t.tool = GridTool::Glue;
    t.action = GridTool::Glue;
    t.kind = NoteGridView::ToolGesture::kBrush;
    t.touchedIds = {glue->idAt(1.0, 72), glue->idAt(1.25, 72), glue->idAt(1.5, 72)};
    t.glueRuns = {{t.touchedIds.front(), 1.0, 2.0, 72, 1, 3, t.touchedIds}};
    board->add(std::move(glue), {20, 284, w, h});

    board->caption("slice: a knife line across two notes and its cuts", 640, 264, 600);
    auto knife = smallScene();
    knife->grid.toolMode = true;
    auto& k = knife->grid.toolGesture;
    k.tool = GridTool::Slice;
    k.action = GridTool::Slice;
    k.kind = NoteGridView::ToolGesture::kKnife;
    k.knifeStart = {108.0, 70.0};
    k.knifeEnd = {118.0, 140.0};
    k.cuts = {{knife->idAt(0.5, 69), 0.75}, {knife->idAt(0.0, 67), 0.75}};
    board->add(std::move(knife), {640, 284, w, h});
    return board;
}

QV_GALLERY_SCENE(noteGridGestures, "note_grid_gestures", 1260, 500)
{
    auto board = std::make_unique<qv::gallery::Board>();
    const int w = 600, h = 200;

    board->caption("two selected notes moved 1.5 beats on and a tone up: dimmed in place, previews where they land",
                   20, 4, 600);
    board->add(gestureScene([](GridScene& s) {
                   s.selection.set({s.idAt(0.0, 67), s.idAt(0.5, 69)});
                   pressAndDrag(s.grid, s.at(0.25, 67), s.at(1.75, 69));
               }),
               {20, 24, w, h});

    board->caption("a marquee dragged over the three notes on C: they are selected as it grows", 640, 4, 600);
    board->add(gestureScene([](GridScene& s) { pressAndDrag(s.grid, s.at(0.9, 73), s.at(2.1, 71)); }),
               {640, 24, w, h});

    board->caption("Magnet on: the note from beat 3 dragged to about 2.09 snaps to a bass note's start at 2.1", 20, 264,
                   600);
    board->add(gestureScene([](GridScene& s) {
                   s.magnets = {0.0, 1.0, 2.0 + 100.0 / 960.0, 4.0, 5.0};
                   s.grid.tools.magnetBeats = &s.magnets;
                   pressAndDrag(s.grid, s.at(3.5, 65), s.at(2.59, 65));
               }),
               {20, 284, w, h});

    board->caption("Alt on the right edge of the first note (1 -> 1.5 beats): every selected length x 1.5", 640, 264,
                   600);
    board->add(gestureScene([](GridScene& s) {
                   s.selection.set({s.idAt(0.0, 67), s.idAt(0.5, 69), s.idAt(3.0, 65)});
                   pressAndDrag(s.grid, s.at(0.98, 67), s.at(1.5, 67), juce::ModifierKeys::altModifier);
               }),
               {640, 284, w, h});
    return board;
}

QV_GALLERY_SCENE(noteGridTools, "note_grid_tools", 1260, 760)
{
    auto board = std::make_unique<qv::gallery::Board>();
    const int w = 600, h = 200;
    const juce::ModifierKeys left = juce::ModifierKeys::leftButtonModifier;
    const juce::ModifierKeys right = juce::ModifierKeys::rightButtonModifier;
    const auto tool = [](GridTool t, std::function<void(GridScene&)> play) {
        return gestureScene([t, play = std::move(play)](GridScene& s) {
            selectTool(s.grid, t);
            play(s);
        });
    };

    board->caption("Draw: a stroke from F# at beat 2 up to B at beat 3, one sixteenth per cell, pitches in between",
                   20, 4, 600);
    board->add(tool(GridTool::Draw, [left](GridScene& s) { sweep(s.grid, {s.at(2.05, 66), s.at(2.9, 71)}, left); }),
               {20, 24, w, h});

    board->caption("Slice: a knife line down across the A and the G, cut bars where each snaps to the grid", 640, 4,
                   600);
    board->add(tool(GridTool::Slice, [left](GridScene& s) { sweep(s.grid, {s.at(0.62, 70), s.at(0.9, 66)}, left); }),
               {640, 24, w, h});

    board->caption("Glue: a sweep over the three C notes, outlined with the run they join", 20, 264, 600);
    board->add(tool(GridTool::Glue, [left](GridScene& s) { sweep(s.grid, {s.at(1.1, 72), s.at(1.9, 72)}, left); }),
               {20, 284, w, h});

    board->caption("Erase: a sweep over the A, the G and the F; the locked E beside it is passed over", 640, 264,
                   600);
    board->add(tool(GridTool::Erase,
                    [left](GridScene& s) {
                        sweep(s.grid, {s.at(0.75, 69), s.at(0.75, 67), s.at(2.5, 64), s.at(3.5, 65)}, left);
                    }),
               {640, 284, w, h});

    board->caption("Mute: a sweep starting on the G marks the notes it will mute", 20, 524, 600);
    board->add(tool(GridTool::Mute,
                    [left](GridScene& s) { sweep(s.grid, {s.at(0.25, 67), s.at(0.75, 69), s.at(1.2, 72)}, left); }),
               {20, 544, w, h});

    board->caption("Draw with the right button: erases the notes it sweeps (the G, the A, the first C)", 640, 524,
                   600);
    board->add(tool(GridTool::Draw,
                    [right](GridScene& s) { sweep(s.grid, {s.at(0.25, 67), s.at(0.75, 69), s.at(1.2, 72)}, right); }),
               {640, 544, w, h});
    return board;
}
