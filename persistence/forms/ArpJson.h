#pragma once
// JSON form of the Arp generator parameters: the "arp" object of the layer
// parameters, with its rate and step objects.

#include "persistence/json/JsonValue.h"
#include "plugin/ArpParams.h"

#include <cstdint>

namespace qv::io {

// The arp Object. "direction", "rate" and "swing" are written only when set;
// every accent and every step is written.
json::Value arpParamsToJson(const gen::ArpGenParams& params);

// Reads an arp object into a fresh default record that then replaces target
// whole (runtime clips and pool steps end up empty). False, and target
// untouched, when value is not an Object. At most 64 accents and 64 steps are
// read; the pattern order keeps only the orders a step pattern can play.
bool arpParamsFromJson(const json::Value& value, gen::ArpGenParams& target);

// A String holding the direction name at index ("Up" for a code outside the
// table).
json::Value arpDirectionToJson(uint8_t index);

// A direction name or a code 0..11; anything else gives Up.
gen::ArpDirection arpDirectionFromJson(const json::Value& value);

// {"denominator", "modifier"}.
json::Value arpRateToJson(const gen::ArpRate& rate);

// start updated by the members of an Object: a denominator that is a note
// value 1/n (n 1..128, a power of two) and a modifier name or code; start
// unchanged for anything else.
gen::ArpRate arpRateFromJson(const json::Value& value, gen::ArpRate start);

// {"active", "tie", "ratchet", "probability", "accent", "gatePct"}.
json::Value arpStepToJson(const gen::ArpStep& step);

// The default step updated by the members of an Object; the default step for
// anything else.
gen::ArpStep arpStepFromJson(const json::Value& value);

} // namespace qv::io
