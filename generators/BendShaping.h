#pragma once
// The music logic behind drawn pitch-bend gestures: semitones to 14-bit bend
// values, one bend curve sampled into bend points, and MPE member channels
// for notes that bend on their own. All pure; the caller builds the clip.

#include "plugin/ClipModel.h"

#include <cstdint>
#include <vector>

namespace qv::editor {

// Bend shape codes; any other code is linear.
enum : uint8_t {
    kBendLinear = 0,
    kBendEaseIn = 1,      // square
    kBendEaseOut = 2,
    kBendSteepEaseIn = 3, // fourth power
    kBendSmoothstep = 4,
    kBendStepped = 5,
};

struct MpeAssignment {
    std::vector<NoteEvent> notes;
    int32_t sharedCount = 0; // notes that had to share a channel with a note still sounding
};

// The 14-bit value (centre 8192) of a bend of `semitones` in a bend range of
// `range` semitones (at least 0.01). A bend beyond the range is held at it and
// sets `overflow`; nothing here ever clears the flag, so a caller can collect
// it over many calls.
int32_t bendValueForSemitones(double semitones, double range, bool& overflow);

// Appends the points of one bend from startBeat to endBeat going from
// startSemitones to endSemitones along the shape: `steps` equal steps for the
// stepped shape, otherwise one segment per 10 ms at the tempo (1..256).
void appendBendCurve(std::vector<BendPoint>& bends, double startBeat, double endBeat,
                     double startSemitones, double endSemitones, uint8_t shape, int32_t steps,
                     double tempo, double range, int32_t channel, bool& overflow);

// Gives every selected note (all when the selection is empty) a member
// channel of its own where one is free: notes are taken by start, then pitch;
// a channel stays busy until its note's end plus releaseBeats. Returns the
// notes in their given order.
MpeAssignment assignMpeChannels(const std::vector<NoteEvent>& notes,
                                const std::vector<int32_t>& memberChannels,
                                const std::vector<bool>& selection, double releaseBeats);

} // namespace qv::editor
