#pragma once
// JSON forms of the Bass and Chords generator parameters: the "bass" and
// "chords" objects of the layer parameters.

#include "persistence/json/JsonValue.h"
#include "plugin/BassParams.h"
#include "plugin/ChordParams.h"

namespace qv::io {

// The bass Object. "style", "slide" and "swing" are written only when set,
// "pattern" with "patternDiv" and "patternTriplet" only when the pattern text
// is not empty.
json::Value bassParamsToJson(const gen::BassGenParams& params);

// Reads a bass object into a fresh default record that then replaces target
// whole. False, and target untouched, when value is not an Object. An invalid
// pattern is dropped together with its division and triplet flag.
bool bassParamsFromJson(const json::Value& value, gen::BassGenParams& target);

// The chords Object, every key written, all custom hits included.
json::Value chordParamsToJson(const gen::ChordGenParams& params);

// As bassParamsFromJson, for the chords record; at most 64 custom hits are read.
bool chordParamsFromJson(const json::Value& value, gen::ChordGenParams& target);

// One custom-rhythm hit: "offset", "length", "accent".
json::Value chordHitToJson(const gen::ChordHit& hit);

} // namespace qv::io
