#pragma once
// The groove fit: reshapes a freshly generated layer around the anchor notes
// that a run keeps. The groove plan gives every fitted layer one relation to
// every anchor of another layer (double it, keep clear of it, answer it an
// octave away, on the next free sixteenth, or a sixteenth before or after);
// the feel is the anchors' common timing (swung off-beat eighths, a push off
// the grid, or triplets). Fitting one clip moves its grid notes by the feel,
// clears the windows, drops notes that collide or clash with an anchor and
// adds the planned answer notes; the layer's locked notes are merged back
// afterwards.
//
// Times are ticks at 960 per beat; the tick of a note is its start x 960
// rounded half away from zero.

#include "compose/AnchorSnapshot.h"
#include "compose/ComposeRecords.h"
#include "generators/LoopPlan.h"
#include "plugin/ClipModel.h"
#include "plugin/LayerId.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace qv::engine {

// The actions each fitted layer may take, bit GrooveAction per layer in LayerId order.
inline constexpr std::array<uint8_t, kNumLayers> kGrooveActionsAllowed{0x1B, 0x33, 0x3F, 0x3E};

// The relations layer `layer` could take to anchor `anchorIndex`, in action
// order; always holds KeepClear when the layer is not the anchor's own. Empty
// for the anchor's own layer or an index outside the list.
std::vector<GrooveRelation> grooveCandidates(const AnchorSnapshot& snapshot, int32_t anchorIndex, LayerId layer);

// One relation drawn from the candidates for every anchor and every fitted
// layer other than the anchor's own, by anchor, then layer.
GroovePlan analyseGroove(const AnchorSnapshot& snapshot, uint64_t seed, const std::array<bool, kNumLayers>& fitLayers);

// The timing feel of the anchors.
GrooveFeel grooveOffsets(const AnchorSnapshot& snapshot);

// A grid tick moved by the feel, never below 0.
int32_t grooveShift(int32_t tick, const GrooveFeel& feel);

// A window of ticks no new note of a layer may start strictly inside.
struct GrooveWindow {
    int32_t lo = 0;
    int32_t hi = 0;
    bool operator==(const GrooveWindow&) const = default;
};

// The note is not locked and starts strictly inside one of the windows.
bool inKeepClearWindow(const NoteEvent& note, std::span<const GrooveWindow> windows);
// The note is not locked and an anchor starts on its very tick that belongs
// to the layer or clashes with the note's pitch.
bool clashesWithAnchor(const NoteEvent& note, const AnchorSnapshot& snapshot, LayerId layer);

// The generated clip of one layer fitted around the anchors: the very clip
// given when there are no anchors or the clip is locked, else a new clip.
Clip applyGrooveFit(const Clip& clip, LayerId layer, const AnchorSnapshot& snapshot,
                    std::span<const GrooveRelation> plan, const GrooveFeel& feel, const gen::LoopPlan& loopPlan);

// The fitted clip with the kept clip's locked notes put back; a locked note
// takes its whole tick. The fitted clip itself when none is locked.
Clip mergeKeptNotes(const Clip& kept, const Clip& fitted);

} // namespace qv::engine
