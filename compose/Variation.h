#pragma once
// Variation: changes a small share of the notes of the current loop. Single
// notes get a ghost note, are dropped, moved by a sixteenth, split, moved by
// an octave or a scale step, or change velocity, each change drawn per layer
// from a fixed menu. Several seeded attempts are made; an attempt counts only
// when it leaves every varied layer some notes, its share of changed notes
// lies in the strength's band and its loop score does not drop by more than
// the allowed amount, and the best-scoring such attempt is kept (the earlier
// one on equal scores).

#include "generators/LoopPlan.h"
#include "generators/LoopScore.h"
#include "plugin/ClipModel.h"
#include "plugin/LayerId.h"
#include "plugin/LoopLayers.h"
#include "plugin/SongSettings.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {
class Rng;
}

namespace qv::builder {
struct LayerParams;
}

namespace qv::engine {

inline constexpr int32_t kMaxVariationAttempts = 32;

struct VariationOptions {
    bool stronger = false; // use the strong band
    uint32_t seed = 0;     // a fresh seed per press
    std::array<bool, kNumLayers> keep{}; // layers that must not change
    int32_t onlyLayer = -1;              // -1: every layer may change, else only this one
    int32_t attempts = 8;                // used clamped to 1..kMaxVariationAttempts
    double maxScoreDrop = 8.0;           // largest loss of loop score total allowed; NaN reads as 8
    const builder::LayerParams* layerParams = nullptr; // for the melody shape re-tune; may be null
    std::array<bool, 3> letterCurveLocked{};           // letter curves A, B, C handed to the re-tune
    std::string letters;                 // form letters for the re-tune; empty: from the melody parameters
    std::array<bool, kNumLayers> off{};  // layers switched off for this run
};

struct VariationResult {
    LoopLayers layers;     // the varied loop; the caller's layers when nothing was accepted
    LoopScore scoreBefore;
    LoopScore scoreAfter;  // scoreBefore when nothing was accepted
    double share = 0.0;    // changed notes / notes of the varied layers
    bool varied = false;
    int32_t attempt = -1;  // index of the accepted attempt
};

// The share of notes an attempt aims to change (drawn uniformly in
// changeLow..changeHigh) and the share of changed notes it may end with.
struct VariationBand {
    double changeLow;
    double changeHigh;
    double acceptLow;
    double acceptHigh;
};
inline constexpr VariationBand kVariationNormal{0.03, 0.06, 0.01, 0.10};
inline constexpr VariationBand kVariationStronger{0.10, 0.15, 0.04, 0.25};

VariationResult varyLoop(const LoopLayers& layers, const gen::LoopPlan& plan, const SongSettings& settings,
                         const VariationOptions& options);

// One random change to one note of a layer's notes (a loop of loopBeats
// beats); locked notes, a note at the loop start and notes starting in the
// last beat are never picked. True when a note changed, was added or removed.
bool mutateNote(LayerId layer, std::vector<NoteEvent>& notes, double loopBeats, const gen::LoopPlan& plan, Rng& rng);

// Whether a note other than notes[skip] (skip -1: none) overlaps
// start .. start + length, with a tolerance of 1e-6 beat at both ends.
bool overlapsOtherNote(const std::vector<NoteEvent>& notes, double start, double length, int32_t skip);

// The changed notes between two note lists of one layer (each ordered by
// start): ceil(u / 2), u counting the notes of either list with no identical
// note in the other (start and length within 1e-6, equal pitch and velocity).
int32_t countChangedNotes(const std::vector<NoteEvent>& before, const std::vector<NoteEvent>& after);

} // namespace qv::engine
