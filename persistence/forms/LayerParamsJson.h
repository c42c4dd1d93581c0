#pragma once
// JSON form of all generator settings of a loop: the "layerParams" object of
// the project document, holding the five parameter sections and the tweaks.

#include "persistence/json/JsonValue.h"
#include "plugin/LayerParams.h"

namespace qv::io {

// {"bass", "chords", "arp", "melody", "melodyPost", "tweak"}, in this order.
json::Value layerParamsToJson(const builder::LayerParams& params);

// Reads a "layerParams" object onto target. False, and target untouched, when
// value is not an Object. A section present as an Object becomes its defaults
// plus the keys it holds; an absent section, or one of another kind, keeps the
// target's value; "tweak" changes only the tweaks it names.
bool layerParamsFromJson(const json::Value& value, builder::LayerParams& target);

} // namespace qv::io
