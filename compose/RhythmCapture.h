#pragma once
// Rhythm capture: a layer's onset rhythm lifted out of its clip as a pool
// style entry (one sixteenth-step onset mask per bar), to be handed back to
// the generators as a pinned rhythm. Swing is taken out of the notes first
// on the layer's swing step, so a swung line captures as its straight grid.
// The layer's current rhythm idea is kept when the clip still plays exactly
// that rhythm.

#include "plugin/ClipModel.h"
#include "plugin/LayerId.h"
#include "plugin/LayerParams.h"
#include "theory/pool/PoolFormat.h"
#include "theory/pool/RhythmBank.h"

#include <cstdint>

namespace qv::engine {

// The answer of rhythmEntryFromClip. An invalid capture has role 0, bars 1
// and every mask 0.
struct CapturedRhythm {
    pool::PoolEntry entry; // role = the layer, bars, onset mask per bar; nothing else set
    bool valid = false;
    bool onGrid = false;   // every note lay within one tick of a sixteenth

    bool operator==(const CapturedRhythm&) const = default;
};

// The sixteenth step 0 .. 16 x bars - 1 a note starts on: its nominal start
// with the swing taken out (when the swing step is above 0), rounded to the
// sixteenth (halves away from zero) and wrapped into the loop. Clears
// `*onGrid` when given and the note lies more than a tick off that sixteenth.
int32_t stepIndexOf(const NoteEvent& note, int32_t bars, double swingStep, double swingPercent,
                    bool* onGrid = nullptr);

// The onset rhythm of every note of the clip; invalid without notes, for bars
// other than 1, 2, 4 or 8, or for a bar that is not 4 beats long.
CapturedRhythm rhythmEntryFromClip(const Clip& clip, LayerId layer, int32_t bars, double beatsPerBar,
                                   double swingStep, double swingPercent);

// Whether the step is an onset of a valid capture.
bool capturedOnset(const CapturedRhythm& rhythm, int32_t step);

// The clip's rhythm as an idea: the stored idea itself, unchanged, when it is
// valid, of this layer, the clip lies on the grid and plays the stored
// rhythm repeated over the loop's bars; else a new idea (no bank index, flags
// clear); an invalid idea when nothing can be captured.
pool::RhythmIdea captureRhythmIdea(LayerId layer, const Clip& clip, const pool::RhythmIdea* storedIdea, int32_t bars,
                                   double beatsPerBar, double swingStep, double swingPercent);

// The swing step in beats whose swing a capture of the layer takes out: the
// bass's sixteenths unless it has its own swing; the chords' eighths; the
// arp's own step (a sixteenth while the pool is ready or no rate is set, none
// for a rate with a modifier or its own swing); none for the melody.
double captureSwingStep(LayerId layer, const builder::LayerParams& params, bool poolReady);

} // namespace qv::engine
