#pragma once
// The second half of the bass generator: the step lists become the notes and
// pitch-bend points of the Bass clip. Steps are merged and ordered, ghost
// notes fill gaps, notes may move to other chord tones and neighbours, gate,
// sixteenth swing and velocity (energy and jitter) are applied, overlaps are
// cut, and a sliding style glides between close notes while the sustained
// style gets a slow detune wobble.
//
// Draws: the ghost chances and the velocity jitter come from the layer
// generator of the plan, the movement pass from a 'MOVE' stream of its own.
// Every draw is made whether or not its result is kept later (a jitter value
// for a note the overlap clean-up drops), so the streams stay aligned.

#include "generators/BassGenerator.h"
#include "plugin/BassParams.h"
#include "plugin/ClipModel.h"
#include "plugin/Rng.h"
#include "plugin/SongSettings.h"

#include <cstdint>
#include <vector>

namespace qv::gen {

// A written note before the overlap clean-up.
struct BassNote {
    double start = 0.0; // beats
    double end = 0.0;
    int32_t pitch = 0;
    int32_t velocity = 0;
};

// True on the second and fourth sixteenth of a beat: 4 x beats within 1e-6
// of an odd integer.
bool isOddSixteenth(double beats);

// Stable order by start; of steps starting within 1e-9 of the last step kept,
// only the first stays.
void mergeBassSteps(std::vector<BassStep>& steps);

// Ghost notes on odd sixteenths between steps at least half a beat apart.
void addBassGhosts(std::vector<BassStep>& steps, const BassStepPlan& plan, double ghostProb, Rng& rng);

// Moves steps to other tones of their chord, or to neighbours of the next
// chord's bass before a change, from a stream of its own.
void moveBassSteps(std::vector<BassStep>& steps, const BassStepPlan& plan, const SongSettings& settings,
                   double movement);

// Gate, sixteenth swing and velocity: one note per step with room, stably
// ordered by start.
std::vector<BassNote> writeBassNotes(const std::vector<BassStep>& steps, const BassStepPlan& plan,
                                     const SongSettings& settings, const BassGenParams& params, Rng& rng);

// Notes past the clip end or left too short are dropped; each note ends at
// the next start, 1/480 beat before it for the same pitch.
std::vector<NoteEvent> cleanBassNotes(const std::vector<BassNote>& notes, double clipLen, int32_t channel);

// Smoothstep glides of glideBeats (before limits) between consecutive notes
// at most range semitones apart and at most a sixteenth apart.
void addGlideBends(std::vector<BendPoint>& bends, const std::vector<NoteEvent>& notes, double glideBeats,
                   double rangeSemitones, int32_t channel);

// A sine of detuneCents (at most 100) over the bend range, sampled every
// quarter beat over the clip, half a bar per period.
void addDetuneWobble(std::vector<BendPoint>& bends, double clipLen, double beatsPerBar, double detuneCents,
                     double rangeSemitones, int32_t channel);

// The whole stage over the plan's steps, with the plan's layer generator.
Clip phraseBassSteps(const SongSettings& settings, const BassGenParams& params, BassStepPlan& plan);

} // namespace qv::gen
