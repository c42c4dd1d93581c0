#pragma once
// JSON form of the song settings: the "state" object of the project
// document. Scale, chord type and section are saved by their table names and
// read back by exact name or by index.

#include "persistence/json/JsonValue.h"
#include "plugin/LayerId.h"
#include "plugin/SongSettings.h"

#include <array>

namespace qv::io {

// Writes a sanitised copy of the settings, so a written "state" always holds
// valid values. "off" is written only when a layer is off.
json::Value songSettingsToJson(const SongSettings& settings);

// A String with the scale's table name ("Ionian (Major)" for a code outside the table).
json::Value scaleToJson(theory::ScaleId scale);
// A String with the chord type's table name ("Major" for a code outside the table).
json::Value chordTypeToJson(theory::ChordType type);
// The per-layer statistics object, one Double per layer name.
json::Value layerStatsToJson(const std::array<double, kNumLayers>& stats);

// Reads a "state" object into settings. False, and settings untouched, when
// value is not an Object; otherwise every missing or mistyped member takes its
// default and the result passes through sanitizeSongSettings.
bool songSettingsFromJson(const json::Value& value, SongSettings& settings);

} // namespace qv::io
