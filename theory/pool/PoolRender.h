#pragma once
// Rendering one stored pool rhythm into a finished layer clip for a loop: the
// entry's bars repeat over the loop, every onset step plays as one note (or a
// quick double hit), and the pitches come from the entry's degrees against
// the key, the scale and the chord timeline, each layer in its own way (Bass
// from the chord root, Arp from the chord tones, Melody from the tonic).
// Chords entries are never rendered. Pure: no random draws, at most 16 x 16
// onsets per call.

#include "plugin/ClipModel.h"
#include "plugin/SongSettings.h"
#include "theory/pool/PoolFormat.h"

#include <cstdint>
#include <span>
#include <vector>

namespace qv::pool {

inline constexpr int32_t kMaxRenderBars = 16;
inline constexpr double kDefaultChordToneShare = 0.25;

// What the caller renders against.
struct RenderContext {
    int32_t key = 0;         // tonic pitch class
    uint8_t scale = 0;       // theory::ScaleId
    int32_t bars = 4;        // loop bars, clamped to 1..16
    double beatsPerBar = 4.0; // anything but 4/4 renders nothing
    // The chord timeline as the loop plan holds it: root and bass as offsets
    // above the key, start and length in bars.
    std::vector<ProgressionChord> chords;
    int32_t low = 0;     // register window; both 0: the layer's own
    int32_t high = 0;
    int32_t channel = 0; // 0 or less: the layer's own
    // Share (0..1) of the melody's secondary positions forced onto chord tones.
    double chordToneShare = kDefaultChordToneShare;
};

// One onset of the expanded rhythm.
struct StepEvent {
    double time = 0.0;       // beats from the loop start
    int32_t bar = 0;         // loop bar
    int32_t step = 0;        // sixteenth 0..15 within the bar
    int32_t degreeIndex = 0; // into the entry's degrees
    bool accent = false;
    bool hold = false;
    bool ghost = false;
    bool doubled = false;

    bool operator==(const StepEvent&) const = default;
};

// The entry's layer rendered for the loop; an empty default clip when the
// bar length is not 4 beats, the entry is invalid or of the Chords layer, or
// (outside Melody) there are no chords.
Clip renderEntry(const PoolEntry& entry, const RenderContext& context);

// The onsets of the entry's bars repeated over loopBars (clamped to 1..16)
// bars, in time order. Degree indices repeat with the entry's bars.
std::vector<StepEvent> expandSteps(const PoolEntry& entry, int32_t loopBars, double beatsPerBar);

// Pitch classes of the root, third, fifth and seventh of the chord sounding at
// `time` (beats); every class when there are no chords.
uint16_t chordToneMaskAt(const std::vector<ProgressionChord>& chords, const RenderContext& context,
                         double time);

// Moves bass pitches that are neither chord tones nor short passing tones to
// the nearest chord tone within 6 semitones (pitches[i] belongs to events[i]).
void fitBassToChords(std::vector<int32_t>& pitches, const std::vector<StepEvent>& events,
                     const std::vector<ProgressionChord>& chords, const RenderContext& context);

// Puts the melody's strong positions (and a share of the others) on chord
// tones, breaks runs of four equal degrees and lets large leaps recover.
// Degrees count scale steps from `referencePitch`; degrees[i] belongs to events[i].
void fitMelodyDegrees(std::vector<int32_t>& degrees, const std::vector<StepEvent>& events,
                      const std::vector<ProgressionChord>& chords, const RenderContext& context,
                      int32_t referencePitch, double loopBeats);

// Appends the notes of one event in the layer's velocity and length shape, one
// per pitch (two short hits per pitch for a doubled step with room): a held
// step lasts until `nextTime`, others a gated share of it. Nothing for the
// Chords layer.
void emitStepNotes(std::vector<NoteEvent>& notes, std::span<const int32_t> pitches, const StepEvent& event,
                   double nextTime, uint8_t layer, int32_t channel);

} // namespace qv::pool
