// The bend and controller lane under an eight-beat clip, at the piano roll's
// lane height and taller: a pitch-bend curve (a scoop, a vibrato and a dive)
// with its handles and the playhead, the same zoomed out without handles, and
// a CC 74 sweep with a selection band. Then the gestures in progress: an
// erase band, a ramp line, a freehand stroke and a point being moved.

#include "editing/EditModel.h"
#include "editing/UndoHistory.h"
#include "tools/gallery/Gallery.h"
#include "ui/clip_editor/BendCcLane.h"

#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

using namespace qv::ui;

// The clip length, the view's content beats and the pixels-per-beat divisor all come from this one
// value, so each lane spans exactly the clip across its width. For example, at 860 px that is
// 107.5 px per beat.
constexpr double kLaneSceneBeats = 8.0;

// A scoop up to the centre, a vibrato over beats 2..4 and a dive from beat 5.
std::vector<qv::BendPoint> sceneBends(int32_t channel)
{
    // Three points rise from 4096 at beat 0 through 6500 at 0.25 to 8192 at 0.5. Every point
    // carries the given channel.
    std::vector<qv::BendPoint> out = {{0.0, 4096, channel}, {0.25, 6500, channel}, {0.5, 8192, channel}};
    // Adds 33 points, one every 1/16 beat from beat 2.0 (i = 0) to 4.0 (i = 32), at 8192 plus up
    // to ±1400. For example, i = 2 is beat 2.125 with sin(1.570796) ≈ 1, giving 9592.
    for (int i = 0; i <= 32; ++i)
        out.push_back({2.0 + i / 16.0, 8192 + static_cast<int32_t>(std::lround(1400.0 * std::sin(i * 0.785398))),
                       channel});
    // The dive holds 8192 at beat 5, drops through 2000 at 5.5 to 0 at 6, and returns to 8192 at
    // 7.
    out.push_back({5.0, 8192, channel});
    out.push_back({5.5, 2000, channel});
    out.push_back({6.0, 0, channel});
    out.push_back({7.0, 8192, channel});
    return out;
}

// A filter sweep on controller 74 and a few points of controller 1 (not shown).
std::vector<qv::CcPoint> sceneCcs(int32_t channel)
{
    std::vector<qv::CcPoint> out;
    // Adds 25 controller 74 points, one every quarter beat from 0 to 6, rising from 20 to 120. For
    // example, i = 12 is beat 3 with value 70. The point added after them drops back to 40 at 6.5.
    for (int i = 0; i <= 24; ++i)
        out.push_back({i * 0.25, 74, static_cast<int32_t>(std::lround(20.0 + 100.0 * i / 24.0)), channel});
    out.push_back({6.5, 74, 40, channel});
    out.push_back({1.0, 1, 100, channel});
    out.push_back({3.0, 1, 10, channel});
    return out;
}

// A lane on an edit state of its own, as the host and the piano roll set it
// up; `setUp` runs once the lane has its size.
class LaneScene final : public juce::Component {
public:
    // The lane keeps raw pointers to model_ and history_. Both are declared before lane_, so they
    // are built before it and destroyed after it.
    LaneScene(qv::LayerId layer, std::function<void(BendCcLane&)> setUp) : setUp_(std::move(setUp))
    {
        qv::ClipData clip;
        clip.length = kLaneSceneBeats;
        clip.bends = sceneBends(2);
        clip.ccs = sceneCcs(2);
        model_.setData(qv::editor::modelDataFromClip(qv::makeClip(std::move(clip))));
        lane_.model = &model_;
        lane_.history = &history_;
        lane_.layer = static_cast<int64_t>(layer);
        // Kept equal to the channel passed to sceneBends and sceneCcs, so the lane and its points
        // agree.
        lane_.channel = 2;
        lane_.view.contentBeats = kLaneSceneBeats;
        addAndMakeVisible(lane_);
    }

    // The view's width and pixels per beat follow the component's width on every resize.
    void resized() override
    {
        lane_.setBounds(getLocalBounds());
        lane_.view.width = getWidth();
        lane_.view.pixelsPerBeat = getWidth() / kLaneSceneBeats;
        // std::exchange empties setUp_ before calling the old function, so setUp runs once, on the
        // first resize. Gestures built from pixels therefore see the final size. Board::add's
        // setBounds provides that first resize.
        if (setUp_)
            std::exchange(setUp_, nullptr)(lane_);
    }

private:
    qv::editor::EditModel model_;
    qv::editor::UndoHistory history_;
    BendCcLane lane_;
    std::function<void(BendCcLane&)> setUp_;
};

// Switches the lane from pitch bend to controller 74.
void showCc74(BendCcLane& lane)
{
    lane.controllerMode = true;
    lane.controller = 74;
}

} // namespace

