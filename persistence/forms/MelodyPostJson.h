#pragma once
// JSON form of the melody post-processing parameters: the "melodyPost" object
// of the layer parameters.

#include "persistence/json/JsonValue.h"
#include "plugin/MelodyPostParams.h"

namespace qv::io {

// The melodyPost Object, every key written; the swing is written clamped to
// 50..75, everything else as stored.
json::Value melodyPostToJson(const gen::MelodyPostParams& params);

// Reads every field from its member or its default, independently of the
// target's old values, and stores them all. False, and target untouched, when
// value is not an Object.
bool melodyPostFromJson(const json::Value& value, gen::MelodyPostParams& target);

} // namespace qv::io
