#pragma once
// Plain records of the composition engine: the request of one Compose run,
// the novelty fingerprint of a composed loop, the anchor notes that a
// regeneration keeps, and the groove analysis of those anchors.

#include "plugin/LayerId.h"
#include "plugin/LayerParams.h"
#include "plugin/LoopLayers.h"

#include <array>
#include <cstdint>
#include <vector>

namespace qv::pool {
struct PoolIndex;
struct PoolEntry;
struct BankCombo;
} // namespace qv::pool

namespace qv::engine {

inline constexpr int32_t kMaxCandidates = 64;

struct ComposeRequest {
    int32_t candidates = 24;  // per round, used clamped to 1..kMaxCandidates
    uint32_t seed = 0;
    int64_t salt = 0;         // mixed into the seed when not 0
    bool keepKey = false;
    bool styleParams = false; // derive the layer parameters from style and energy
    double spice = 0.35;      // triplet spice when layerParams is null
    bool keepSongSwingEnergy = false;
    double noveltyThreshold = 0.8;
    const builder::LayerParams* layerParams = nullptr; // null: each generator's defaults
    std::array<bool, 3> letterCurveLocked{};           // form letters A, B, C
    std::array<bool, kNumLayers> keep{};               // use the clip in `layers` unchanged
    LoopLayers layers;
    std::array<bool, kNumLayers> off{};                // the Chords entry is ignored
    const pool::PoolIndex* pool = nullptr;             // null while the pool is not ready
    double bankShare = 1.0;
    bool renderBank = false;
    int32_t bankParam = 12;
    const std::vector<pool::BankCombo>* bankIdeas = nullptr; // set by the rhythm-bank query
    std::array<const pool::PoolEntry*, kNumLayers> pinned{};  // a pinned pool rhythm per layer
    int32_t threads = 0; // threads building a round's candidates: 0 up to four (one per core), 1 the caller's alone

    // `candidates` clamped to 1..kMaxCandidates.
    int32_t candidatesPerRound() const;
    // Whether candidate `index` takes a bank idea: with a pool and bank ideas,
    // for the first round(bankShare x 4) of every four indices.
    bool usesBankIdea(int32_t index) const;
    // The bank idea candidate `index` takes, bankIdeas[index mod count]; null
    // when it takes none.
    const pool::BankCombo* bankIdeaFor(int32_t index) const;
};

struct NoveltyFingerprint {
    std::array<uint64_t, kNumLayers> onsets{}; // sixteenth onsets folded onto 64 steps
    uint64_t contour = 0;                      // 2 bits per melody step: 0 down, 1 same, 2 up
    int32_t contourLength = 0;                 // 0..32 steps
    int32_t progression = -1;                  // progression template, -1 for none
    int32_t archetype = 0;                     // rhythm archetype 0..6
    uint64_t anchorHash = 0;                   // 0 without anchors
    int32_t keptMask = 0;                      // bit L per kept layer
    uint64_t anchorRelations = 0;

    bool operator==(const NoveltyFingerprint&) const = default;
};

// One note that regeneration keeps.
struct AnchorNote {
    uint8_t layer = 0;         // LayerId
    int32_t onsetTick = 0;     // nominal start, 960 ticks per beat
    int32_t pitch = 0;         // 0..127
    int32_t lengthTicks = 1;   // nominal length, at least 1
    int32_t velocity = 1;      // nominal velocity 1..127
    double weight = 0.0;       // 1.0 locked or in a locked clip, 0.5 only edited
    int32_t gridOffset = 0;    // onsetTick - gridTick
    int32_t gridTick = 0;
    uint8_t gridKind = 0;      // 0 sixteenth, 1 sixteenth triplet, 2 off grid, 3 more than 40 ticks off

    bool operator==(const AnchorNote&) const = default;
};

struct AnchorLayerStats {
    bool present = false;
    int32_t lowestPitch = 127;
    int32_t highestPitch = 0;
    int32_t count = 0;

    bool operator==(const AnchorLayerStats&) const = default;
};

// The anchor notes of a loop and what the fitting stages read from them.
struct AnchorSnapshot {
    int32_t bars = 0;
    int32_t stepsPerBar = 16;
    double lengthBeats = 0.0;
    std::vector<AnchorNote> notes; // by onset tick, then layer, then pitch; empty: no anchors
    std::vector<std::array<double, 12>> beatPitchWeights; // per beat, per pitch class
    std::vector<uint8_t> onsetMask;                       // per sixteenth step of the loop
    std::vector<int32_t> tripletTicks;
    std::vector<int32_t> offGridTicks;
    std::array<AnchorLayerStats, kNumLayers> layerStats{};
    std::array<int32_t, kNumLayers> countByLayer{};
    int32_t lockedCount = 0;
    int32_t editedCount = 0;
    double density = 0.0; // anchors per bar
    std::vector<int32_t> melodyIntervals;
    std::vector<int32_t> melodyGaps;
    uint64_t hash = 0;    // 0 without anchors

    bool operator==(const AnchorSnapshot&) const = default;
};

// The relation a fitted layer takes to one anchor note.
enum class GrooveAction : uint8_t {
    Unison = 0,       // a note with the anchor, at its pitch folded into the layer's range
    KeepClear = 1,    // no onset strictly within a sixteenth either side of the anchor
    OctaveAnswer = 2, // two to four sixteenths later, an octave away
    NextFreeStep = 3, // a chord tone on the first sixteenth after the anchor free of anchors
    StepBefore = 4,   // a chord tone a sixteenth before the anchor
    StepAfter = 5,    // a chord tone a sixteenth after the anchor
};
inline constexpr int kGrooveActionCount = 6;

// One entry of the groove plan: what one fitted layer does about one anchor.
struct GrooveRelation {
    int32_t anchorIndex = 0; // into the snapshot's anchor list
    uint8_t layer = 0;       // the fitted layer, LayerId
    GrooveAction action = GrooveAction::Unison;
    int32_t targetTick = 0;  // where the answer note goes; -1 for KeepClear
    int32_t octave = 0;      // +12 or -12 for OctaveAnswer
    int32_t windowLo = 0;    // KeepClear only: no new onset strictly between lo and hi
    int32_t windowHi = 0;

    bool operator==(const GrooveRelation&) const = default;
};

// One relation per anchor and fitted layer, by anchor, then layer.
using GroovePlan = std::vector<GrooveRelation>;

enum class GrooveFeelKind : uint8_t {
    None = 0,
    Push = 1,    // every grid note moves by the offset
    Swing = 2,   // only the off-beat eighths move
    Triplet = 3, // triplet placement seen; nothing moves
};

// The timing feel of the anchors.
struct GrooveFeel {
    GrooveFeelKind kind = GrooveFeelKind::None;
    int32_t offset = 0; // ticks added to a moved note; 0 for None and Triplet

    bool operator==(const GrooveFeel&) const = default;
};

} // namespace qv::engine
