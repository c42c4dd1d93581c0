#pragma once
// The Melody layer generator. From the song settings and the layer's
// parameters it chooses a style, a pitch range with a hook window inside it
// and the pitch pool, lays the progression out as a chord timeline, expands
// the phrase form over the bars and then writes bar by bar a rhythm and one
// pitch per note. Every form letter keeps its own rhythm, motif and random
// stream: later bars of a letter repeat or transform its first bar. The
// finishing passes, velocities and doubled notes complete the clip.
//
// A pure function of its inputs and seed. The melody layer search runs it up
// to 24 times per candidate loop, so it is written to stay lean.

#include "generators/LayerGenHelpers.h"
#include "generators/MelodyContext.h"
#include "generators/MelodyResult.h"
#include "plugin/MelodyParams.h"
#include "plugin/Rng.h"
#include "plugin/SongSettings.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qv::gen {

// The automatic style of a flavour draw 0..11 (any other value: Pop vocal).
MelodyStyle melodyStyleForFlavour(uint8_t flavour);

// Where the hook window sits inside the melody range, 0 (bottom) .. 1 (top),
// for a song section code; an unknown code gives the "Groove" height.
double sectionHeight(uint8_t section);

// The melody clip and what was used to make it. Never fails: a progression
// without chords or length, or fewer than 5 pool pitches, give a clip of the
// melody's length without notes.
MelodyResult generateMelody(const SongSettings& settings, const MelodyGenParams& params);

namespace detail {

// generateMelody with the settings already sanitised (sanitizeSongSettings),
// as a search's takes have them.
MelodyResult generateSanitizedMelody(const SongSettings& sanitized, const MelodyGenParams& params);

// The melody's chord timeline: every chord of every repetition of the
// (sanitised) settings' progression that starts inside the loop, with its
// absolute root; avoid and allowed sets are left for the harmony setup.
std::vector<MelChordSpan> chordTimeline(const SongSettings& settings, const LayerLoop& loop);

// The cadence degrees of a key: the second and fifth tones of its scale, or
// the fifth above the key for a scale of fewer than five tones.
uint16_t cadenceMask(int32_t key, uint8_t scale);

// The leap settings of the context (maxLeap, leapProb, step and leap
// weights): from the style and the context's budget while leapProb is
// automatic (below 0), else from leapProb (clamped to 0..1, NaN read as
// 0.5). Returns the leap probability used; none when automatic.
std::optional<double> setLeaps(MelCtx& ctx, const MelodyStylePreset& style, double leapProb);

// The value 0..1 of a melody contour at x in 0..1 (Plateau and any unknown
// code: 0.65).
double contourValue(uint8_t contour, double x);

// The motif of a later bar of a letter from the pool indices of its first
// bar, by a LetterTransform code: Sequence adds shift to every element,
// Invert mirrors the motif around its first note, Retrograde reverses it,
// Vary nudges one or two elements by a pool step (drawing from g: for more
// than two elements below(2), below(m - 1), then one uniform per change; for
// two elements below(1) and one uniform; for one element one uniform); any
// other code copies. Values may leave the pool.
void transformMotif(std::span<const int32_t> motif, uint8_t transform, int32_t shift, Rng& g,
                    std::vector<int32_t>& out);
std::vector<int32_t> transformMotif(std::span<const int32_t> motif, uint8_t transform, int32_t shift, Rng& g);

// The weight of the motif target in the pitch choice of a later bar made by
// the transform.
double motifWeight(uint8_t transform);

} // namespace detail

} // namespace qv::gen
