#pragma once
// Tweaks of a layer's existing notes: level, dynamics, gate, nudge and
// transpose, written into the notes. A knob move applies the difference
// between the tweak before and after the move, so turning a knob back undoes
// it (up to values that a clamp stopped: those stay where the clamp put them).
// Also the energy-and-swing shift that re-accents and re-swings the notes of
// all layers, and the removal of the offsets that humanize and strum store in
// a note.
//
// Every operation is pure and returns the very same clip when the clip is
// locked, has no notes or comes out unchanged. Locked notes are never touched.

#include "plugin/ClipModel.h"
#include "plugin/LayerId.h"
#include "plugin/LayerTweak.h"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace qv {
struct SongSettings;
}
namespace qv::builder {
struct LayerParams;
}

namespace qv::editor {

// Beats rounded half away from zero to whole ticks, as a 64-bit value (held
// inside +-2^62 so that far-off positions cannot overflow).
int64_t tweakTick(double beats);

// Onset tick -> beats to the next onset (the clip end after the last one),
// at least 1/960.
using TickLengthMap = std::map<int64_t, double>;
TickLengthMap tickLengthMap(const std::vector<NoteEvent>& notes, double clipLength);

// What a move from one tweak to another does to each note.
struct TweakChange {
    bool level = false;
    bool dynamics = false;
    bool gate = false;
    bool nudge = false;
    bool transpose = false;
    int32_t levelDelta = 0;
    double dynRatio = 1.0;
    double gateRatio = 1.0;
    double nudgeBeats = 0.0;
    int32_t transposeDelta = 0;

    bool any() const { return level || dynamics || gate || nudge || transpose; }
};

// The change between two tweaks (both sanitised first). Strum and humanize
// play no part here.
TweakChange tweakChange(const LayerTweak& oldTweak, const LayerTweak& newTweak);

// Applies a change to one unlocked note: velocity around the layer's mean
// velocity, gate (limited by `gaps` when lengthening), nudge (wrapped into the
// clip), transpose. `gaps` is read only when the gate changes.
void transformTweakedNotes(NoteEvent& note, const TweakChange& change, double meanVelocity,
                           const TickLengthMap& gaps, double clipLength);

// The clip with the difference between two tweaks applied.
Clip applyTweak(const Clip& clip, const LayerTweak& oldTweak, const LayerTweak& newTweak);

using OptionalLayerClips = std::array<OptionalClip, kNumLayers>;
using LayerFlags = std::array<bool, kNumLayers>;

// The swing step (beats) at which a layer's existing notes are re-swung; 0
// when the layer keeps its own swing.
double reswingStep(LayerId layer, const builder::LayerParams& params, bool poolReady);

// The four layer clips re-accented for a new energy and re-swung for a new
// swing. Layers marked in `skip` and layers without a clip stay as they are.
OptionalLayerClips shiftEnergyAndSwing(const OptionalLayerClips& clips, const SongSettings& settings,
                                       const builder::LayerParams& layerParams, bool poolReady,
                                       double newEnergy, double newSwing, const LayerFlags& skip);

// One clip of shiftEnergyAndSwing: notes, bends and controllers moved from the
// old swing to the new one on the given step, velocities raised by the shift.
Clip reswingClip(const Clip& clip, double step, double oldSwing, double newSwing,
                 double velocityShift);

// The note at its nominal start, length and velocity with its four offsets 0.
NoteEvent clearHumanizeOffsets(const NoteEvent& note);

// Same size and every pair equal in start, length, velocity and the four
// offsets (times compared exactly).
bool notesEqual(const std::vector<NoteEvent>& a, const std::vector<NoteEvent>& b);

} // namespace qv::editor
