#pragma once
// Melody play styles: the articulation of existing melody notes rewritten
// without touching their pitches or onsets. Legato stretches each note to just
// before the next onset, Staccato shortens it to a share of that space,
// Accented raises the velocity on the beat and on melodic peaks (with a small
// seeded jitter), and Slide is legato plus a pitch bend that glides into each
// note from up to two semitones away. Natural changes nothing.

#include "plugin/ClipModel.h"
#include "plugin/MelodyParams.h"

#include <cstdint>

namespace qv::gen {

// The random draws of style s come from an Rng seeded with this + s.
inline constexpr uint64_t kPlayStyleSeed = 1412615105754437ULL;

// The clip played in a style, for a time signature of `beatsPerBar` beats.
// Natural, a locked clip or a clip without notes give the very clip passed
// in; any other style gives a new clip (also when nothing moved). Locked
// notes are left as they are.
Clip playStyleClip(const Clip& base, PlayStyle style, double beatsPerBar);

} // namespace qv::gen
