#pragma once
// Chord scales and pitch-class helpers of the melody.
//
// Every chord of a melody's timeline gets a chord scale: the key's own mode
// on the chord when the chord lies in the key, else the best-fitting scale on
// the chord root from a per-chord-type list, else all twelve classes. From it
// come the tones allowed under the chord and its avoid tones (scale tones a
// semitone above a chord tone). Also here: chord tones, the tonic triad, the
// pentatonic reduction of a scale, passing tones and the resolution
// tendencies of a scale's degrees. Pitch-class sets are 12-bit masks
// (bit n = pitch class n). All pure.

#include "theory/ChordTypes.h"
#include "theory/Scales.h"

#include <cstdint>
#include <vector>

namespace qv::gen {

// One chord-scale candidate of a chord.
struct ChordScale {
    uint16_t scaleMask = 0; // the scale on the chord root; all 12 classes for the chromatic fallback
    uint16_t chordMask = 0; // the chord's tones
    uint16_t avoidMask = 0; // scale tones a semitone above a chord tone (dominants keep b9, #9, b13)
    bool chordInKey = false; // every chord tone is in the key's scale

    bool operator==(const ChordScale&) const = default;
};

// Where a scale degree (semitones above the key root) tends to resolve.
struct ScaleResolution {
    int32_t degree = 0;
    int32_t target = 0; // semitones above the key root; 12 is the octave
    double weight = 0.0;

    bool operator==(const ScaleResolution&) const = default;
};

// The chord scales that hold the whole chord, in order of preference (the
// chord's root and the next chord's root are pitch classes; the bass is not
// used); the one chromatic record when none does.
std::vector<ChordScale> chordScalesFor(const theory::ChordSpec& chord, int32_t keyRoot, theory::ScaleId keyScale,
                                       const theory::ChordSpec& next);

// The scale ids worth trying on the chord, in order, without repeats: the
// key's mode on the chord when the chord lies in a seven-tone key, Phrygian
// Dominant for a dominant resolving to a minor chord, then the chord type's list.
std::vector<theory::ScaleId> candidateChordScales(const theory::ChordSpec& chord, int32_t keyRoot,
                                                  theory::ScaleId keyScale, const theory::ChordSpec& next);

// The chord type's candidate scales (possibly none), in order of preference.
std::vector<theory::ScaleId> chordTypeScales(theory::ChordType type);

// True when next lies a fifth below the chord and is of the minor category.
bool isDominantOfMinor(const theory::ChordSpec& chord, const theory::ChordSpec& next);

// The record of scale id on the chord root (all 12 classes when not matched).
ChordScale makeChordScale(const theory::ChordSpec& chord, int32_t keyRoot, theory::ScaleId keyScale,
                          theory::ScaleId scaleId, bool matched);

// The tonic triad: the scale's degrees 1, 3 and 5 on the key (the key and
// its fifth for scales of fewer than 5 tones).
uint16_t tonicTriadMask(int32_t keyRoot, theory::ScaleId scale);

// The key scale reduced to its minor or major pentatonic when that keeps at
// least 4 classes, else the whole scale.
uint16_t pentatonicMask(int32_t keyRoot, theory::ScaleId scale);

// The classes of scaleSet, other than chord tones and excluded ones, with a
// chord tone at most 2 semitones below and at most 2 above; empty without chord tones.
uint16_t passingToneMask(uint16_t chordTones, uint16_t scaleSet, uint16_t excluded);

// The resolution of each non-triad degree of the scale, ascending by degree:
// the leading tone to the octave, others a semitone (weight 1.0) or a whole
// tone (0.5) down to a tonic-triad degree.
std::vector<ScaleResolution> scaleResolutions(theory::ScaleId scale);

namespace detail {

// The classes of the chord type's first n intervals on the root (n = 3 the
// triad, n = 4 up to the seventh).
uint16_t chordTonesMask(int32_t root, uint8_t chordType, int32_t n);

// The resolution entry of a degree 0..11 of the scale, or null; the same
// entries as scaleResolutions, from a table built once.
const ScaleResolution* resolutionFor(theory::ScaleId scale, int32_t degree);

} // namespace detail

} // namespace qv::gen
