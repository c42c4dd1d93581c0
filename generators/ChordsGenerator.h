#pragma once
// The Chords layer generator. It voices every chord of the progression inside
// a register, leads the voices from chord to chord by a shortest-path search
// over the candidate voicings, optionally enriches chords with a seventh or a
// ninth, and writes the chords with a rhythm (held, a fixed grid, custom hits
// or the step masks of a pinned pool rhythm), gate, velocity, swing and strum.
//
// A pure function of the settings and parameters. Its only random decisions
// are one enrichment draw per progression chord (each from its own generator)
// and the random strum order (from the layer's generator); the number and
// order of those draws are part of what a seed produces.

#include "plugin/ChordParams.h"
#include "plugin/ClipModel.h"
#include "plugin/MelodyParams.h"
#include "plugin/SongSettings.h"
#include "theory/ChordTypes.h"
#include "theory/Voicing.h"

#include <cstdint>
#include <vector>

namespace qv::gen {

// One chord occurrence written to the clip.
struct ChordSlot {
    double start = 0.0;  // beats from the clip start
    double length = 0.0; // beats
    int32_t root = 0;    // absolute pitch class 0..11
    theory::ChordType type = theory::kChordMajor;
    int32_t bass = -1;   // absolute pitch class of the slash bass, -1 for none

    bool operator==(const ChordSlot&) const = default;
};

struct ChordGenResult {
    Clip clip;
    std::vector<ChordSlot> chords; // in the order written
};

// The cost model of the voice-leading search.
struct VoiceLeadingSettings {
    VoiceLeading mode = VoiceLeading::Smooth;
    int32_t low = 48;
    int32_t high = 84;
    int32_t centre = 60;
    int32_t maxTopLeap = 7;
    double parallelPenalty = 8.0;   // per parallel fifth or octave
    double crossingPenalty = 6.0;   // per voice overlap
    double topLeapPenalty = 4.0;    // when the top voice leaps more than maxTopLeap
    double rangePenalty = 10.0;     // per note outside low..high
    double commonTonePenalty = 2.0; // per common tone that changes voice
    double voiceCountPenalty = 1.0; // per voice gained or lost
};

// The register of the parameters (octave, bass active and strong) and their
// voice-leading mode.
VoiceLeadingSettings chordVoiceLeading(const ChordGenParams& params);

// Sum of |a[k] - b[k]| over the notes both have, paired from the bottom.
int32_t voicingDistance(const theory::Voicing& a, const theory::Voicing& b);
// The mean note rounded half away from zero; fallback for no notes.
int32_t meanPitch(const theory::Voicing& notes, int32_t fallback);

// The index of the chosen candidate of each chord: the cheapest path through
// the candidates (a chord without candidates has one empty state, index 0).
// Free mode chooses index 0 everywhere without searching.
std::vector<int32_t> voiceLeadingPath(const std::vector<std::vector<theory::Voicing>>& candidates,
                                      const VoiceLeadingSettings& vl);

// One voice-led voicing per chord (empty when the chord has no voicing inside
// the register); the chords' slash basses are not read.
std::vector<theory::Voicing> chooseVoicings(const std::vector<theory::ChordSpec>& chords, theory::VoicingId voicing,
                                            const VoiceLeadingSettings& vl);

// Puts the slash bass pitch class under the voicing when it is not its lowest
// class already, the note stays at or above low and the voicing stays clean.
void addSlashBass(theory::Voicing& voicing, int32_t bassClass, int32_t low);

// Adds a seventh, or a ninth to a seventh chord without a second or minor
// third, above the voicing's top note and inside low..high, unless it would
// lie within a semitone of a voicing note.
void enrichVoicing(theory::Voicing& voicing, int32_t root, theory::ChordType type, int32_t low, int32_t high);

// The finished voicing of every progression chord, in progression order:
// voice-led (or voiced directly for an explicit inversion and in Free mode),
// with its slash bass and enrichment.
std::vector<theory::Voicing> voiceProgression(const SongSettings& settings, const ChordGenParams& params);

// The hits of one bar of the given length for a fixed or custom rhythm; Hold
// (and any unknown code) has none. Custom hits outside the bar or without
// length are dropped, the rest cut at the bar end and stably sorted by start.
std::vector<RhythmHit> chordRhythmHits(ChordRhythm rhythm, double beatsPerBar, const std::vector<ChordHit>& custom);

// The generator.
ChordGenResult generateChords(const SongSettings& settings, const ChordGenParams& params);

} // namespace qv::gen
