#pragma once

// Values of the chord drag-and-drop onto the chord row.

namespace qv::ui::chordgesture {

// Where a chord drop would land, in beats; equal ends mark an insertion point.
struct BeatRange {
    double startBeat = 0.0;
    double endBeat = 0.0;
};

} // namespace qv::ui::chordgesture
