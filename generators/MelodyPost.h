#pragma once
// Melody post-processing: turns the chosen plain melody into a performed one.
// Whole segments moved an octave, a counter voice a third or a sixth below,
// ornaments, vibrato drawn as bend points, and eighth-note swing. Each step
// has its own random stream, so switching one step does not change the
// choices of the others; the number and order of draws are part of what a
// seed produces. A step that changes nothing returns the clip it was given.

#include "plugin/ClipModel.h"
#include "plugin/MelodyPostParams.h"
#include "theory/Scales.h"

#include <cstdint>
#include <optional>

namespace qv {
class Rng;
struct SongSettings;
}

namespace qv::gen {

// What the post stage needs of the song and the other layers.
struct MelodyPostContext {
    int32_t keyRoot = 0;                // pitch class 0..11
    theory::ScaleId scale = theory::kScaleIonian;
    uint64_t seed = 0;                  // the melody generator's seed
    std::optional<Clip> bassClip;       // engaged only for a Bass clip with notes
};

// Defaults are the values the post stage uses, apart from the chance.
struct OctaveJumpParams {
    double chance = 0.0;                // per movable segment
    int32_t low = 0;                    // lowest pitch a moved segment may reach
    int32_t high = 127;                 // highest
    double segmentBeats = 4.0;
    bool upFirst = true;                // try an octave up before an octave down
};

struct OctaveJumpResult {
    Clip clip;
    int32_t jumps = 0;
};

struct CounterParams {
    CounterInterval interval = CounterInterval::Thirds;
    bool contrary = false;              // contrary motion whatever the interval
    double sixthChance = 0.33;          // for Mixed and Contrary
    int32_t velocityPct = 80;           // of the lead note's velocity
    int32_t channel = 0;                // 0: the lead note's channel
    int32_t lowest = 48;                // lowest counter pitch
    std::optional<Clip> bassClip;       // counter notes never clash with it by a semitone
};

struct CounterResult {
    Clip clip;                          // only the counter notes
    int32_t placed = 0;
    int32_t sixths = 0;                 // placed a sixth below
    int32_t skipped = 0;
};

struct VibratoParams {
    double chance = 0.0;                // per eligible note
    double minLength = 1.0;             // beats
    double depth = 0.3;                 // semitones
    double bendRange = 2.0;             // semitones of a full bend
    double rate = 2.0;                  // cycles per beat
    double delay = 0.4;                 // share of the note before the vibrato starts
    int32_t maxPoints = 64;             // per note, the closing centre point included
};

MelodyPostContext makeMelodyPostContext(const SongSettings& settings, const Clip* bassClip);

// The whole post stage: octave jumps, counter line, ornaments, vibrato, then
// the counter notes added and everything swung.
Clip postProcessMelody(const Clip& melody, const MelodyPostParams& params,
                       const MelodyPostContext& context);

// Moves whole inner segments (never the first or the last) an octave.
OctaveJumpResult applyOctaveJumps(const Clip& clip, const OctaveJumpParams& params, Rng& rng);

// A second voice a third or a sixth below the highest note of each onset.
CounterResult makeCounterLine(const Clip& clip, int32_t keyRoot, theory::ScaleId scale,
                              const CounterParams& params, Rng& rng);

// Vibrato as bend points on long, single notes that have no bends yet.
Clip addVibratoBends(const Clip& clip, const VibratoParams& params, Rng& rng);

} // namespace qv::gen
