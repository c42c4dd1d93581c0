#pragma once
// The Arp layer generator. For every chord occurrence it builds a pool of
// notes (the chord's tones folded into the register, or the notes the Chords
// clip really plays there), spreads it over octaves and orders it by the arp
// direction. It then walks a step grid (the rate, swung when straight eighths,
// sixteenths or thirty-seconds), restarting the order per chord, per bar or
// never, and plays one pool note per step with per-step probability, skips,
// ratchets, ties, accents, passing notes, octave jumps and a floor set by the
// Bass clip. A step pattern or a pinned pool rhythm can shape the walk.
//
// A pure function of the settings and parameters. The walk draws from the
// layer's generator in a fixed order (three 64-bit values per step, then the
// velocity jitter, then a random index), the octave jumps from an 'OJUM'
// stream of their own, the automatic flavour from its own stream; the number
// and order of the draws are part of what a seed produces.

#include "plugin/ArpParams.h"
#include "plugin/ClipModel.h"
#include "plugin/LayerParams.h"
#include "plugin/SongSettings.h"

#include <array>
#include <cstdint>
#include <vector>

namespace qv::gen {

// One row of the arp flavour table: what an unset direction, rate, octave
// span or gate takes.
struct ArpFlavourPreset {
    uint8_t id;
    ArpDirection direction;
    ArpRate rate;
    int32_t octaves;
    double gatePct;
};

// Indexed by the flavour (drawFlavour).
extern const std::array<ArpFlavourPreset, 12> kArpFlavours;

// One chord occurrence of the walk.
struct ArpSlot {
    double start = 0.0; // beats
    double end = 0.0;
    int32_t root = 0;                  // absolute pitch class
    theory::ChordType type = theory::kChordMajor;
    std::vector<int32_t> pitchClasses; // the chord's (or the played notes') pitch classes
    std::vector<int32_t> pool;         // MIDI notes
    std::vector<int32_t> order;        // indices into the pool
};

// A note before the final clean-up.
struct ArpNote {
    double start = 0.0; // beats
    double end = 0.0;
    int32_t pitch = 0;
    int32_t velocity = 0;
};

struct ArpGenResult {
    Clip clip;
    uint8_t direction = 0; // the ArpDirection used
    ArpRate rate;          // the rate used
    int32_t octaves = 1;   // the octave span used
};

// The generator.
ArpGenResult generateArp(const SongSettings& settings, const ArpGenParams& params);

// The project's arp parameters (defaults when there are none) for a loop of
// loopBars, with the loop's new Chords and Bass clips attached.
ArpGenParams makeArpGenParams(const builder::LayerParams* layerParams, int32_t loopBars, Clip chords, Clip bass);

// The order in which a pool of `count` notes (low to high) is played, as pool
// indices: Up and As played ascend, Down descends, Up/Down and Down/Up turn
// without repeating the ends, Converge goes outside in (Diverge is its
// reverse), Thumb alternates the lowest with each other note, Pinky the
// highest. Random and Random (no repeat) give an empty order (the walk draws
// its indices); Pattern and unknown codes play as Up.
std::vector<int32_t> arpOrder(uint8_t direction, int32_t count);

// The pool of the notes inside lo..hi: the notes are moved up by octaves
// while the lowest is below lo, then down while the highest is above hi and
// the lowest stays at or above lo (at most 12 moves each way), optionally
// sorted, then repeated for each of `octaves` octaves, keeping what lies
// inside hi and 0..127 (octave by octave, each in note order). Never empty
// for notes: when nothing fits, the first note (clamped to 0..127).
std::vector<int32_t> buildArpPool(const std::vector<int32_t>& notes, int32_t lo, int32_t hi, int32_t octaves,
                                  bool sort);

// The pitches of the clip's notes sounding in [t, t + window), t = start
// modulo the clip length (the window cut at the clip end), in order of
// max(note start, t) then pitch, each pitch once.
std::vector<int32_t> notesSoundingIn(const Clip& clip, double start, double window);

// The highest pitch of the clip's notes sounding at `time` modulo the clip
// length; -1 when none does.
int32_t highestNoteAt(const Clip& clip, double time);

} // namespace qv::gen