QV_GALLERY_SCENE(bendCcLane, "bend_cc_lane", 900, 420)
{
    auto board = std::make_unique<qv::gallery::Board>();
    board->caption("Pitch bend on a Melody clip at the lane's height: curve, handles, playhead at beat 4.5", 20, 4, 860);
    board->add(std::make_unique<LaneScene>(qv::LayerId::Melody, [](BendCcLane& lane) { lane.playhead = 4.5; }),
               {20, 22, 860, 36});
    board->caption("The same, taller", 20, 66, 860);
    board->add(std::make_unique<LaneScene>(qv::LayerId::Melody, [](BendCcLane& lane) { lane.playhead = 4.5; }),
               {20, 84, 860, 90});
    board->caption("Draw step narrower than 3 px (1/64 beat): no handles", 20, 182, 860);
    // At 860 px, one beat is 107.5 px, so a 1/64-beat step is about 1.68 px, below the 3 px the
    // caption names.
    board->add(std::make_unique<LaneScene>(qv::LayerId::Bass, [](BendCcLane& lane) { lane.drawStep = 1.0 / 64.0; }),
               {20, 200, 860, 60});
    board->caption("CC 74 on an Arp clip with a selection over beats 2 to 4", 20, 268, 860);
    board->add(std::make_unique<LaneScene>(qv::LayerId::Arp,
                                           [](BendCcLane& lane) {
                                               showCc74(lane);
                                               lane.selection = {2.0, 4.0, true};
                                           }),
               {20, 286, 860, 36});
    // Uncaptioned: the same CC 74 selection at 80 px tall.
    board->add(std::make_unique<LaneScene>(qv::LayerId::Arp,
                                           [](BendCcLane& lane) {
                                               showCc74(lane);
                                               lane.selection = {2.0, 4.0, true};
                                           }),
               {20, 330, 860, 80});
    return board;
}

QV_GALLERY_SCENE(bendCcLaneGestures, "bend_cc_lane_gestures", 900, 420)
{
    auto board = std::make_unique<qv::gallery::Board>();
    board->caption("Right-drag erase in progress over beats 1.5 to 3.25", 20, 4, 860);
    board->add(std::make_unique<LaneScene>(qv::LayerId::Melody,
                                           [](BendCcLane& lane) {
                                               lane.gesture = BendCcLane::Gesture::Erase;
                                               lane.eraseStart = 1.5;
                                               lane.eraseEnd = 3.25;
                                           }),
               {20, 22, 860, 80});
    board->caption("Shift ramp in progress on CC 74, from beat 6 low to beat 7.5 high", 20, 110, 860);
    board->add(std::make_unique<LaneScene>(qv::LayerId::Arp,
                                           [](BendCcLane& lane) {
                                               showCc74(lane);
                                               lane.gesture = BendCcLane::Gesture::Ramp;
                                               // Ramp ends are given as beat and value: 10 at beat
                                               // 6.0, rising to 120 at beat 7.5.
                                               lane.rampStart = {6.0, 10};
                                               lane.rampEnd = {7.5, 120};
                                           }),
               {20, 128, 860, 80});
    board->caption("Freehand stroke in progress from beat 5.25 to 6.75, in the stroke colour (the layer colour blended toward violet)", 20, 216, 860);
    board->add(std::make_unique<LaneScene>(qv::LayerId::Melody,
                                           [](BendCcLane& lane) {
                                               // setUp runs after sizing, so h is 80 and ppb is
                                               // 107.5. Points are passed in pixels: for example,
                                               // beat 5.25 becomes x ≈ 564.4 and 0.2 of the height
                                               // becomes y = 16.
                                               const float h = static_cast<float>(lane.getHeight());
                                               const double ppb = lane.view.pixelsPerBeat;
                                               lane.gesture = BendCcLane::Gesture::Draw;
                                               lane.addDrawnPoint(5.25 * ppb, h * 0.2, h);
                                               lane.addDrawnPoint(6.0 * ppb, h * 0.7, h);
                                               lane.addDrawnPoint(6.75 * ppb, h * 0.35, h);
                                           }),
               {20, 234, 860, 80});
    board->caption("The point at beat 7 being moved to beat 7.5, high", 20, 322, 860);
    board->add(std::make_unique<LaneScene>(qv::LayerId::Bass,
                                           [](BendCcLane& lane) {
                                               // Moves the existing point at beat 7 (value 8192) to
                                               // beat 7.5 at 14000. moved marks the drag as having
                                               // left its start.
                                               lane.gesture = BendCcLane::Gesture::MovePoint;
                                               lane.moveFrom = 7.0;
                                               lane.moveTo = {7.5, 14000};
                                               lane.moved = true;
                                           }),
               {20, 340, 860, 70});
    return board;
}
