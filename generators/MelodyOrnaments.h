#pragma once
// Melody ornaments: single melody notes decorated with a grace note before
// them, a pitch-bend slide into them, an upper mordent, or a trill at their
// end. The number and order of the random draws below are part of what a seed
// produces.

#include "plugin/ClipModel.h"
#include "theory/Scales.h"

#include <cstdint>

namespace qv {
class Rng;
}

namespace qv::gen {

struct MelodyPostParams;

// Defaults are the values the melody post stage uses.
struct OrnamentParams {
    double amount = 0.0; // chance that an eligible note is ornamented
    bool grace = true;
    bool slide = true;
    bool trill = true;
    bool mordent = true;
    bool bendSlides = true;     // slides are drawn as bend points; without it no slide
    double bendRange = 2.0;     // semitones of a full bend
    double graceLength = 0.125; // beats of a grace note and of each mordent or trill note
    double minLength = 0.5;     // shortest note, in beats, that can be ornamented
    double slideTime = 0.25;    // beats over which a slide returns to the centre
    int32_t velocityDrop = 18;  // taken off a grace note; half of it off mordent and trill notes
    int32_t neighbourSpan = 2;  // semitones searched for a scale neighbour
};

// The ornament settings of the melody post stage: its amount clamped to 0..1
// and its four figure switches.
OrnamentParams ornamentParamsFrom(const MelodyPostParams& post);

struct OrnamentResult {
    Clip clip;
    int32_t graces = 0;
    int32_t slides = 0;
    int32_t trills = 0;
    int32_t mordents = 0;
};

// The nearest pitch 1..span semitones away in the direction (+1 or -1) whose
// pitch class is in the key's scale; -1 when there is none or the walk leaves
// 0..127 first.
int32_t scaleNeighbour(int32_t pitch, int32_t direction, int32_t keyRoot, theory::ScaleId scale,
                       int32_t span);

// Ornaments isolated, long enough notes, never two neighbouring notes. Returns
// the very same clip when nothing was ornamented.
OrnamentResult addOrnaments(const Clip& clip, int32_t keyRoot, theory::ScaleId scale,
                            const OrnamentParams& params, Rng& rng);

} // namespace qv::gen
