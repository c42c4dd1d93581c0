#pragma once
// JSON form of the Melody generator parameters: the "melody" object of the
// layer parameters, with its budget, letter rhythm, harmony and letter shape
// objects. The rhythms' hit lists are not saved; the object names the
// melody-rhythm library pattern they reproduce, and a read re-applies it.

#include "persistence/json/JsonValue.h"
#include "plugin/MelodyParams.h"

#include <cstdint>
#include <string_view>

namespace qv::io {

// The melody Object. "style", "form", "contour", "budget" and "formPreset"
// are written only when set, "formText" only when not empty (at most its
// first 64 bytes, cut on a character boundary), "pattern" only when the
// rhythms reproduce a library pattern; the ending is written sanitised.
json::Value melodyParamsToJson(const gen::MelodyGenParams& params);

// Reads a melody object into a fresh default record that then replaces target
// whole (runtime clip, pool steps and unnamed rhythm hits end up empty).
// False, and target untouched, when value is not an Object. A "pattern"
// naming a library pattern sets both rhythms from it and clears
// copyRhythmFromA, over whatever "rhythmA", "rhythmB" and "copyRhythmFromA"
// say; an unknown name changes nothing.
bool melodyParamsFromJson(const json::Value& value, gen::MelodyGenParams& target);

// The nested objects; each reader gives the record's defaults updated by the
// members present, the defaults alone when the value is not an Object.
json::Value melodyConstraintsToJson(const gen::MelodyConstraints& budget);
gen::MelodyConstraints melodyConstraintsFromJson(const json::Value& value);

// The hit list is neither written nor read (it comes back empty).
json::Value letterRhythmToJson(const gen::LetterRhythm& rhythm);
gen::LetterRhythm letterRhythmFromJson(const json::Value& value);

json::Value melodyHarmonyToJson(const gen::MelodyHarmony& harmony);
gen::MelodyHarmony melodyHarmonyFromJson(const json::Value& value);

// "curve" is written only when the curve holds 4 to 16 points.
json::Value letterShapeToJson(const gen::LetterShape& shape);
gen::LetterShape letterShapeFromJson(const json::Value& value);

// A String holding the name at index; a code outside the table writes the
// value a read falls back to (Pop vocal, AABA, Arch).
json::Value melodyStyleToJson(uint8_t index);
json::Value melodyFormToJson(uint8_t index);
json::Value melodyContourToJson(uint8_t index);

// The label of the form preset at index ("Call / response" for 4); empty for
// an index outside the table.
std::string_view formPresetLabel(int index);

} // namespace qv::io
