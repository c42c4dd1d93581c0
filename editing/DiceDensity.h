#pragma once
// Two roads of the piano roll's dice besides the roll:
// - the density road: one seeded pass over the selected notes that gives them
//   new pitches and timing and, by a density amount in -1..1, splits long
//   notes into two or removes notes on weak positions;
// - the region road: the notes of a beat region replaced by those of a freshly
//   generated version of the whole layer, minus the ones that would clash with
//   the other layers.
// Both return a command for the undo history and never change the model.

#include "editing/EditModel.h"
#include "editing/NoteEditCommands.h"
#include "generators/MelodyRetune.h"
#include "plugin/ClipModel.h"
#include "plugin/LayerId.h"
#include "theory/Scales.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qv::engine {

// The timing choice of a dice press.
enum class DiceTiming : uint8_t {
    SameTiming = 0, // timing kept
    Straight = 1,   // starts and lengths on the sixteenth grid
    Triplet = 2,    // starts and lengths on the third-of-a-beat grid
    Swing = 3,      // sixteenth starts swung, lengths kept
    Mixed = 4,      // per beat, at random, the straight or the triplet grid
};

inline constexpr int kDiceTimingCount = 5;
// The clip editor's labels, in value order.
inline constexpr std::array<std::string_view, kDiceTimingCount> kDiceTimingLabels{
    "Same timing", "Straight", "Triplet", "Swing", "Mixed"};

// The settings of one dice press.
struct DiceSettings {
    DiceTiming timing = DiceTiming::SameTiming;
    double density = 0.0; // -1..1: below 0 fewer notes, above 0 more
    bool keepRhythm = false; // starts, lengths and note count kept
    bool keepPitch = false;
    int32_t key = 0; // key root pitch class
    theory::ScaleId scale = theory::kScaleIonian;
    std::vector<gen::ChordSpan> chordSpans; // chords of the loop
    double beatsPerBar = 4.0;               // 0 or less counts as 4
    uint64_t seed = 1;                      // the dice seed of this press
    double swingPercent = 60.0;
};

// The density road: new pitches and timing for the regenerable notes among
// ids, notes split or removed by the density. A "Regenerate selection"
// command; empty when no selected note may be regenerated.
editor::DeltaCommandPtr regenerateSelection(const editor::EditModel& model, const std::vector<uint32_t>& ids,
                                            const DiceSettings& settings);

// The notes, in order, that clash (a semitone, major seventh or minor ninth
// while sounding together) with no audible, visible note of the other layers.
std::vector<NoteEvent> dropClashingNotes(const std::vector<NoteEvent>& notes, LayerId layer,
                                         const LayerClips& clips);

// The changes that replace the notes starting in from <= start < to (cut to
// the clip) by the new notes starting there: locked and muted notes stay and
// block new notes of their pitch and channel that would overlap them, an old
// generated note that a new note equals exactly stays with its id, every
// other old note goes. Creations first, then deletions in model order. None
// in a locked clip or for an empty or undefined region.
std::vector<editor::NoteChange> regionNoteChanges(const editor::EditModel& model,
                                                  const std::vector<NoteEvent>& newNotes, double from, double to);

// Those changes as a "Regenerate region" command.
editor::DeltaCommandPtr makeRegenerateRegionCommand(const editor::EditModel& model,
                                                    const std::vector<NoteEvent>& newNotes, double from, double to);

} // namespace qv::engine
