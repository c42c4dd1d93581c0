#pragma once
// Chord voicing: turns a chord (root and type) into MIDI notes in one of 12
// styles, picks the inversion nearest a register centre, fits the notes into
// a range and clears muddy low intervals. It also lists every clean voicing
// of a chord inside a range for voice leading. Pure functions, no state.

#include "theory/ChordTypes.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qv::theory {

// Index into kVoicings. Values handed to the functions below must be < kVoicingCount.
using VoicingId = uint8_t;
enum : VoicingId {
    kVoicingClose = 0,
    kVoicingOpen = 1,
    kVoicingDrop2 = 2,
    kVoicingDrop3 = 3,
    kVoicingDrop24 = 4,
    kVoicingShell = 5,
    kVoicingRootlessA = 6,
    kVoicingRootlessB = 7,
    kVoicingPianoPop = 8,
    kVoicingQuartal = 9,
    kVoicingSupersaw = 10,
    kVoicingPluck = 11,
};
inline constexpr int kVoicingCount = 12;

struct VoicingInfo {
    int64_t id;                 // equals the row index
    std::string_view name;      // stored in project files: a reader matches rows by it
    int32_t defaultCentre;      // MIDI note the voicing centres on by default
    int32_t allowsInversions;   // enumerateVoicings tries every inversion when non-zero
};

inline constexpr std::array<VoicingInfo, kVoicingCount> kVoicings{{
    {0, "Close", 60, 1},
    {1, "Open / spread", 60, 1},
    {2, "Drop 2", 60, 1},
    {3, "Drop 3", 60, 1},
    {4, "Drop 2&4", 60, 1},
    {5, "Shell (1-3-7)", 55, 0},
    {6, "Rootless A (3-5-7-9)", 60, 0},
    {7, "Rootless B (7-9-3-5)", 60, 0},
    {8, "Piano pop (LH root+5th, RH triad)", 60, 1},
    {9, "Quartal (stack of fourths)", 60, 0},
    {10, "Supersaw stack", 60, 0},
    {11, "Pluck / stab", 72, 1},
}};

struct VoicingSettings {
    int32_t centre = -1;     // MIDI note; -1 takes the voicing's default centre
    int32_t inversion = -1;  // -1 chooses by register; others wrap over the inversion count
    int32_t low = 0;         // lowest allowed MIDI note
    int32_t high = 127;      // highest allowed MIDI note
    bool fixMud = false;     // clear muddy low intervals
};

// MIDI notes of one voicing.
using Voicing = std::vector<int>;

// The voiced chord, sorted, without duplicates, fitted to settings.low..high
// as nearly as the chord's width allows.
Voicing voiceChord(int root, ChordType type, VoicingId voicing, const VoicingSettings& settings);
// Every voicing of the chord (each inversion where the style allows them, each
// octave shift) lying inside low..high without a muddy pair; sorted, distinct.
std::vector<Voicing> enumerateVoicings(int root, ChordType type, VoicingId voicing, int low, int high);
// Adjacent pairs of the sorted notes that are muddy: seconds below 48, and
// anything closer than an octave except a perfect fifth below 43.
int countMuddyIntervals(Voicing notes);
// The voicing before range fitting; root is a pitch class, inversion -1 chooses.
Voicing buildVoicing(int root, ChordType type, VoicingId voicing, int inversion, int centre);
// Octave shifts into low..high (a low of 0 or less sets no floor), optional mud
// clearing, then kept below 128.
Voicing fitVoicingToRange(Voicing notes, int low, int high, bool fixMud);
// At most k of the ascending interval classes, preferring third and seventh,
// then root and colour tones, then other tones, then the fifth; ascending.
std::vector<int> keepByTonePriority(ChordType type, const std::vector<int>& classes, int k);

// Steps of the above, exposed because their rules decide the notes.
std::vector<int> intervalClasses(ChordType type);
std::vector<int> voicingTones(ChordType type, VoicingId voicing);
int inversionCount(ChordType type, VoicingId voicing);
Voicing buildInversion(ChordType type, int root, VoicingId voicing, int inversion, int centre);
int chooseInversion(ChordType type, int root, VoicingId voicing, int requested, int centre);
// Moves the notes by whole octaves so that their mean lies within half an octave of centre.
Voicing centreOnPitch(Voicing notes, int centre);
// Raises the lower note of the lowest muddy pair by an octave until none is left.
Voicing liftMuddyNotes(Voicing notes);

} // namespace qv::theory
