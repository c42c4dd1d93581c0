#pragma once
// One candidate of the piano roll's dice ("Regenerate selection"): the
// selected notes remade with new pitches, new timing or both, and the verdict
// on it (valid, good, a 0..100 score with a bonus for well-placed triplets).
// The roll makes many candidates, each from its own freshly seeded generator,
// and keeps one of the best. Pure functions over value records: equal inputs
// and generator state give equal candidates and verdicts.
//
// Also here: the note-list hash that tells candidates apart, and the small
// chord-span and clash helpers the dice's other roads share.

#include "compose/ComposeRecords.h"
#include "generators/MelodyRetune.h"
#include "plugin/ClipModel.h"
#include "plugin/LayerId.h"
#include "plugin/Rng.h"
#include "theory/Scales.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace qv::engine {

// Timing of the candidates.
enum class RollTiming : uint8_t {
    Keep = 0,       // timing unchanged
    Straight = 1,   // straight sixteenths
    Swing = 2,      // swung sixteenths
    TripletMix = 3, // straight sixteenths, some weak notes moved onto the triplet grid
};

struct DiceOptions {
    RollTiming mode = RollTiming::Keep;
    bool keepPitch = false;
    int32_t key = 0; // key root pitch class
    theory::ScaleId scale = theory::kScaleIonian;
    std::vector<gen::ChordSpan> chordSpans; // chords of the loop
    double beatsPerBar = 4.0;               // 0 or less counts as 4
    double swingPercent = 60.0;             // for Swing
    int32_t candidatesPerPass = 16;
    // Triplet notes a four-bar window may hold; TripletMix moves half of it (at least 1).
    int32_t tripletBudget = 4;
    // Optional judges of a layer's whole note list: acceptance, and a 0..100 score.
    std::function<bool(const std::vector<NoteEvent>&)> accept;
    std::function<double(const std::vector<NoteEvent>&)> score;
};

// The working context of one roll attempt.
struct RollContext {
    LayerId layer = LayerId::Bass; // the open layer
    const DiceOptions* options = nullptr; // null: default options
    const AnchorSnapshot* anchor = nullptr; // may be absent
    double clipLength = 0.0;
    std::vector<NoteEvent> kept;    // the clip's notes not being replaced, clip order
    std::vector<NoteEvent> others;  // audible, visible notes of the other layers
    std::vector<NoteEvent> targets; // the notes being replaced, by start, then pitch
    std::vector<uint64_t> targetIndices; // clip index of each target
    int32_t lowPitch = 0;   // lowest target pitch - 3, at least 0
    int32_t highPitch = 127; // highest target pitch + 3, at most 127
    bool hasPrev = false;   // a kept note starts before the first target
    bool hasNext = false;   // a kept note starts after the last target
    int32_t prevPitch = 0;  // the latest such earlier kept note
    int32_t nextPitch = 0;  // the earliest such later kept note
};

struct CandidateVerdict {
    bool valid = false;
    bool good = false;
    double score = 0.0;
    bool tripletFit = false; // places triplet notes, all of them well
    bool operator==(const CandidateVerdict&) const = default;
};

// FNV-1a over each note's start tick, pitch and length tick; velocity,
// channel and flags do not count. The empty list gives the offset value.
uint64_t hashNotes(const std::vector<NoteEvent>& notes);

// A changed copy of the context's targets, every note flagged generated.
// Draws from rng.
std::vector<NoteEvent> makeCandidate(const RollContext& context, Rng& rng);

// The verdict on a candidate made from the context; calls the options' hooks
// when they are set.
CandidateVerdict judgeCandidate(const std::vector<NoteEvent>& candidate, const RollContext& context);

// The first span holding t (start - 1e-9 <= t < end - 1e-9), or null.
const gen::ChordSpan* chordSpanAt(const std::vector<gen::ChordSpan>& spans, double t);

// The pitch in max(low, 0)..min(high, 127) whose pitch class is in the span's
// set and which lies nearest to pitch; a tie goes down when direction < 0,
// else up. -1 when there is none.
int32_t nearestChordTone(const gen::ChordSpan& span, int32_t pitch, int32_t low, int32_t high, int32_t direction);

// Two notes sound together: each starts before the other's end (less 1e-9).
bool notesOverlap(const NoteEvent& a, const NoteEvent& b);
// A semitone, a major seventh or a minor ninth apart (1, 11 or 13 semitones).
bool isSemitoneClash(int32_t pitchA, int32_t pitchB);

} // namespace qv::engine
