#pragma once
// JSON form of a layer's clip, as stored in the project document and the host
// state chunk. Notes, bend points and controller points are positional arrays
// of numbers: a note is [start, length, pitch, velocity, channel, flags] with
// [startOffset, shift, endOffset, velocityOffset] appended when any of them is
// not 0; a bend [time, value, channel]; a controller [time, controller,
// value, channel].

#include "persistence/json/JsonValue.h"
#include "plugin/ClipModel.h"

#include <cstddef>

namespace qv::io {

// Readers look at no more elements than this of each event list.
using qv::kMaxClipEvents;

json::Value clipToJson(const Clip& clip);

// Reads a clip object into clip. False, and clip untouched, when value is not
// an Object; otherwise missing or mistyped entries take defaults, numbers are
// clamped, and the clip is normalised (makeClip) before it replaces clip.
bool clipFromJson(const json::Value& value, Clip& clip);

} // namespace qv::io
