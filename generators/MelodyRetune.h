#pragma once
// Re-tune of an existing melody to the pitch shapes of its form letters.
//
// Each note moves towards the shape of its letter (A, B, C) at its place in
// the letter's section, staying in the scale, preferring the tones of the
// chord that sounds on whole beats and keeping leaps to the previous pitch and
// to a locked next pitch within a limit. Rhythm, lengths, velocities and
// locked notes stay as they are. Random draws happen only on exact ties
// between equally close candidates. A call that changes no pitch returns the
// very clip it was given.

#include "generators/MelodyForm.h"
#include "plugin/ClipModel.h"
#include "plugin/MelodyParams.h"
#include "theory/Scales.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qv {
class Rng;
struct SongSettings;
} // namespace qv

namespace qv::builder {
struct LayerParams;
}

namespace qv::gen {

struct MelodyResult;

struct RetuneContext {
    int32_t keyRoot = 0;
    theory::ScaleId scale = theory::kScaleIonian;
    double strength = 1.0; // used clamped to 0..1
    std::array<LetterShape, 3> shapes{}; // A, B, C
    std::array<bool, 3> enabled{true, true, true};
    int32_t maxLeap = 9;       // semitones to the previous pitch and to a locked next pitch
    double beatsPerBar = 4.0;  // 0 or less: 4.0
    int32_t maxChordTones = 4; // tones of a chord type used for a span without tones

    RetuneContext();
};

// One chord of the Chords clip: [start, end) in beats with its pitch-class
// set. A span with empty tones stands for the first maxChordTones intervals
// of its chord type on its root.
struct ChordSpan {
    double start = 0.0;
    double end = 0.0;
    int32_t root = 0;
    uint8_t chordType = 0;
    uint16_t tones = 0; // bit n = pitch class n

    bool operator==(const ChordSpan&) const = default;
};

// The chords of a Chords clip: one span per onset group (notes starting
// within 1e-9 beats of the group's first note), each lasting to the next
// group's start, the last to the clip's length. Tones are always filled.
std::vector<ChordSpan> chordSpans(const Clip& chords);

// Moves the melody's pitches towards the letters' shapes. `bars` is the
// expanded form (empty: the whole clip is one section of letter A); spans are
// read in list order. Draws from rng only on ties.
Clip retuneNotesToShapes(const Clip& melody, const std::vector<FormBar>& bars,
                         const std::vector<ChordSpan>& spans, const RetuneContext& context, Rng& rng);

// The re-tune of a composed melody: the letter shapes of the melody
// parameters, enabled by the per-letter flags, over the form text expanded to
// the bar count (at most 256 bars), the chords of the Chords clip and the
// song's key, scale and bar length. Returns the melody unchanged without
// layer parameters, notes or an enabled letter.
Clip retuneMelodyToShapes(const Clip& melody, std::string_view formText, const std::array<bool, 3>& letterFlags,
                          const builder::LayerParams* params, const SongSettings& settings, const Clip& chords,
                          int32_t bars);

// As retuneMelodyToShapes, with the form text of the melody result.
Clip retuneMelodyResultToShapes(const Clip& melody, const MelodyResult& result,
                                const std::array<bool, 3>& letterFlags, const builder::LayerParams* params,
                                const SongSettings& settings, const Clip& chords, int32_t bars);

} // namespace qv::gen
