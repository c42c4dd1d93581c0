// The velocity lane under the note grid of a two-bar Arp clip: plain notes
// with velocities from 127 down to 8, two selected notes, a muted, a hidden
// and a locked note, and the playhead; the same lane alone, taller and zoomed
// out to eight bars. Then gestures played with mouse events and caught before
// their release: a selected stem dragged up (every selected note follows,
// the first stops at 127) and a paint stroke across the notes.

#include "editing/EditModel.h"
#include "editing/NoteSelection.h"
#include "editing/UndoHistory.h"
#include "tools/gallery/Gallery.h"
#include "ui/clip_editor/NoteGridView.h"
#include "ui/clip_editor/VelocityLane.h"

#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace qv::ui;
using qv::NoteEvent;

NoteEvent laneNote(double start, double length, int pitch, int velocity)
{
    NoteEvent n;
    n.start = start;
    n.length = length;
    n.pitch = pitch;
    n.velocity = velocity;
    n.channel = 2;
    return n;
}

NoteEvent laneFlags(NoteEvent n, bool locked, bool muted, bool hidden)
{
    n.locked = locked;
    n.muted = muted;
    n.ghost = hidden;
    return n;
}

// An arp run over two bars: a falling velocity ramp, then the flagged notes.
std::vector<NoteEvent> laneSceneNotes()
{
    std::vector<NoteEvent> notes;
    const int pitches[8] = {60, 64, 67, 72, 67, 64, 60, 64};
    for (int i = 0; i < 8; ++i)
        notes.push_back(laneNote(i * 0.5, 0.4, pitches[i], 127 - i * 17));
    notes.push_back(laneNote(4.0, 0.4, 62, 96));                                   // selected
    notes.push_back(laneNote(4.5, 0.4, 65, 72));                                   // selected
    notes.push_back(laneFlags(laneNote(5.0, 0.4, 69, 110), false, true, false));   // muted
    notes.push_back(laneFlags(laneNote(5.5, 0.4, 65, 88), false, false, true));    // hidden
    notes.push_back(laneFlags(laneNote(6.0, 0.9, 62, 100), true, false, false));   // locked
    notes.push_back(laneFlags(laneNote(7.0, 0.4, 60, 64), false, true, false));    // muted
    notes.push_back(laneNote(7.5, 0.4, 72, 120));
    return notes;
}

// A lane on an edit state of its own, as the host and the piano roll set it
// up, with the note grid above it when `gridHeight` is above 0; both show
// `visibleBeats` over the width.
class VelocityLaneScene final : public juce::Component {
public:
    VelocityLaneScene(int gridHeight, double visibleBeats, double clipLength)
        : gridHeight_(gridHeight), visibleBeats_(visibleBeats)
    {
        qv::ClipData data;
        data.length = clipLength;
        data.notes = laneSceneNotes();
        model.setData(qv::editor::modelDataFromClip(qv::makeClip(std::move(data))));
        for (const auto& e : model.data()->notes)
            if (e.note.start == 4.0 || e.note.start == 4.5)
                selected.push_back(e.id);
        selection.set(selected);

        lane.model = &model;
        lane.history = &history;
        lane.selection = &selection;
        lane.playhead = 3.25;
        lane.view.contentBeats = clipLength;
        addAndMakeVisible(lane);
        if (gridHeight_ > 0) {
            grid.model = &model;
            grid.history = &history;
            grid.selection = &selection;
            grid.rows = qv::editor::buildPitchRows(qv::editor::FoldMode::Off, 0, {});
            grid.tools.openLayer = qv::LayerId::Arp;
            grid.playhead = 3.25;
            addAndMakeVisible(grid);
        }
    }

