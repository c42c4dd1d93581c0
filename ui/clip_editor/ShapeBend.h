#pragma once

// What the shape-bend panel's Apply computes, without drawing: the bend (or
// mod-wheel) points written onto each selected note, and the one undoable
// "Shape pitch bend" step that writes them. Standard C++ only.

#include "editing/BendEditOptions.h"
#include "editing/EditCommands.h"
#include "editing/EditModel.h"
#include "plugin/ClipModel.h"

#include <array>
#include <cstdint>
#include <vector>

namespace qv::ui {

// The amounts the panel offers, in semitones, in its list order.
inline constexpr std::array<double, 12> kShapeBendAmounts{-12.0, -7.0, -5.0, -3.0, -2.0, -1.0,
                                                          -0.5,  0.5,  1.0,  2.0,  5.0,  12.0};

// The offered amount nearest to `semitones`, the lower one on a tie.
double snapBendAmount(double semitones);

// Removes the bend points of one channel (clamped to 1..16) from
// start - 1e-9 to start + length + 1e-9.
void removeBendPointsInNote(std::vector<BendPoint>& bends, double start, double length, int32_t channel);

// Orders the points by channel, then time, keeping the order of equals.
void sortBendPointsByChannel(std::vector<BendPoint>& bends);

// The points of one note thinned for sending: per channel, a point with the
// value of the point before it goes, and so does a point less than 2 ms (at
// the tempo) after the one before it, except the channel's last point, which
// takes that one's place (or joins it when that one is the channel's first).
// The result is ordered by time.
std::vector<BendPoint> thinBendPoints(std::vector<BendPoint> bends, double tempo);

// The shape-bend step over the selected notes: the command and what the
// status line says about it.
struct ShapeBendEdit {
    // "Shape pitch bend": the channel assignment ("Assign bend channels") and
    // the lane replacement ("Shape pitch bend lane"); an empty command of that
    // name when no selected note is editable.
    editor::EditCommandPtr command;
    bool overRange = false;     // a bend was held to the bend range
    bool sharedChannel = false; // own channels: some notes had to share one
};

// Builds the bend (or, for a vibrato as mod wheel, controller 1) points of
// each editable selected note by the options, in place of the points the note
// had on its channel.
ShapeBendEdit shapeBendCommand(const editor::EditModel& model, const std::vector<uint32_t>& ids,
                               const editor::BendEditOptions& options);

} // namespace qv::ui
