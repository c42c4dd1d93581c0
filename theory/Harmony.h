#pragma once
// Harmonic judgements: the chords a scale offers on each degree and their
// roman-numeral labels, the harmonic function of a chord in a key, how
// dissonant and how tense a chord is, the chord palette of a key, the fit of
// a chord or a progression template to a scale, the expansion of a template
// into timed chords and the mood score with which a template is chosen.
// Pure functions over the scale and chord-type tables.

#include "generators/ProgressionTemplates.h"
#include "theory/ChordTypes.h"
#include "theory/Scales.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv::theory {

enum class HarmonicFunction : uint8_t { Tonic = 0, Subdominant = 1, Dominant = 2, Other = 3 };

// The chord on one degree of a key.
struct DiatonicChord {
    int32_t degree = 0;  // 0-based scale degree
    ChordSpec chord;     // bass -1
    HarmonicFunction function = HarmonicFunction::Other;
    std::string label;   // roman numeral with its quality suffix
};

struct PaletteTile {
    ChordSpec chord;
    int32_t degree = 0;
    HarmonicFunction function = HarmonicFunction::Other;
    std::string label;
    bool inScale = false; // every chord tone, and the bass when set, lies in the key's scale
};

struct Palette {
    std::vector<PaletteTile> tiles;
    ScaleId scaleUsed = kScaleIonian; // the requested scale, or the fallback scale
    bool fellBack = false;
};

// One chord of an expanded progression.
struct TimedChord {
    int32_t root = 0;    // pitch class
    ChordType type = kChordMajor;
    int32_t bass = -1;   // pitch class or -1
    double start = 0.0;  // beats from the progression start
    double length = 0.0; // beats
};

// Whether the scale holds a major third above its root.
bool scaleHasMajorThird(ScaleId scale);
// Scales of fewer than 7 tones stand for Ionian when they hold a major third,
// else for Aeolian; seven-tone scales stand for themselves.
ScaleId sevenToneStandIn(ScaleId scale);

// Quality written after a roman numeral: "°", "+", "ø7", "°7", or the type's
// symbol, without its leading "m" for minor types.
std::string qualitySuffix(ChordType type);
// The numeral, lower-cased for minor and diminished types, with its suffix.
std::string romanLabel(std::string numeral, ChordType type);

// The chord of stacked scale thirds on a degree (3 tones for extensions 0,
// 4 for 1, 5 for 2); empty when the degree is outside the scale or the stack
// matches no chord type.
std::optional<ChordSpec> diatonicChord(int tonic, ScaleId scale, int degree, uint8_t extensions);
// The diatonic chords of every degree whose stack matches a chord type.
std::vector<DiatonicChord> diatonicChords(int tonic, ScaleId scale, uint8_t extensions);

HarmonicFunction harmonicFunction(const ChordSpec& chord, int keyRoot, ScaleId scale);

// 0..1 from the semitones, tritones and whole tones among the chord's tones.
double chordDissonance(ChordType type);
// Tension 0..1 of each chord; roots are relative to the key.
std::vector<double> chordTensions(const std::vector<ChordSpec>& chords, ScaleId scale);

bool chordFitsScale(const ChordSpec& chord, int keyRoot, ScaleId scale);

// The palette of diatonic chords (sevenths when asked), retrying with triads
// and then falling back to Ionian or Aeolian when fewer than 3 tiles result.
Palette buildPalette(int keyRoot, ScaleId scale, bool sevenths);

// Every chord tone and bass of the template lies in the scale (scales of
// fewer than 7 tones stand for Ionian or Aeolian); an empty template does not fit.
bool progressionFitsScale(const gen::ProgressionTemplate& progression, ScaleId scale);
// The template's chords on a key root, with start and length in beats.
std::vector<TimedChord> progressionTimeline(const gen::ProgressionTemplate& progression, int keyRoot);
// The template's chords on key root 0.
std::vector<ChordSpec> templateChordSpecs(const gen::ProgressionTemplate& progression);
// 0..1: how well each chord's function leads to the next, wrapping around.
double functionalFlow(const gen::ProgressionTemplate& progression);
// The template's weight for a mood query; 0 when it does not suit the query's scale.
double scoreProgression(const gen::ProgressionTemplate& progression, const gen::ProgressionQuery& query);

} // namespace qv::theory
