#pragma once
// Melody spice: a few short triplet figures in a melody written on the
// sixteenth grid, each leading into a note on a strong beat (a pickup from
// below or above, a turn, or a rising run). At most one or two figures per
// four bars, only where a chord sounds, no locked note is in the way and the
// other layers leave room: no onset of theirs almost on a figure note, and no
// more layers playing triplets on one beat than the limit allows.
// The number and order of the random draws below are part of what a seed
// produces. A call that places no figure returns the very clip it was given.

#include "plugin/ClipModel.h"
#include "theory/Scales.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace qv {
class Rng;
}

namespace qv::gen {

// Figure kinds.
inline constexpr uint8_t kSpicePickupBelow = 5;
inline constexpr uint8_t kSpicePickupAbove = 6;
inline constexpr uint8_t kSpiceTurn = 7;
inline constexpr uint8_t kSpiceRunUp = 8;

struct SpiceStep {
    double time = 0.0;   // beats
    double length = 0.0; // beats
    int32_t offset = 0;  // scale steps from the target note's pitch

    bool operator==(const SpiceStep&) const = default;
};

// One onset group of the Chords clip: [start, end) and its pitch classes.
struct ChordGroup {
    double start = 0.0;
    double end = 0.0;
    uint16_t tones = 0;

    bool operator==(const ChordGroup&) const = default;
};

// Melodies longer than this many beats get no spice.
inline constexpr double kMaxSpiceBeats = 4096.0;

// (most layers with triplets on one beat, most beats with melody triplets in four bars)
using SpiceLimits = std::pair<int32_t, int32_t>;

struct SpiceFigure {
    uint8_t layer = static_cast<uint8_t>(LayerId::Melody);
    uint8_t kind = kSpicePickupBelow;
    std::vector<SpiceStep> steps; // in time order
    double target = 0.0;          // the beat the figure leads into
    bool eligible = false;

    // No onset of another layer almost (not exactly) on a step, and no note of
    // the figure's own layer from the first step up to the target. Null clips
    // are skipped; muted and ghost notes do not count.
    bool isClear(const LayerClipRefs& clips) const;
    // The figure's own layer keeps within limits.second triplet beats in its
    // block of four bars, and no step's beat gets more than limits.first
    // layers playing triplets.
    bool fitsTripletLimits(const LayerClipRefs& clips, SpiceLimits limits, double beatsPerBar) const;

    bool operator==(const SpiceFigure&) const = default;
};

struct SpiceResult {
    Clip clip;
    int32_t figures = 0; // figures placed, each one counted even when a later one removed it
};

// (2, n): n from the energy and the rhythm archetype, within 1..8.
SpiceLimits spiceFigureLimits(double energy, int32_t archetype);

// Within 2 ticks of a sixteenth line.
bool isOnSixteenthGrid(double beat);

// One group per onset of the clip's unmuted notes (starts within 1e-6 of a
// group's start join it), each lasting to the next group's start, the last to
// defaultEnd.
std::vector<ChordGroup> chordOnsetGroups(const Clip& clip, double defaultEnd);

// Whether a chord sounds at t (wrapped over the groups' largest end); true
// without groups.
bool chordSoundsAt(const std::vector<ChordGroup>& groups, double t);

// A melody figure of the kind leading into target, eligible when the target
// lies on the sixteenth grid and a chord sounds there.
SpiceFigure makeSpiceFigure(uint8_t kind, double target, std::vector<SpiceStep> steps,
                            const std::vector<ChordGroup>& groups);

// Every figure of each kind leading into the whole beats of (start, end] that
// are bar lines, chord-group starts or the last beat, and clear of the clips.
// At most kMaxSpiceBeats beats are walked.
std::vector<SpiceFigure> enumerateSpiceFigures(const LayerClipRefs& clips, double start, double end,
                                               const std::vector<ChordGroup>& groups, double beatsPerBar);

// Distinct whole beats holding a note that starts in [a, b) on the triplet
// grid but not on the sixteenth grid.
int32_t tripletBeatCount(const Clip& clip, double a, double b);

// The figure quota of each block of four bars: one with chance 1.5 x amount,
// and above an amount of 0.7 a second with chance amount - 0.5.
std::vector<int32_t> drawSpiceQuotas(double amount, int32_t blocks, Rng& rng);

// The spice pass. `layers` holds the Bass, Chords and Arp clips that have
// notes (null otherwise) and null for the Melody; `chords` is the Chords clip.
SpiceResult applyMelodySpice(const Clip& melody, const Clip& chords, const LayerClipRefs& layers, int32_t key,
                             theory::ScaleId scale, double energy, int32_t archetype, double amount, uint64_t seed,
                             double beatsPerBar);

} // namespace qv::gen