    void resized() override
    {
        auto area = getLocalBounds();
        if (gridHeight_ > 0)
            grid.setBounds(area.removeFromTop(gridHeight_));
        lane.setBounds(area);

        qv::editor::ViewTransform view;
        view.width = getWidth();
        view.height = gridHeight_ > 0 ? gridHeight_ : 100;
        view.contentBeats = lane.view.contentBeats;
        view.pixelsPerBeat = getWidth() / visibleBeats_;
        view.rowHeight = 8.0;
        view.scrollRow = 127.0 - 74.0;
        view.clamp();
        lane.view = view;
        grid.view = view;
        if (afterLayout) {
            const auto play = std::move(afterLayout);
            afterLayout = nullptr;
            play(*this);
        }
    }

    // The point in the lane of a beat at a velocity's height.
    juce::Point<float> at(double beat, int velocity) const
    {
        return {lane.xOfBeat(beat), lane.yOfVelocity(velocity)};
    }

    // Runs once, when the lane first has its size.
    std::function<void(VelocityLaneScene&)> afterLayout;
    std::vector<uint32_t> selected;
    qv::editor::EditModel model;
    qv::editor::UndoHistory history;
    qv::editor::NoteSelection selection;
    NoteGridView grid;
    VelocityLane lane;

private:
    int gridHeight_;
    double visibleBeats_;
};

// A press and drag through the points, left button, not released.
void laneDrag(VelocityLane& lane, std::vector<juce::Point<float>> points)
{
    const juce::ModifierKeys left = juce::ModifierKeys::leftButtonModifier;
    const auto event = [&](juce::Point<float> p) {
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), p, left,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                juce::MouseInputSource::defaultTiltY, &lane, &lane, juce::Time(), points.front(),
                                juce::Time(), 1, p != points.front());
    };
    lane.mouseDown(event(points.front()));
    for (std::size_t i = 1; i < points.size(); ++i)
        lane.mouseDrag(event(points[i]));
}

} // namespace

QV_GALLERY_SCENE(velocityLane, "velocity_lane", 840, 420)
{
    auto board = std::make_unique<qv::gallery::Board>();
    board->caption("under the grid, 42 px: a velocity ramp, two selected notes (beats 4, 4.5), muted (5, 7), hidden "
                   "(5.5) and locked (6) notes, playhead at 3.25",
                   20, 4, 800);
    board->add(std::make_unique<VelocityLaneScene>(150, 8.0, 8.0), {20, 24, 800, 192});
    board->caption("the lane alone, 90 px high, eight bars of which the clip fills two", 20, 228, 800);
    board->add(std::make_unique<VelocityLaneScene>(0, 32.0, 32.0), {20, 248, 800, 90});
    board->caption("the lane at 12 px: stems squeezed, heads kept inside", 20, 350, 800);
    board->add(std::make_unique<VelocityLaneScene>(0, 8.0, 8.0), {20, 370, 800, 12});
    return board;
}

QV_GALLERY_SCENE(velocityLaneGestures, "velocity_lane_gestures", 840, 250)
{
    auto board = std::make_unique<qv::gallery::Board>();
    auto stem = std::make_unique<VelocityLaneScene>(0, 8.0, 8.0);
    stem->afterLayout = [](VelocityLaneScene& s) {
        s.selection.set({s.selected.front(), s.selected.back(), 1});
        laneDrag(s.lane, {s.at(4.0, 96), s.at(4.0, 110), s.at(4.0, 120)});
    };
    board->caption("a selected stem (beat 4) dragged from 96 to 120: the selected notes at 0 and 4.5 rise by 24, the "
                   "one at 0 stops at 127",
                   20, 4, 800);
    board->add(std::move(stem), {20, 24, 800, 80});

    auto stroke = std::make_unique<VelocityLaneScene>(0, 8.0, 8.0);
    stroke->afterLayout = [](VelocityLaneScene& s) {
        laneDrag(s.lane, {s.at(0.8, 120), s.at(3.0, 80), s.at(7.8, 20)});
    };
    board->caption("a paint stroke from beat 0.8 at 120 through 3 at 80 to 7.8 at 20; the locked note at 6 keeps "
                   "its 100",
                   20, 124, 800);
    board->add(std::move(stroke), {20, 144, 800, 80});
    return board;
}
