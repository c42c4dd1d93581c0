#pragma once
// The Bass layer generator. It resolves a bass style (set, or drawn from the
// layer's flavour), lays the progression out as chord spans and makes a list
// of step events for every span from one of five sources: one sustained root,
// the step masks of a pinned pool rhythm, a walking line, a custom step-letter
// pattern or the style's own steps. Step letters become pitches relative to
// the span's bass note inside the style's register, and approach notes lead
// into chord changes. The phrasing stage (BassPhrasing.h) turns the steps into
// the notes and bend points of the clip.
//
// A pure function of the settings and parameters. Every random decision draws
// from the layer's generator in a fixed order (the flavour and the movement
// pass have streams of their own); the number and order of the draws are part
// of what a seed produces.

#include "generators/LayerGenHelpers.h"
#include "plugin/BassParams.h"
#include "plugin/ClipModel.h"
#include "plugin/Rng.h"
#include "plugin/SongSettings.h"
#include "theory/Scales.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qv::gen {

// One row of the bass style table.
struct BassStylePreset {
    int64_t id;
    std::string_view name;
    std::string_view steps; // 16 step letters, one per sixteenth of a 4/4 bar
    int32_t low;            // the root is placed at or above low
    int32_t high;           // notes rise at most to high
    int32_t floor;          // downward octave moves reach at most floor
    double noteLength;      // beats, for a step without a length of its own
    double gatePct;
    double glideMs;
    uint8_t slide;   // default of the parameters' slide
    uint8_t legato;  // notes sound past their span; a root at every span start; no approach or ghost notes
    uint8_t sustain; // one root per span; no approach, ghost notes, movement or slide; detune wobble
    uint8_t pedal;   // letters relative to the key root; no approach notes
    double fifthProb;
    double octaveProb;
    double approachProb;
};

inline constexpr int kBassStyleCount = 11;

// Indexed by BassStyle.
extern const std::array<BassStylePreset, kBassStyleCount> kBassStyles;

// The table row of a style; a code past the table reads as Root.
const BassStylePreset& bassStylePreset(BassStyle style);

// The automatic style of a flavour 0..11 (drawFlavour).
BassStyle flavourBassStyle(uint8_t flavour);

// One occurrence of a progression chord in the clip; pitch classes absolute.
struct BassSpan {
    double start = 0.0; // beats
    double end = 0.0;
    int32_t root = 0;   // chord root
    int32_t bass = 0;   // slash bass, or the root
    int32_t fifth = 7;
    int32_t third = 4;
    int32_t seventh = 10;
};

// One step event before phrasing.
struct BassStep {
    double start = 0.0;   // beats
    double spanEnd = 0.0; // end of its chord span
    int32_t pitch = 0;
    double velocityFactor = 1.0;
    bool swing = true;
    double length = 0.0; // beats; 0 takes the style's note length
};

struct BassRegister {
    int32_t low = 36;
    int32_t high = 55;
    int32_t floor = 28;
};

// The style's register moved by 12 x clamp(octave, -2, 2): low and floor
// held to 0..127, high to 12..127.
BassRegister bassRegister(const BassStylePreset& style, int32_t octave);

struct BassGenResult {
    Clip clip;
    uint8_t style = 0; // the BassStyle used
};

// base + ((pitchClass - base) mod 12): the lowest note of the class at or above base.
constexpr int32_t foldAbove(int32_t pitchClass, int32_t base)
{
    return base + (((pitchClass - base) % 12) + 12) % 12;
}

// A third above the chord root that sounds too low to stay clear.
constexpr bool isMuddyLowThird(int32_t note, int32_t chordRoot)
{
    const int32_t m = (((note - chordRoot) % 12) + 12) % 12;
    return note < 43 && (m == 3 || m == 4);
}

// What letter pitches depend on besides the span.
struct BassPitchContext {
    BassRegister reg;
    bool pedal = false;      // letters relative to the key root
    int32_t key = 0;         // key root pitch class
    theory::ScaleId scale = theory::kScaleIonian;
};

// The pitch of a step letter on a span; letters other than 3 4 5 6 7 D O give
// the root note.
int32_t bassLetterPitch(const BassPitchContext& context, const BassSpan& span, char letter);

// The velocity factor of a step letter.
double bassLetterVelocity(char letter);

// The chord spans of the loop, in layout order (repetition by repetition).
std::vector<BassSpan> bassSpans(const SongSettings& settings, const LayerLoop& loop);

// The steps of every span before phrasing, with what phrasing needs besides.
struct BassStepPlan {
    BassStyle style = BassStyle::Root;
    LayerLoop loop;
    BassRegister reg;
    bool silent = true;   // no chords or a "Break" section: an empty clip
    bool usePool = false; // the steps follow a pinned pool rhythm
    std::vector<BassSpan> spans;
    std::vector<BassStep> steps; // the span lists joined in span order
    Rng rng{0};                  // the layer generator after the step draws
};

// Set-up, step sources, walking line and approach notes.
BassStepPlan planBassSteps(const SongSettings& settings, const BassGenParams& params);

// The generator: planBassSteps, then phraseBassSteps.
BassGenResult generateBass(const SongSettings& settings, const BassGenParams& params);

// The project's bass parameters (defaults when there are none) for a loop of loopBars.
BassGenParams makeBassGenParams(const BassGenParams* layerParams, int32_t loopBars);

// Applies a library pattern picked for the song's energy, simplicity and
// shortest chord, unless the smart pick is off, a pattern is set, or the style
// is set to Walking or Reese.
BassGenParams chooseSmartBassPattern(const SongSettings& settings, BassGenParams params);

// What the loop builder calls: the smart pattern pick, then the generator.
BassGenResult generateBassWithSmartPattern(const SongSettings& settings, const BassGenParams& params);

} // namespace qv::gen
