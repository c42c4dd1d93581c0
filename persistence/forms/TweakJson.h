#pragma once
// JSON form of the layer tweaks: the "tweak" object of the layer parameters,
// one tweak object per layer name.

#include "persistence/json/JsonValue.h"
#include "plugin/LayerParams.h"
#include "plugin/LayerTweak.h"

namespace qv::io {

// The "tweak" Object: "Bass", "Chords", "Arp", "Melody" in LayerId order.
json::Value tweaksToJson(const builder::LayerParams& params);

// One tweak object, written from a sanitised copy (a non-finite dynamics
// writes 1, the default).
json::Value tweakToJson(const editor::LayerTweak& tweak);

// Reads one tweak object onto target: every key falls back to the target's
// current value, and the result is sanitised. A value that is not an Object
// leaves the target exactly as it was.
void tweakFromJson(const json::Value& value, editor::LayerTweak& target);

} // namespace qv::io
