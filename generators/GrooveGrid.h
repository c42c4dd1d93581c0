#pragma once
// The groove grid and the phrase plan: two guides derived once per compose
// from the loop plan, before any candidate is built.
//
// The grid spreads the plan's rhythm skeleton over the loop on a sixteenth
// grid: a metric weight per step of a bar, the steps where chords change and
// an onset mask per layer. The phrase plan divides the loop into sections led
// in turn by the Arp and the Melody (call and response), marks an approach
// tone into each chord, lists the scale degrees a loop may end on and fixes a
// register window per layer. A bar has S steps (the plan's steps per bar), a
// beat max(1, S / 4) steps, and the step of a time t in beats is t x 4.

#include "generators/LoopPlan.h"
#include "plugin/ClipModel.h"
#include "plugin/LayerId.h"

#include <array>
#include <cstdint>
#include <vector>

namespace qv::engine {

struct PhrasePlan;

// Which layers are on: one flag per layer in LayerId order, 1 for on.
using LayerPresence = std::array<uint8_t, kNumLayers>;

struct GrooveGrid {
    int32_t bars = 1;         // B, at least 1
    int32_t stepsPerBar = 16; // S, at least 4
    LayerPresence layerOn{};
    std::vector<double> stepWeights; // S entries: metric weight of each step of a bar
    // B x S entries per layer (index bar x S + step), 1 where the layer should
    // have an onset.
    std::array<std::vector<uint8_t>, kNumLayers> layerMasks;
    std::vector<uint8_t> chordChanges; // B x S entries, 1 where a plan chord begins

    int32_t totalSteps() const { return bars * stepsPerBar; }
    int32_t beatSteps() const { return stepsPerBar / 4 > 1 ? stepsPerBar / 4 : 1; }

    // Thins the Arp and Melody masks by the phrase sections (when both layers
    // are on), then sets the pickup before the loop restarts in the Bass and
    // Melody masks of the layers that are on.
    void applyPhrasePlan(const PhrasePlan& phrase);
};

struct PhraseSection {
    int32_t startStep = 0;
    int32_t endStep = 0; // exclusive
    uint8_t leader = layerIndex(LayerId::Melody); // 2 Arp or 3 Melody

    bool operator==(const PhraseSection&) const = default;
};

// A semitone step into the chord that begins at a step.
struct ApproachTone {
    int32_t step = 0;
    int32_t target = 0;   // root of the chord that begins there, 0..11 above the key root
    int32_t approach = 0; // a semitone below or above the target, 0..11 above the key root
    bool fromBelow = true;

    bool operator==(const ApproachTone&) const = default;
};

// Register windows: low and high pitch of each layer, in layer order.
inline constexpr int kWindowFields = 2 * kNumLayers;

struct PhrasePlan {
    gen::Motif motif;
    std::vector<PhraseSection> sections;
    std::vector<ApproachTone> approaches;
    int32_t turnaroundStep = 0; // the loop's last beat: max(0, B x S - one beat)
    int32_t totalSteps = 0;     // B x S
    std::vector<int32_t> openDegrees; // semitones above the key root
    std::array<int32_t, kWindowFields> windows{};
    bool arpNarrowed = false;
    int32_t windowOverlap = 0; // semitones the Arp and Melody windows share

    int32_t windowLow(LayerId layer) const { return windows[static_cast<size_t>(2 * layerIndex(layer))]; }
    int32_t windowHigh(LayerId layer) const { return windows[static_cast<size_t>(2 * layerIndex(layer) + 1)]; }
};

GrooveGrid buildGrooveGrid(const gen::LoopPlan& plan, const LayerPresence& layerOn);

PhrasePlan buildPhrasePlan(const gen::LoopPlan& plan, const GrooveGrid& grid);

// True when the interval above the key root, folded into 0..11, is an open degree.
bool isOpenDegree(const PhrasePlan& phrase, int32_t semitones);

// Moves the melody's last note by at most three semitones onto an open degree
// of the plan's scale, within the melody's range widened by two semitones.
// Returns the very same clip when the clip is locked or empty, the last note
// is locked or already open, or no candidate fits.
Clip endMelodyOnOpenDegree(const Clip& melody, const gen::LoopPlan& plan, const PhrasePlan& phrase);

} // namespace qv::engine
